/*
 * Answers a fetch for the trip to the campus: fetch() starts the loader on the favourite station,
 * and onLoadFinished() passes on the list of the one direction that leads there.
 */
#include "app/metrodepartures.h"

#include "metro/favoritestations.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"

#include <cstdlib>

MetroDepartures::MetroDepartures(QObject* parent)
    : DepartureSource(parent)
    // No parent: it lives as long as this source, whichever window is shown or not.
    , loader(std::make_unique<TsolInternetLoader>(nullptr))
{
    connect(loader.get(), &TsolInternetLoader::loadFinished, this, &MetroDepartures::onLoadFinished);
}

MetroDepartures::~MetroDepartures() = default;

LeaveNow::Commute MetroDepartures::commute() const
{
    return commuteFrom(FavoriteStations().favorite());
}

LeaveNow::Commute MetroDepartures::commuteFrom(int station)
{
    // Stations are counted on either side alike: two before or two after the campus both give 2,
    // the campus itself 0.
    return {TsolInternetLoader::stationName(station), std::abs(station - CAMPUS_STATION)};
}

int MetroDepartures::directionTowardsCampus(int station)
{
    return station < CAMPUS_STATION ? TsolInternetLoader::TowardsFlon : TsolInternetLoader::TowardsRenens;
}

void MetroDepartures::fetch()
{
    loader->setStation(FavoriteStations().favorite());
    loader->load();
}

void MetroDepartures::onLoadFinished(bool ok)
{
    if (!ok) {
        emit fetched(false, {});
        return;
    }
    // The direction comes from the station the loader holds, not from the favourite, which may
    // have changed since fetch().
    const bool towardsFlon = directionTowardsCampus(loader->currentStation()) == TsolInternetLoader::TowardsFlon;
    emit fetched(true, towardsFlon ? loader->towardsFlon() : loader->towardsRenens());
}
