/*
 * Holds the metro station names, from index 0, Renens, to 14, Lausanne-Flon.
 */
#include "app/constants.h"

const char* const STATIONS[STATION_COUNT] = {
    "Renens", "Epenex", "Crochy", "Cerisaie", "Bassenges", "ZIDE", "UNIL-Sorge", "Mouline",
    "UNIL-Dorigny", "Bourdonnette", "Malley", "Provence", "Montelly", "Vigie", "Lausanne-Flon",
};
