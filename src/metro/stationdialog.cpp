#include "metro/stationdialog.h"

#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "widgets/screenfit.h"
#include "widgets/style.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>

namespace {
// The width the picker asks for: four columns, wide enough for the longest names and for a
// finger on every button. A narrower screen gets fewer columns.
constexpr int PreferredWidth = 640;
// Wider, the picker keeps its four columns: longer rows would be harder to scan.
constexpr int MostColumns = 4;
constexpr int MinimumButtonHeight = 48;
}

StationDialog::StationDialog(int* station, QWidget* parent, int favorite)
    : QDialog(parent)
    , station(station)
    , stationGrid(nullptr)
    , group(nullptr)
    , columns(0)
{
    setWindowTitle(tr("Choose your station"));
    Style::apply(this, QStringLiteral(":/style/commons.css"));

    stationGrid = new QGridLayout(this);
    group = new QButtonGroup(this);
    const QStringList names = TsolInternetLoader::stationList();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names.at(i), this);
        button->setObjectName(QStringLiteral("custom"));
        group->addButton(button, i);
    }
    if (favorite >= 0) {
        if (QAbstractButton* button = group->button(favorite))
            button->setObjectName(QStringLiteral("favorite"));
    }
    group->button(CAMPUS_STATION)->setObjectName(QStringLiteral("favorite"));
    // After the style sheet, whose minimum height is meant for a mouse. The columns, not the
    // buttons' own widths, decide how narrow the picker may be: a button asks for no width.
    for (QAbstractButton* button : group->buttons()) {
        button->ensurePolished();
        button->setMinimumHeight(qMax(button->minimumHeight(), MinimumButtonHeight));
        button->setMinimumWidth(1);
    }
    // The width asked for, unless the screen is narrower: then all of the screen's width.
    setMinimumWidth(ScreenFit::bounded(this, QSize(PreferredWidth, 0)).width());
    ScreenFit::fitToScreen(this);
    arrange(columnsFor(minimumWidth()));

    connect(group, &QButtonGroup::idClicked, this, &StationDialog::onButtonClicked);
}

int StationDialog::columnCount() const
{
    return columns;
}

void StationDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int wanted = columnsFor(event->size().width());
    if (wanted != columns)
        arrange(wanted);
}

// Wide enough for the widest name: every column gets that width at least.
int StationDialog::columnWidth() const
{
    int width = 0;
    for (const QAbstractButton* button : group->buttons())
        width = qMax(width, button->sizeHint().width());
    return width;
}

// As many columns as hold the widest name, up to four.
int StationDialog::columnsFor(int width) const
{
    const QMargins margins = stationGrid->contentsMargins();
    const int spacing = qMax(0, stationGrid->horizontalSpacing());
    const int room = width - margins.left() - margins.right() + spacing;
    return qBound(1, room / (columnWidth() + spacing), MostColumns);
}

void StationDialog::arrange(int columns)
{
    const QList<QAbstractButton*> buttons = group->buttons();
    for (QAbstractButton* button : buttons)
        stationGrid->removeWidget(button);
    for (int i = 0; i < buttons.size(); ++i)
        stationGrid->addWidget(group->button(i), i / columns, i % columns);
    // A grid keeps the columns it once had: those left over take no share of the width.
    for (int column = 0; column < stationGrid->columnCount(); ++column)
        stationGrid->setColumnStretch(column, column < columns ? 1 : 0);
    this->columns = columns;
    stationGrid->activate();
}

void StationDialog::onButtonClicked(int id)
{
    if (id < 0)
        return;
    *station = TsolInternetLoader::stationIndex(TsolInternetLoader::stationList().value(id));
    close();
}
