/*
 * Builds the card service's addresses from the settings, classifies its pages by marker text and
 * reads the balance. The list from loginHosts() feeds both mayReceiveCredentials(), which tests a
 * page's URL, and origins(), which words the same hosts for a script; both pass over an entry that
 * does not parse or carries a path.
 */
#include "campuscard/camipropages.h"

#include "platform/locations.h"

#include <QRegularExpression>

#include <climits>

QUrl CAMIPRO_URL()
{
    return Locations::serviceUrl(Settings::CampusCardHost, QStringLiteral("https"),
                                 QStringLiteral("/client/iphone"));
}

namespace CamiproPages {

namespace {
// "host" or "host:port" as a URL, so that hosts compare the way the engine names them.
QUrl hostUrl(const QString& host)
{
    return QUrl(QStringLiteral("https://") + host, QUrl::StrictMode);
}
} // namespace

QUrl logoutUrl()
{
    return Locations::serviceUrl(Settings::CampusCardHost, QStringLiteral("https"),
                                 QStringLiteral("/client/iphone/?logout"));
}

bool isLoginPage(const QString& html)
{
    return html.contains(QLatin1String("(Gaspar)"));
}

bool isStatusPage(const QString& html)
{
    return html.contains(QLatin1String("logout"));
}

int balanceCents(const QString& html)
{
    static const QRegularExpression amount(QStringLiteral("CHF ([0-9]+(\\.[0-9]{1,2}))"));
    const QRegularExpressionMatch match = amount.match(html);
    if (!match.hasMatch())
        return -1;
    // Read as text, not as a float: 0.29 francs in single precision is 28.999998 hundredths.
    const QStringView whole = match.capturedView(1).left(match.capturedView(1).indexOf(QLatin1Char('.')));
    QString decimals = match.captured(2).mid(1);
    // A single decimal means tenths: "12.5" gives "50", hence 1250, not 1205.
    if (decimals.size() == 1)
        decimals += QLatin1Char('0');
    bool ok = false;
    const qulonglong francs = whole.toULongLong(&ok);
    // The bound leaves room for the decimals: 21474835 francs and 99 hundredths make 2147483599,
    // still within an int. Digits too many for 64 bits clear ok instead.
    if (!ok || francs > qulonglong(INT_MAX / 100 - 1))
        return -1;
    return int(francs) * 100 + decimals.toInt();
}

QStringList loginHosts()
{
    QStringList hosts;
    for (const Settings::Key<QString>* key : {&Settings::CampusCardHost, &Settings::InstitutionHost}) {
        const QString host = Locations::host(*key);
        if (!host.isEmpty())
            hosts.append(host);
    }
    return hosts;
}

bool mayReceiveCredentials(const QUrl& url, const QStringList& hosts)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    for (const QString& host : hosts) {
        const QUrl allowed = hostUrl(host);
        // port(443) makes an unwritten port equal to a written 443, so "host" and "host:443" match
        // each other, but "host:8443" matches neither.
        if (allowed.isValid() && !allowed.host().isEmpty() && allowed.host() == url.host()
            && allowed.port(443) == url.port(443) && allowed.path().isEmpty())
            return true;
    }
    return false;
}

QStringList origins(const QStringList& hosts)
{
    QStringList result;
    for (const QString& host : hosts) {
        QUrl url = hostUrl(host);
        if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty())
            continue;
        // QUrl would print a written 443, while a browser's origin omits the default port, so the
        // strings would differ.
        if (url.port() == 443)
            url.setPort(-1);
        result.append(url.toString(QUrl::FullyEncoded));
    }
    return result;
}

} // namespace CamiproPages
