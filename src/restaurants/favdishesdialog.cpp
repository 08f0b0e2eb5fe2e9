/*
 * Edits a working copy of the favourite dishes that the downloader holds. Adding or removing
 * changes the copy, then store() hands the whole list to the downloader and refresh() reads it
 * back, refilling the copy and the visible rows together. That keeps row n of the list widget
 * equal to entry n of the copy, which removal relies on.
 */
#include "restaurants/favdishesdialog.h"

#include "restaurants/restodownloader.h"
#include "widgets/fingerscroll.h"
#include "widgets/screenfit.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

FavDishesDialog::FavDishesDialog(RestoDownloader* downloader, QWidget* parent)
    : QDialog(parent)
    , downloader(downloader)
    , dishList(new QListWidget(this))
    , dishEdit(new QLineEdit(this))
    , addButton(new QPushButton(tr("Add"), this))
    , doneButton(new QPushButton(tr("Done"), this))
    , removeButton(new QPushButton(tr("Remove selected"), this))
{
    setWindowTitle(tr("Favorite dishes"));
    FingerScroll::enable(dishList);
    // Rows a finger can hit, on a phone's screen.
    QFont listFont = font();
    listFont.setPixelSize(20);
    dishList->setFont(listFont);
    dishEdit->setFont(listFont);
    // A long dish wraps instead of widening the list beyond a phone's screen.
    dishList->setWordWrap(true);
    dishList->setTextElideMode(Qt::ElideNone);
    dishList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Return in the edit adds the dish; no button may take it as the dialog's default.
    for (QPushButton* button : {addButton, doneButton, removeButton}) {
        button->setAutoDefault(false);
        button->setObjectName(QStringLiteral("custom"));
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(dishList, 0, 0, 1, 2);
    layout->addWidget(dishEdit, 1, 0);
    layout->addWidget(addButton, 1, 1);
    layout->addWidget(doneButton, 2, 0);
    layout->addWidget(removeButton, 2, 1);

    connect(dishEdit, &QLineEdit::returnPressed, this, &FavDishesDialog::addDish);
    connect(addButton, &QPushButton::pressed, this, &FavDishesDialog::addDish);
    connect(doneButton, &QPushButton::pressed, this, &FavDishesDialog::close);
    connect(removeButton, &QPushButton::pressed, this, &FavDishesDialog::removeSelectedDish);

    ScreenFit::fitToScreen(this);
    refresh();
}

void FavDishesDialog::addDish()
{
    const QString dish = dishEdit->text();
    if (dish.isEmpty())
        return;
    // Case is ignored: with "Pizza" listed, "pizza" is refused. The refused text stays in the
    // edit, since only an added dish clears it.
    for (const QString& known : qAsConst(dishes)) {
        if (known.compare(dish, Qt::CaseInsensitive) == 0)
            return;
    }
    dishes.append(dish);
    dishEdit->clear();
    store();
}

void FavDishesDialog::removeSelectedDish()
{
    // The row serves as the index into `dishes`; it is -1 when no row is current, and then nothing
    // is removed.
    const int row = dishList->currentRow();
    if (row >= 0 && row < dishes.size())
        dishes.removeAt(row);
    store();
}

void FavDishesDialog::refresh()
{
    dishes = downloader->getFavDishes();
    dishList->clear();
    dishList->addItems(dishes);
    updateRemoveButton();
}

// Expects `dishes` to be changed already: the refresh at the end overwrites it with what the
// downloader returns.
void FavDishesDialog::store()
{
    updateRemoveButton();
    downloader->storeFavDishes(dishes);
    refresh();
}

void FavDishesDialog::updateRemoveButton()
{
    // Counts the rows on show, not `dishes`, so refresh() calls this after the refill.
    removeButton->setEnabled(dishList->count() > 0);
}
