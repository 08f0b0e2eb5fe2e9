#include "app/constants.h"

#include "platform/locations.h"

QUrl CAMIPRO_URL()
{
    return Locations::serviceUrl(QStringLiteral("hosts/campuscard"), QStringLiteral("https"),
                                 QStringLiteral("/client/iphone"));
}
