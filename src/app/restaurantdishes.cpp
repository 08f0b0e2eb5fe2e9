/*
 * Searches at once when every restaurant is fresh for today, and otherwise downloads first and
 * searches once a run of its own has finished. The downloader's signals can also come from work
 * begun elsewhere, so three flags decide which ones count.
 */
#include "app/restaurantdishes.h"

#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"

#include <QDate>

RestaurantDishes::RestaurantDishes(RestoDownloader* downloader, QObject* parent)
    : DishSource(parent)
    , downloader(downloader)
{
    connect(downloader, &RestoDownloader::runFinished, this, &RestaurantDishes::onRunFinished);
    connect(downloader, &RestoDownloader::bestRestoFound, this, &RestaurantDishes::onBestRestoFound);
}

void RestaurantDishes::find()
{
    const QDate today = QDate::currentDate();
    bool allFresh = true;
    for (int n = 0; n < RESTO_COUNT && allFresh; ++n)
        allFresh = downloader->isFresh(n, today);
    if (allFresh) {
        search();
        return;
    }
    waitingForRun = true;
    // Read before downloadMenus(), which could itself set the state to Running.
    ownRun = downloader->state() != RestoDownloader::Running;
    downloader->downloadMenus(-1);
}

void RestaurantDishes::onRunFinished()
{
    if (!waitingForRun)
        return;
    if (!ownRun) {
        ownRun = true;
        downloader->downloadMenus(-1);
        return;
    }
    // Freshness is not checked again, so the search follows even a run that left some menus old.
    waitingForRun = false;
    search();
}

void RestaurantDishes::search()
{
    // Set before the call, so that a result sent from within it is accepted.
    searching = true;
    downloader->searchBestResto();
}

void RestaurantDishes::onBestRestoFound(int resto, const QStringList& dishes)
{
    // The restaurant card asks for the same search: whichever result comes first after this
    // search began holds for it too, since only the newest search's result is sent.
    if (!searching)
        return;
    searching = false;
    if (resto < 0 || resto >= RESTO_COUNT)
        emit found(-1, QString(), {});
    else
        emit found(resto, QString::fromUtf8(RESTO_NAMES[resto]), dishes);
}
