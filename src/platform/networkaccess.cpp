#include "platform/networkaccess.h"

#include "platform/locations.h"
#include "platform/trustedcertificates.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace {

// The faults that only say that nobody vouches for the certificate; a trusted certificate
// explains them and nothing else.
bool onlyUnknownAuthority(const QList<QSslError>& errors)
{
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            break;
        default:
            return false;
        }
    }
    return !errors.isEmpty();
}

void abortWhenLarger(QNetworkReply* reply, qint64 size, qint64 limit)
{
    if (size > limit && reply->isRunning())
        reply->abort();
}

} // namespace

NetworkAccess::NetworkAccess(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

void NetworkAccess::setMaxBodySize(qint64 bytes)
{
    bodyLimit = qMax<qint64>(0, bytes);
}

qint64 NetworkAccess::maxBodySize() const
{
    return bodyLimit;
}

QNetworkReply* NetworkAccess::createRequest(Operation op, const QNetworkRequest& original, QIODevice* outgoingData)
{
    QNetworkRequest request(original);
    if (request.maximumRedirectsAllowed() > MaxRedirects)
        request.setMaximumRedirectsAllowed(MaxRedirects);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);

    // Qt has reported every fault it found by now (name mismatch and dates included); the rule
    // checks the host and dates again itself so that it does not rest on that.
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>& errors) {
        if (onlyUnknownAuthority(errors)
            && TrustedCertificates::accepts(reply->sslConfiguration().peerCertificateChain(), reply->url()))
            reply->ignoreSslErrors(errors);
    });

    // An announced length is refused before the body comes. A body sent without one, or
    // compressed (Qt inflates it and drops the length), is measured as it arrives: what waits to
    // be read, and what the progress reports count. The progress reports come at most every
    // 100 ms and the last one only once the reply has finished, so the waiting bytes are what
    // catches a body delivered in one piece.
    const qint64 limit = bodyLimit;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
        abortWhenLarger(reply, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), limit);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, limit] { abortWhenLarger(reply, reply->bytesAvailable(), limit); });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, limit](qint64 received, qint64) { abortWhenLarger(reply, received, limit); });

    // A bound on the whole exchange: a server that trickles bytes never ends a transfer timeout.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(Locations::networkTimeoutMs());
    return reply;
}
