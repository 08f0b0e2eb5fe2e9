/*
 * Runs a small HTTP/1.1 server on the loopback address, plain or over TLS, with canned pages
 * chosen by path. start() or startHttps() must succeed first, because url() and httpsUrl() read
 * the port from the listener these create. Both listeners hand their sockets to serve(), which
 * gathers one request, logs and announces it, then passes it to answer(). Replies go out through
 * respond(), which ends the connection, so a connection carries one request. All of this is driven
 * by signals and needs a running event loop.
 */
#include "testserver.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// extraHeaders goes in just before the blank line that ends the headers, so each header in it must
// bring its own line ending.
void respond(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& extraHeaders = {})
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n"
                  + "Content-Type: text/html; charset=utf-8\r\n"
                  + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                  + "Connection: close\r\n" + extraHeaders + "\r\n" + body);
    // Closes only after the queued bytes are written, so the body is not cut short.
    socket->disconnectFromHost();
}

} // namespace

TestServer::TestServer(QObject* parent)
    : QObject(parent)
{
}

bool TestServer::start()
{
    server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server->nextPendingConnection())
            serve(socket);
    });
    // No port is named, so the system picks a free one.
    return server->listen(QHostAddress::LocalHost);
}

QUrl TestServer::url(const QString& pathAndQuery) const
{
    // The path is filled in last, so a percent escape in it, such as %20, is not taken for a
    // placeholder.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->serverPort()).arg(pathAndQuery));
}

bool TestServer::startHttps(const QString& appendedChainFile)
{
    const QString certPath = dir.filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // The key is left unencrypted so that it loads without a passphrase, and the address is also a
    // subject alternative name, where TLS clients look for it.
    openssl.start(QStandardPaths::findExecutable(QStringLiteral("openssl")),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                   keyPath, QStringLiteral("-out"), certPath});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    QFile keyFile(keyPath);
    QFile appended(appendedChainFile);
    if (!keyFile.open(QIODevice::ReadOnly) || !appended.open(QIODevice::ReadOnly))
        return false;
    // The server's own certificate must come first, as it is the one that belongs to the private
    // key.
    QList<QSslCertificate> chain = QSslCertificate::fromPath(certPath);
    chain += QSslCertificate::fromData(appended.readAll());
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(chain);
    ssl.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    secureServer = new QSslServer(this);
    secureServer->setSslConfiguration(ssl);
    // An encrypted connection is handed over once its handshake is done, after newConnection().
    connect(secureServer, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = secureServer->nextPendingConnection())
            serve(socket);
    });
    // An appended file without a readable certificate leaves a chain of one, which counts as a
    // failed start.
    return chain.size() > 1 && secureServer->listen(QHostAddress::LocalHost);
}

QUrl TestServer::httpsUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(secureServer->serverPort()).arg(pathAndQuery));
}

void TestServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A request can arrive in pieces; the buffer is shared so that it outlives this call and keeps
    // them between reads.
    auto buffer = std::make_shared<QByteArray>();
    auto read = [this, socket, buffer] {
        *buffer += socket->readAll();
        const int end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QMap<QByteArray, QByteArray> headers;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            // Names are stored in lower case so that lookups work however the client spells them;
            // a repeated header keeps its last value.
            if (colon > 0)
                headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // With the blank line at 120 and a content length of 9, this waits until 133 bytes are
        // there. Without that header the length is 0.
        if (buffer->size() - end - 4 < headers.value("content-length").toInt())
            return;
        // Stops listening before answering, so later bytes cannot trigger a second answer while a
        // slow or held connection stays open.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        const QString line = QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
        requestLog.append(line);
        emit requestReceived(line);
        answer(socket, QUrl(QString::fromLatin1(requestLine.value(1))), headers);
    };
    connect(socket, &QTcpSocket::readyRead, this, read);
    // A TLS client's request may have come with the end of the handshake, before anyone listened.
    if (socket->bytesAvailable() > 0)
        read();
}

void TestServer::answer(QTcpSocket* socket, const QUrl& url, const QMap<QByteArray, QByteArray>& headers)
{
    const QString path = url.path();
    if (path == QLatin1String("/script")) {
        // The source never holds the word "scripted" in one piece, so finding it in the page shows
        // that the script ran.
        respond(socket, 200,
                "<html><head><title>script</title></head><body><p id=\"state\">served</p>"
                "<script>document.getElementById('state').textContent = 'scr' + 'ipted';</script>"
                "</body></html>");
    } else if (path == QLatin1String("/slow")) {
        // With the socket as context, the reply is dropped if the client leaves and the socket is
        // deleted first.
        QTimer::singleShot(slowDelayMs, socket,
                           [socket] { respond(socket, 200, "<html><body><p>slow</p></body></html>"); });
    } else if (path == QLatin1String("/hang")) {
        // Holds the connection until the client gives up.
    } else if (path.startsWith(QLatin1String("/empty/"))) {
        // The number after the prefix becomes the status: /empty/503 answers 503 without a body.
        respond(socket, path.mid(7).toInt(), QByteArray());
    } else if (path == QLatin1String("/setcookie")) {
        QByteArray cookies;
        // One header per query item: ?a=1&b=2 sets two cookies.
        for (const auto& item : QUrlQuery(url).queryItems())
            cookies += "Set-Cookie: " + item.first.toLatin1() + '=' + item.second.toLatin1() + "; Path=/\r\n";
        respond(socket, 200, "<html><body><p>cookie set</p></body></html>", cookies);
    } else if (path == QLatin1String("/cookie")) {
        respond(socket, 200, "<html><body><pre id=\"cookie\">" + headers.value("cookie") + "</pre></body></html>");
    } else if (path == QLatin1String("/form")) {
        respond(socket, 200,
                "<html><body><form action=\"/script\" method=\"get\"><input name=\"q\" value=\"1\">"
                "<input type=\"submit\" id=\"go\" value=\"Go\"></form></body></html>");
    } else if (path == QLatin1String("/autosubmit")) {
        respond(socket, 200,
                "<html><body onload=\"document.forms[0].submit()\"><form action=\"/script\" method=\"post\">"
                "<input name=\"ticket\" value=\"t1\"></form></body></html>");
    } else {
        respond(socket, 404, "<html><body>no such page</body></html>");
    }
}
