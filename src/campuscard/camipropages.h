#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The campus card service's mobile pages: where they are, and what the card reads on them.
// Plain functions of the page text, with no network and no clock.

// The entry page: "https://" + the host of "hosts/campuscard" + "/client/iphone". Read from the
// settings when asked, not before main.
QUrl CAMIPRO_URL();

namespace CamiproPages {

// "https://" + the campus card host + "/client/iphone/?logout".
QUrl logoutUrl();

// The campus login asks for the user's credentials: the page names it "(Gaspar)".
bool isLoginPage(const QString& html);
// Only the logged-in status page offers "logout".
bool isStatusPage(const QString& html);

// The first amount written "CHF 12.50" or "CHF 12.5" on the page, in hundredths of a franc;
// -1 when there is none, when it has no decimals ("CHF 12") or when it is too large to keep.
int balanceCents(const QString& html);

// The hosts ("host" or "host:port") that may receive the login: the campus card service's and
// the institution's, from the settings; unset ones are left out.
QStringList loginHosts();

// Whether a page at `url` may be given the credentials: HTTPS on one of `hosts` (the port, 443
// when not written, must match too).
bool mayReceiveCredentials(const QUrl& url, const QStringList& hosts);

// The web origins of `hosts` over HTTPS, as a page's script sees its own ("https://host:port",
// without the port when it is 443).
QStringList origins(const QStringList& hosts);

} // namespace CamiproPages
