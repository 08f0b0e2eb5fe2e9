/*
 * Tallies station choices in a byte array indexed by station, loaded from the settings once and
 * saved by increment(). The stored array may differ in length from the station table, so
 * favorite() stops at the shorter of the two and increment() pads with zeros.
 */
#include "metro/favoritestations.h"

#include "metro/stations.h"
#include "platform/settings.h"


FavoriteStations::FavoriteStations()
    : stationCounts(Settings::value(Settings::StationChoices))
{
    if (stationCounts.isEmpty())
        stationCounts = QByteArray(STATION_COUNT, '\0');
}

int FavoriteStations::favorite() const
{
    int best = CAMPUS_STATION;
    int bestCount = 0;
    for (int i = 0; i < STATION_COUNT && i < stationCounts.size(); ++i) {
        // Where char is signed, a count of 200 would otherwise read as -56 and lose.
        const int count = quint8(stationCounts.at(i));
        // Strictly greater, so a tie keeps the lower index.
        if (count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

void FavoriteStations::increment(int station)
{
    if (station >= 0 && station != CAMPUS_STATION) {
        if (stationCounts.size() < station + 1)
            stationCounts.append(QByteArray(station + 1 - stationCounts.size(), '\0'));
        // A full byte stays full: wrapping to 0 would make the most chosen station the least.
        const quint8 count = quint8(stationCounts.at(station));
        if (count < 255)
            stationCounts[station] = char(count + 1);
    }
    Settings::setValue(Settings::StationChoices, stationCounts);
}

QByteArray FavoriteStations::counts() const
{
    return stationCounts;
}
