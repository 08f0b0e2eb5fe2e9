#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace CampusSim {

class Service;

// What the simulator does to the requests of a service, or of every service, until told
// otherwise.
enum class Fault {
    None,
    Refuse,       // the ports stop accepting connections (for one service: its requests are dropped)
    Slow,         // answers only after slowDelayMs()
    Http500,      // answers "500 Internal Server Error"
    CutBody,      // announces a longer body than it sends, then closes
    Garbage,      // answers 200 with random bytes
    Maintenance,  // answers 200 with a maintenance notice instead of the service's page
    HangScript,   // answers 200 with a page whose script never returns
    Auth,         // answers 401 asking for HTTP credentials
    Hang,         // never answers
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

    // The global switch, for every service that has no mode of its own.
    void setFault(Fault fault);
    Fault fault() const;
    // One service's own mode; Fault::None gives it back to the global switch.
    void setFault(const QString& service, Fault fault);
    Fault fault(const QString& service) const;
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
    // The service of that name, or nullptr.
    Service* service(const QString& name) const;
    // Sets one of a service's own switches; false when there is no such service or switch.
    bool setOption(const QString& service, const QString& key, const QString& value);
    // From now on the HTML pages of that service end with this inline script, as a real site's
    // pages carry scripts of their own or of a tracker: one that keeps working, or one that
    // takes the page elsewhere. An empty script takes it away.
    void setPageScript(const QString& service, const QString& script);

    // Serves another certificate and key (PEM files) on the HTTPS port from the next connection
    // on, such as an expired one or one for another host made by a test; empty names go back to
    // the simulator's own. Further certificates in the file are sent after the first, as a server
    // may append any it likes. False when they cannot be read.
    bool setCertificate(const QString& certificatePemFile, const QString& keyPemFile);

    // "none", "refuse", "slow", "http500", "cut", "garbage", "maintenance", "hangscript", "auth",
    // "hang"; false for any other name.
    static bool faultFromName(const QString& name, Fault* fault);

signals:
    void requestReceived(const QString& line);

private:
    class Private;
    Private* d;
};

} // namespace CampusSim
