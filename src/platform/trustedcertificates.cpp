/*
 * Keeps the PEM file's certificates in a cache and matches a server's own certificate against
 * them. accepts() checks the chain and host first, then the cached list, the dates and finally
 * namesHost(); the first failure refuses.
 */
#include "platform/trustedcertificates.h"

#include "platform/locations.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace TrustedCertificates {

namespace {
QString withoutFinalDot(const QString& name)
{
    return name.endsWith(QLatin1Char('.')) ? name.chopped(1) : name;
}
} // namespace

QList<QSslCertificate> certificates()
{
    // Every request and every certificate error asks; reading and parsing the file each time
    // would cost more than the request's own set-up.
    static QString readName;
    // -1 marks a missing file, which keeps it distinct from an empty one of size 0.
    static qint64 readSize = -1;
    static QDateTime readModified;
    static QList<QSslCertificate> read;
    static bool everRead = false;

    const QString name = Locations::trustedCertificatesFile();
    const QFileInfo info(name);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (everRead && name == readName && size == readSize && modified == readModified)
        return read;

    // Recorded before the file is opened, so a failed open is cached as an empty list until the
    // name, size or time changes.
    everRead = true;
    readName = name;
    readSize = size;
    readModified = modified;
    read.clear();
    if (name.isEmpty())
        return read;
    QFile file(name);
    if (file.open(QIODevice::ReadOnly))
        read = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    return read;
}

bool accepts(const QList<QSslCertificate>& chain, const QUrl& url, const QDateTime& now)
{
    if (chain.isEmpty() || url.host().isEmpty())
        return false;
    const QSslCertificate& own = chain.first();
    // contains() compares whole certificates: one reissued for the same host is refused until the
    // file holds it.
    if (own.isNull() || own.isBlacklisted() || !certificates().contains(own))
        return false;
    if (!(own.effectiveDate() <= now && now <= own.expiryDate()))
        return false;
    return namesHost(own, url.host());
}

bool namesHost(const QSslCertificate& certificate, const QString& host)
{
    const auto names = certificate.subjectAlternativeNames();
    const QHostAddress address(host);
    // An IP host is compared as an address, so 0:0:0:0:0:0:0:1 matches ::1, and it never falls
    // through to the DNS entries.
    if (!address.isNull()) {
        for (const QString& listed : names.values(QSsl::IpAddressEntry)) {
            if (QHostAddress(listed).isEqual(address))
                return true;
        }
        return false;
    }
    // No wildcards: a certificate trusted by hand names the hosts it is trusted for.
    const QString wanted = withoutFinalDot(host);
    // Both sides lose one final dot, so "host.example." matches "HOST.example".
    for (const QString& listed : names.values(QSsl::DnsEntry)) {
        if (withoutFinalDot(listed).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace TrustedCertificates
