#include "testserver.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

void respond(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& extraHeaders = {})
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n"
        + "Content-Type: text/html; charset=utf-8\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
        + "Connection: close\r\n" + extraHeaders + "\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace

TestServer::TestServer(QObject* parent)
    : QObject(parent)
{
}

TestServer::~TestServer() = default;

bool TestServer::makeCertificate(const QString& name, QSslCertificate* certificate, QSslKey* key)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty() || !dir.isValid())
        return false;
    const QString certPath = dir.filePath(name + QStringLiteral(".pem"));
    const QString keyPath = dir.filePath(name + QStringLiteral("-key.pem"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                            QStringLiteral("-sha256"), QStringLiteral("-days"), QStringLiteral("2"),
                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                            QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                            QStringLiteral("-out"), certPath});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return false;
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(&certFile, QSsl::Pem);
    *key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
    return !certificate->isNull() && !key->isNull();
}

bool TestServer::start()
{
    QSslCertificate certificate, other;
    QSslKey key, otherKey;
    if (!makeCertificate(QStringLiteral("server"), &certificate, &key)
        || !makeCertificate(QStringLiteral("other"), &other, &otherKey))
        return false;

    http = new QTcpServer(this);
    https = new QSslServer(this);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate);
    ssl.setPrivateKey(key);
    https->setSslConfiguration(ssl);
    for (QTcpServer* server : {http, static_cast<QTcpServer*>(https)}) {
        // An encrypted connection is only handed over once its handshake is done, after
        // newConnection() was already emitted.
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this, server] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                serve(socket);
        });
        if (!server->listen(QHostAddress::LocalHost))
            return false;
    }

    QTcpServer refusing;
    if (!refusing.listen(QHostAddress::LocalHost))
        return false;
    refusingPort = refusing.serverPort();
    return true;
}

QUrl TestServer::httpUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(http->serverPort()).arg(pathAndQuery));
}

QUrl TestServer::httpsUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(https->serverPort()).arg(pathAndQuery));
}

QString TestServer::certificateFile() const
{
    return dir.filePath(QStringLiteral("server.pem"));
}

QString TestServer::otherCertificateFile() const
{
    return dir.filePath(QStringLiteral("other.pem"));
}

quint16 TestServer::closedPort() const
{
    return refusingPort;
}

void TestServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
            if (colon > 0)
                headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        if (buffer->size() - end - 4 < headers.value("content-length").toInt())
            return;
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        const QString line = QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
        requestLog.append(line);
        emit requestReceived(line);
        answer(socket, requestLine.value(0), requestLine.value(1), headers);
    };
    connect(socket, &QTcpSocket::readyRead, this, read);
    // A TLS client's first request may arrive with the end of its handshake, before anyone listens.
    if (socket->bytesAvailable() > 0)
        read();
}

void TestServer::answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target,
                        const QMap<QByteArray, QByteArray>& headers)
{
    Q_UNUSED(method);
    const QUrl url(QString::fromLatin1(target));
    const QString path = url.path();
    if (path == QLatin1String("/script")) {
        respond(socket, 200,
                "<html><head><title>script</title></head><body><p id=\"state\">served</p>"
                "<script>document.getElementById('state').textContent = 'scr' + 'ipted';</script>"
                "</body></html>");
    } else if (path == QLatin1String("/slow")) {
        QTimer::singleShot(slowDelayMs, socket, [socket] { respond(socket, 200, "<html><body><p>slow</p></body></html>"); });
    } else if (path == QLatin1String("/hang")) {
        // Holds the connection until the client gives up.
    } else if (path.startsWith(QLatin1String("/status/"))) {
        respond(socket, path.mid(8).toInt(), "<html><body><p>error page of the server</p></body></html>");
    } else if (path.startsWith(QLatin1String("/empty/"))) {
        respond(socket, path.mid(7).toInt(), QByteArray());
    } else if (path == QLatin1String("/cut")) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
                      "<html><body><p>the beginning");
        socket->disconnectFromHost();
    } else if (path == QLatin1String("/setcookie")) {
        QByteArray cookies;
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
