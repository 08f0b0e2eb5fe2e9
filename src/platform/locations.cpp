/*
 * Turns settings and environment into the paths, hosts and URLs the program uses. The data folder
 * is worked out once and kept; the other values are read from the settings at each call, so a
 * changed setting shows at the next one. Folders pass through withSlash(), which lets callers
 * append file names directly.
 */
#include "platform/locations.h"

#include <QStandardPaths>

namespace Locations {

namespace {
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

const QString& dataDir()
{
    // A change of the variable after the first call has no effect.
    static const QString dir = [] {
        const QString fromEnv = qEnvironmentVariable("VELMORA_DATA_DIR");
        if (!fromEnv.isEmpty())
            return withSlash(fromEnv);
        return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }();
    return dir;
}

QString host(const Settings::Key<QString>& key)
{
    // A host of blanks alone becomes empty, which serviceUrl() then treats as unset.
    return Settings::value(key).trimmed();
}

QUrl serviceUrl(const Settings::Key<QString>& hostKey, const QString& scheme, const QString& pathAndQuery)
{
    const QString h = host(hostKey);
    // Without a host the URL points at an address nobody serves; every card reports that as
    // its ordinary load failure.
    return QUrl(scheme + QStringLiteral("://") + (h.isEmpty() ? QStringLiteral("host.invalid") : h)
                + pathAndQuery);
}

int networkTimeoutMs()
{
    const int ms = Settings::value(Settings::NetworkTimeoutMs);
    // Zero or a negative setting falls back to the default, so the wait stays bounded.
    return ms > 0 ? ms : Settings::NetworkTimeoutMs.byDefault;
}

QString trustedCertificatesFile()
{
    return Settings::value(Settings::TrustedCertificates);
}

QString calendarFolder()
{
    const QString folder = Settings::value(Settings::CalendarFolder);
    return folder.isEmpty() ? dataDir() + QStringLiteral("calendars/") : withSlash(folder);
}

} // namespace Locations

const QString& DATA_DIR()
{
    return Locations::dataDir();
}
