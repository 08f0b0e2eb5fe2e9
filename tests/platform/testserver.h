#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class QSslServer;
class QTcpServer;
class QTcpSocket;

// A loopback HTTP server with the pages the web page reader is tried on that the campus
// simulator does not stage:
//   /script         a paragraph that the page's own script rewrites
//   /slow           answers after slowDelayMs
//   /hang           never answers
//   /empty/<code>   that status, with no body
//   /setcookie?n=v  sets the cookie n=v
//   /cookie         shows the Cookie header it received
//   /form           a form that leads to /script (its submit button has the id "go")
//   /autosubmit     a form posted to /script as soon as the page has loaded
// The same pages are served over HTTPS once startHttps() made a certificate of its own.
// Every request is logged as "METHOD path?query".
class TestServer : public QObject
{
    Q_OBJECT

public:
    explicit TestServer(QObject* parent = nullptr);

    bool start();
    QUrl url(const QString& pathAndQuery) const;
    // Shows its own self-signed certificate followed by those of `appendedChainFile`, as a
    // server may send whatever certificates it likes after its own.
    bool startHttps(const QString& appendedChainFile);
    QUrl httpsUrl(const QString& pathAndQuery) const;

    int slowDelayMs = 1500;
    QStringList requestLog;

signals:
    void requestReceived(const QString& line);

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QUrl& url, const QMap<QByteArray, QByteArray>& headers);

    QTcpServer* server = nullptr;
    QSslServer* secureServer = nullptr;
    QTemporaryDir dir;
};
