/*
 * Works out the program's folders, service addresses and network limits from the settings. The
 * data folder is computed once and kept, while the other values are read again at each call, so a
 * changed setting counts from the next call on.
 */
#include "platform/locations.h"

#include <QSettings>
#include <QStandardPaths>

namespace Locations {

namespace {
QString withSlash(QString path)
{
    // "/data" becomes "/data/" and "/data/" stays as it is, so a file name can be appended
    // directly.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

const QString& dataDir()
{
    static const QString dir = [] {
        const QString fromEnv = qEnvironmentVariable("VELMORA_DATA_DIR");
        if (!fromEnv.isEmpty())
            return withSlash(fromEnv);
        return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }();
    return dir;
}

QString host(const QString& key)
{
    return QSettings().value(key).toString().trimmed();
}

QUrl serviceUrl(const QString& hostKey, const QString& scheme, const QString& pathAndQuery)
{
    const QString h = host(hostKey);
    // Without a host the URL points at an address nobody serves; every card reports that as
    // its ordinary load failure.
    return QUrl(scheme + QStringLiteral("://") + (h.isEmpty() ? QStringLiteral("host.invalid") : h)
                + pathAndQuery);
}

int networkTimeoutMs()
{
    bool ok = false;
    const int ms = QSettings().value(QStringLiteral("network/timeout_ms"), 30000).toInt(&ok);
    // Text that is no number, zero and negative values fall back to 30000.
    return ok && ms > 0 ? ms : 30000;
}

QString trustedCertificatesFile()
{
    return QSettings().value(QStringLiteral("tls/trusted_certificates")).toString();
}

QString calendarFolder()
{
    const QString folder = QSettings().value(QStringLiteral("calendar/folder")).toString();
    return folder.isEmpty() ? dataDir() + QStringLiteral("calendars/") : withSlash(folder);
}

} // namespace Locations

const QString& DATA_DIR()
{
    return Locations::dataDir();
}
