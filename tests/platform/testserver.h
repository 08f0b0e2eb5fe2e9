#pragma once

#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class QSslServer;
class QTcpServer;
class QTcpSocket;

// A loopback HTTP and HTTPS server with the few pages the web page reader is tried on:
//   /script         a paragraph that the page's own script rewrites
//   /slow           answers after slowDelayMs
//   /hang           never answers
//   /status/<code>  that status, with a small HTML body
//   /empty/<code>   that status, with no body
//   /cut            announces 1000 bytes, sends a few, then closes
//   /setcookie?n=v  sets the cookie n=v
//   /cookie         shows the Cookie header it received
//   /form           a form that leads to /script (its submit button has the id "go")
//   /autosubmit     a form posted to /script as soon as the page has loaded
// Every request is logged as "METHOD path?query".
class TestServer : public QObject
{
    Q_OBJECT

public:
    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    bool start();
    QUrl httpUrl(const QString& pathAndQuery) const;
    QUrl httpsUrl(const QString& pathAndQuery) const;
    // PEM of the HTTPS certificate, and of another one that the server does not use.
    QString certificateFile() const;
    QString otherCertificateFile() const;
    // A loopback port where nothing listens.
    quint16 closedPort() const;

    int slowDelayMs = 1500;
    QStringList requestLog;

signals:
    void requestReceived(const QString& line);

private:
    bool makeCertificate(const QString& name, QSslCertificate* certificate, QSslKey* key);
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& method, const QByteArray& target,
                const QMap<QByteArray, QByteArray>& headers);

    QTemporaryDir dir;
    QTcpServer* http = nullptr;
    QSslServer* https = nullptr;
    quint16 refusingPort = 0;
};
