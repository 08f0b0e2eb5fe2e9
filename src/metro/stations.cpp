/*
 * Holds the station names and derives distance and direction to the campus from index order alone.
 */
#include "metro/stations.h"

#include "metro/tsolinternetloader.h"

#include <cstdlib>

const char* const STATIONS[STATION_COUNT] = {
    "Renens", "Epenex", "Crochy", "Cerisaie", "Bassenges", "ZIDE", "UNIL-Sorge", "Mouline",
    "UNIL-Dorigny", "Bourdonnette", "Malley", "Provence", "Montelly", "Vigie", "Lausanne-Flon",
};

int stopsToCampus(int station)
{
    return std::abs(station - CAMPUS_STATION);
}

// At the campus station itself the answer is TowardsRenens, as the comparison is strict.
int directionTowardsCampus(int station)
{
    return station < CAMPUS_STATION ? TsolInternetLoader::TowardsFlon : TsolInternetLoader::TowardsRenens;
}
