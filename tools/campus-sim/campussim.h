#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace CampusSim {

class Service;

// What the simulator does to every request until told otherwise.
enum class Fault {
    None,
    Refuse,   // the ports stop accepting connections
    Slow,     // answers only after slowDelayMs()
    Http500,  // answers "500 Internal Server Error"
    CutBody,  // announces a longer body than it sends, then closes
    Garbage,  // answers 200 with random bytes
};

// Serves realistic pages of the campus's outside services on the loopback address, HTTP on
// one port and HTTPS (self-signed certificate made with openssl) on another.
class Server : public QObject
{
    Q_OBJECT

public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    // Ports 0 pick free ones. Returns false when a port cannot be opened.
    bool start(quint16 httpPort = 0, quint16 httpsPort = 0);

    quint16 httpPort() const;
    quint16 httpsPort() const;
    QString httpHost() const;   // "127.0.0.1:<httpPort>"
    QString httpsHost() const;  // "127.0.0.1:<httpsPort>"
    QString certificateFile() const;  // PEM of the HTTPS certificate

    // "http://127.0.0.1:<port>" or "https://..." followed by the path (which may hold a query).
    QUrl httpUrl(const QString& pathAndQuery) const;
    QUrl httpsUrl(const QString& pathAndQuery) const;

    void setFault(Fault fault);
    Fault fault() const;
    void setSlowDelayMs(int ms);
    int slowDelayMs() const;

    // Every request received, as "METHOD /path?query", in order of arrival. The browser's own
    // "/favicon.ico" requests are answered 404 and left out.
    QStringList requestLog() const;
    void clearRequestLog();

    // Writes hosts/*, tls/trusted_certificates into the application's settings store so that
    // Velmora talks to this simulator.
    void applyToSettings() const;

    // Adds a further service (the server takes ownership); the first that handles a request
    // answers it. The timetable report service is there from the start.
    void addService(Service* service);

    // "none", "refuse", "slow", "http500", "cut", "garbage"; false for any other name.
    static bool faultFromName(const QString& name, Fault* fault);

signals:
    void requestReceived(const QString& line);

private:
    class Private;
    Private* d;
};

} // namespace CampusSim
