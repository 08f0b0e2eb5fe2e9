/*
 * Answers the leave-now reminders' questions about the metro from a single loader and the last
 * result it gave. fetch() points the loader at the home station and starts it; onLoadFinished()
 * stores the departures, or the kept file's on failure, and emits fetched(). board() then counts
 * from that stored result without loading anything, so it gives nothing before a first fetch has
 * ended.
 */
#include "app/metrodepartures.h"

#include "metro/departuresfile.h"
#include "metro/favoritestations.h"
#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "reminders/remindersettings.h"

MetroDepartures::MetroDepartures(QObject* parent, const QString& keptFile)
    : DepartureSource(parent)
    // No parent: it lives as long as this source, whichever window is shown or not.
    , loader(std::make_unique<TsolInternetLoader>(nullptr))
    , keptFile(keptFile.isEmpty() ? DeparturesFile::path() : keptFile)
    , clock(&QDateTime::currentDateTime)
{
    connect(loader.get(), &TsolInternetLoader::loadFinished, this, &MetroDepartures::onLoadFinished);
}

// Defaulted here, where TsolInternetLoader is a complete type, as the unique_ptr needs to delete
// it.
MetroDepartures::~MetroDepartures() = default;

void MetroDepartures::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

int MetroDepartures::homeStation()
{
    const int chosen = TsolInternetLoader::stationIndex(ReminderSettings::read().homeStation);
    return chosen >= 0 ? chosen : FavoriteStations().favorite();
}

HomeStations MetroDepartures::homeStations()
{
    const int favorite = FavoriteStations().favorite();
    // The favourite is captured by value because the function outlives this call; -1 comes back
    // when the picker sets no station.
    return {TsolInternetLoader::stationList(), favorite, [favorite](QWidget* parent) {
                int station = -1;
                StationDialog picker(&station, parent, favorite);
                picker.exec();
                return station;
            }};
}

LeaveNow::Commute MetroDepartures::commute() const
{
    const int station = homeStation();
    return {TsolInternetLoader::stationName(station), stopsToCampus(station)};
}

LeaveNow::Board MetroDepartures::boardOf(const Departures& departures, const QDateTime& now)
{
    const bool towardsFlon = directionTowardsCampus(departures.station) == TsolInternetLoader::TowardsFlon;
    LeaveNow::Board board;
    for (const Departures::Upcoming& next :
         departures.upcoming(towardsFlon ? departures.towardsFlon : departures.towardsRenens, now))
        board.next.append({next.at, next.minutes});
    return board;
}

void MetroDepartures::fetch()
{
    loader->setStation(homeStation());
    loader->load();
}

std::optional<LeaveNow::Board> MetroDepartures::board(const QDateTime& now) const
{
    // The home station is read anew, so departures fetched before the setting changed are checked
    // against the new station.
    if (!last || !last->showableAt(homeStation(), now))
        return std::nullopt;
    LeaveNow::Board board = boardOf(*last, now);
    if (!lastFromFetch)
        board.asOf = last->fetched;
    return board;
}

void MetroDepartures::onLoadFinished(bool ok)
{
    // Both fields are set before fetched() goes out, so a slot that calls board() at once gets
    // this result. A failure also replaces what an earlier successful fetch left.
    lastFromFetch = ok;
    if (ok) {
        // Stamped when the fetch ends rather than when its first page was read: the two are a
        // page apart, and the stamp only places the pages' times of day on a date.
        last = Departures{loader->currentStation(), clock(), loader->towardsRenens(), loader->towardsFlon()};
    } else {
        last = DeparturesFile::read(keptFile);
    }
    emit fetched();
}
