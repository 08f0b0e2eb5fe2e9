/*
 * Holds the display names and feed names of the restaurants, and builds the address that a feed
 * name is appended to.
 */
#include "restaurants/restaurants.h"

#include "platform/locations.h"

const char* const RESTO_NAMES[RESTO_COUNT] = {
    "Le Corbusier", "Le Parmentier", "Le Vinci", "Le Copernic", "La Table de Vallotton",
    "Caf\xc3\xa9t\xc3\xa9ria BC", "Caf\xc3\xa9t\xc3\xa9ria MX", "Caf\xc3\xa9t\xc3\xa9ria L'Esplanade",
    "Caf\xc3\xa9t\xc3\xa9ria Giacometti", "Caf\xc3\xa9t\xc3\xa9ria Atlantide",
    "Caf\xc3\xa9t\xc3\xa9ria Hodler", "l'Ornithorynque",
};

// Entry n belongs to entry n above: 7 is "ESPLANADE" here and the Esplanade cafeteria there. The
// downloader reads these as Latin-1, so they stay plain ASCII.
const char* const RESTO_FEED_NAMES[RESTO_COUNT] = {
    "LE CORBUSIER", "PARMENTIER", "LE VINCI", "LE COPERNIC", "LA TABLE DE VALLOTTON",
    "CAFETERIA BC", "CAFETERIA MX", "ESPLANADE", "LE GIACOMETTI", "ATLANTIDE",
    "CAFETERIA HODLER", "ORNITHORYNQUE",
};

QString RESTO_FEED_URL()
{
    return Locations::serviceUrl(Settings::RestaurantsHost, QStringLiteral("http"),
                                 QStringLiteral("/Restauration/IntExt/Rest/rss_display.php?restoname="))
        .toString();
}
