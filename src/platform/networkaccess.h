#pragma once

#include <QNetworkAccessManager>

// The program's one way to make plain HTTP(S) requests, used like any QNetworkAccessManager
// and without a web engine behind it. Every reply ends within the bounded wait
// ("network/timeout_ms"), follows at most MaxRedirects redirects (a further one fails it with
// TooManyRedirectsError), and is aborted once its body grows beyond maxBodySize(). Timed-out and
// oversized replies both end as aborted (OperationCanceledError). A certificate that no
// authority vouches for passes only under the trusted-certificate rule (see
// TrustedCertificates::accepts), never on a name mismatch or an expired date.
class NetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    static constexpr int MaxRedirects = 5;
    static constexpr qint64 DefaultMaxBodySize = 32 * 1024 * 1024;

    explicit NetworkAccess(QObject* parent = nullptr);

    // Applies to the requests sent afterwards. The size is that of the body as delivered,
    // after any decompression.
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* outgoingData) override;

private:
    qint64 bodyLimit = DefaultMaxBodySize;
};
