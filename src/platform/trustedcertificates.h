#pragma once

#include <QDateTime>
#include <QList>
#include <QSslCertificate>

class QString;
class QUrl;

// The certificates the program trusts beyond the system's ("tls/trusted_certificates", a PEM
// file; the campus simulator's self-signed one), and the one rule under which a server may
// show one of them. Pages and plain requests both ask here, so they can never disagree.
namespace TrustedCertificates {

// The certificates of the trusted file, empty when it is unset or unreadable. The file is read
// again only when its name, size or modification time changed since the last read.
QList<QSslCertificate> certificates();

// Whether a server of `url` that showed `chain` may be trusted although no authority vouches
// for it: its own certificate (the first of the chain) is in the trusted file, is valid at
// `now` and names the URL's host. What comes after the first proves nothing: a server may
// append any certificates it likes. The caller still checks that the only fault reported is the
// missing authority.
bool accepts(const QList<QSslCertificate>& chain, const QUrl& url,
             const QDateTime& now = QDateTime::currentDateTimeUtc());

// Whether the certificate's subject alternative names hold `host`: the same IP address, or
// the same DNS name (case and a final dot aside). The common name is not looked at.
bool namesHost(const QSslCertificate& certificate, const QString& host);

} // namespace TrustedCertificates
