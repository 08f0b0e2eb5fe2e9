/*
 * Decides whether a URL may be opened: allows() turns away whatever is not http or https with a
 * host, then tries the entries through matches() until one fits. hostOf() writes a URL's host in
 * the entries' form.
 */
#include "platform/navigationrule.h"

#include <QUrl>

namespace NavigationRule {

namespace {

int defaultPort(const QString& scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool matches(const QUrl& url, const QString& host)
{
    const QUrl entry(QStringLiteral("http://") + host, QUrl::StrictMode);
    if (!entry.isValid() || entry.host().isEmpty() || !entry.path().isEmpty() || !entry.userInfo().isEmpty()
        || entry.hasQuery() || entry.hasFragment())
        return false;
    if (entry.host().compare(url.host(), Qt::CaseInsensitive) != 0)
        return false;
    // Both sides default to the port of the URL's scheme: an https URL without a port fits "host"
    // and "host:443", but not "host:80".
    const int port = url.port(defaultPort(url.scheme()));
    return port == entry.port(defaultPort(url.scheme()));
}

} // namespace

bool allows(const QUrl& url, const QStringList& hosts)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty())
        return false;
    for (const QString& host : hosts) {
        if (matches(url, host))
            return true;
    }
    return false;
}

QString hostOf(const QUrl& url)
{
    if (url.host().isEmpty())
        return QString();
    QUrl host;
    host.setHost(url.host());
    host.setPort(url.port());
    return host.authority();
}

} // namespace NavigationRule
