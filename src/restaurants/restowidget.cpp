#include "restaurants/restowidget.h"

#include "platform/locations.h"
#include "platform/wholefile.h"
#include "restaurants/favdishesdialog.h"
#include "restaurants/menufeed.h"
#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"
#include "widgets/fingerscroll.h"
#include "widgets/style.h"

#include <QDate>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QUrl>
#include <QXmlStreamReader>

namespace {
// Below this width two lists side by side would each be too narrow to read.
constexpr int SIDE_BY_SIDE_WIDTH = 600;
}

RestoWidget::RestoWidget(RestoDownloader* downloader, QWidget* parent)
    : QWidget(parent)
    , downloader(downloader)
    , current(0)
    , mayDownload(true)
    , waiting(false)
    , stacked(false)
    , layout(new QGridLayout(this))
    , restoList(new QListWidget(this))
    , menuList(new QListWidget(this))
    , favButton(new QPushButton(tr("Favorite dishes"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    Style::apply(this, QStringLiteral(":/style/restowidget.css"));
    setObjectName(QStringLiteral("restowidget"));

    restoList->setObjectName(QStringLiteral("restoList"));
    menuList->setObjectName(QStringLiteral("menuList"));
    favButton->setObjectName(QStringLiteral("custom"));
    // Rows a finger can hit, on a phone's screen.
    QFont listFont = font();
    listFont.setPixelSize(20);
    restoList->setFont(listFont);
    menuList->setFont(listFont);
    // Dishes are often longer than the column is wide: they wrap instead of being cut.
    menuList->setWordWrap(true);
    menuList->setTextElideMode(Qt::ElideNone);
    menuList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    menuList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FingerScroll::enable(restoList);
    FingerScroll::enable(menuList);

    layout->addWidget(restoList, 0, 0);
    layout->addWidget(favButton, 1, 0);
    layout->setColumnStretch(0, 2);
    arrange(false);
    // A narrow screen gets its arrangement from the first resize, before anything is painted.

    for (const char* name : RESTO_NAMES)
        restoList->addItem(QString::fromUtf8(name));

    connect(restoList, &QListWidget::currentRowChanged, this, &RestoWidget::displayResto);
    connect(favButton, &QPushButton::clicked, this, &RestoWidget::setFavDishes);
    connect(downloader, &RestoDownloader::feedHandled, this, &RestoWidget::onFeedHandled);
    connect(downloader, &RestoDownloader::runFinished, this, &RestoWidget::onRunFinished);

    const int best = downloader->bestRestoIndex();
    restoList->setCurrentRow(best < 0 ? 0 : best);
}

int RestoWidget::currentResto() const
{
    return current;
}

void RestoWidget::showResto(int resto)
{
    if (resto >= 0 && resto < RESTO_COUNT)
        restoList->setCurrentRow(resto);
}

bool RestoWidget::isStacked() const
{
    return stacked;
}

void RestoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = event->size().width() < SIDE_BY_SIDE_WIDTH;
    if (narrow != stacked)
        arrange(narrow);
}

void RestoWidget::arrange(bool stacked)
{
    this->stacked = stacked;
    // The list and its button stay in the first column; the menus go under them or beside them.
    layout->removeWidget(menuList);
    if (stacked) {
        layout->addWidget(menuList, 2, 0);
        layout->setColumnStretch(1, 0);
        // The menus are what the page is for: they get the larger share of the height.
        layout->setRowStretch(0, 2);
        layout->setRowStretch(2, 3);
    } else {
        layout->addWidget(menuList, 0, 1, 2, 1);
        layout->setColumnStretch(1, 3);
        layout->setRowStretch(0, 0);
        layout->setRowStretch(2, 0);
    }
    // At once rather than on the next pass of the event loop, which may paint first.
    layout->activate();
}

void RestoWidget::cleanMenuText(QString& text)
{
    MenuFeed::cleanMenuText(text);
}

void RestoWidget::displayResto(int resto)
{
    if (resto < 0 || resto >= RESTO_COUNT)
        return;
    current = resto;
    restoList->setEnabled(false);
    showStatus(tr("Please wait..."));
    mayDownload = true;
    loadXML();
}

void RestoWidget::loadXML()
{
    waiting = false;
    // Read whole, within the feeds' bound and from a regular file only: a pipe in the feed's
    // place would block the page, and a link to a device would never end.
    std::optional<QByteArray> feed;
    if (downloader->isFresh(current, QDate::currentDate()))
        feed = WholeFile::read(downloader->restoFilePath(current), RestoDownloader::MaxFeedSize);
    if (feed) {
        QXmlStreamReader xml(*feed);
        loadXML(xml);
        restoList->setEnabled(true);
        return;
    }
    if (mayDownload) {
        mayDownload = false;
        // The feed may come from a run going on for another restaurant, which ignores this
        // start; if that run ends without reaching it, it is asked for again (onRunFinished).
        waiting = true;
        downloader->downloadMenus(current);
        return;
    }
    QString host = Locations::host(Settings::RestaurantsHost);
    if (host.isEmpty())
        host = QUrl(RESTO_FEED_URL()).host();
    showStatus(tr("%1 is unreachable.").arg(host));
    restoList->setEnabled(true);
}

void RestoWidget::loadXML(QXmlStreamReader& xml)
{
    menuList->clear();
    QFont headingFont = menuList->font();
    headingFont.setWeight(QFont::Bold);
    headingFont.setUnderline(true);
    const QVector<MenuFeed::Line> lines = MenuFeed::read(xml);
    for (const MenuFeed::Line& line : lines) {
        auto* item = new QListWidgetItem(line.text, menuList);
        if (line.heading)
            item->setFont(headingFont);
    }
    if (menuList->count() == 0)
        menuList->addItem(tr("No menu."));
}

void RestoWidget::setFavDishes()
{
    FavDishesDialog dialog(downloader, this);
    dialog.exec();
}

void RestoWidget::onFeedHandled(int resto)
{
    if (waiting && resto == current)
        loadXML();
}

void RestoWidget::onRunFinished()
{
    if (waiting)
        downloader->downloadMenus(current);
}

void RestoWidget::showStatus(const QString& text)
{
    menuList->clear();
    menuList->addItem(text);
}
