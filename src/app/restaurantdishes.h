#pragma once

#include "reminders/dishsource.h"

class RestoDownloader;

// The favourite-dish notice's search: the best-restaurant search of the menu downloader, over
// today's feeds, fetched first when some are not today's.
class RestaurantDishes : public DishSource
{
    Q_OBJECT

public:
    RestaurantDishes(RestoDownloader* downloader, QObject* parent);

    void find() override;

private:
    void onRunFinished();
    void onBestRestoFound(int resto, const QStringList& dishes);
    void search();

    RestoDownloader* downloader;
    bool waitingForRun = false;
    // Whether the run waited for is one this search started: a run already going on when the
    // search began may have started at a later restaurant and left the first ones out.
    bool ownRun = false;
    bool searching = false;
};
