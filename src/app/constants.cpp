#include "app/constants.h"

#include "platform/locations.h"

const char* const STATIONS[STATION_COUNT] = {
    "Renens", "Epenex", "Crochy", "Cerisaie", "Bassenges", "ZIDE", "UNIL-Sorge", "Mouline",
    "UNIL-Dorigny", "Bourdonnette", "Malley", "Provence", "Montelly", "Vigie", "Lausanne-Flon",
};

QUrl CAMIPRO_URL()
{
    return Locations::serviceUrl(QStringLiteral("hosts/campuscard"), QStringLiteral("https"),
                                 QStringLiteral("/client/iphone"));
}
