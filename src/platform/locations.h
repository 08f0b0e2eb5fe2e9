#pragma once

#include "platform/settings.h"

#include <QString>
#include <QUrl>

// Where Velmora keeps its files and where the outside services live. Hosts are settings so
// that the campus simulator (or a new deployment) can stand in for the real services.
namespace Locations {

// The data folder, with a trailing "/": $VELMORA_DATA_DIR when set, else the per-user
// application data folder. Fixed at its first use, which main makes after the application names
// are set.
const QString& dataDir();

// "host" or "host:port" of a service (Settings::TimetableHost, ...); empty when unset.
QString host(const Settings::Key<QString>& key);

// scheme://host + path (path may carry a query). An unset host gives a URL that fails to load.
QUrl serviceUrl(const Settings::Key<QString>& hostKey, const QString& scheme, const QString& pathAndQuery);

// Bounded wait for any page load or HTTP request ("network/timeout_ms", default 30000).
int networkTimeoutMs();

// PEM file of extra certificates to trust ("tls/trusted_certificates"); empty when unset.
QString trustedCertificatesFile();

// Folder of the exported calendars ("calendar/folder", default data folder + "calendars/"),
// with a trailing "/".
QString calendarFolder();

} // namespace Locations

// The data folder, with a trailing "/", under its shared name; file names are appended directly.
const QString& DATA_DIR();
