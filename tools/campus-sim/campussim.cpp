/*
 * Runs two loopback TCP servers, one plain and one behind TLS, and turns what arrives on them into
 * answers from a list of services. Each accepted socket is wrapped in an HttpConnection, whose
 * requestReady signal leads to handle(). That logs the request, finds the first service claiming
 * it and lets the fault mode in force decide whether the service's answer, a canned one or nothing
 * goes back. The ports, URLs and certificate path mean something only after start() has succeeded.
 * Faults, page scripts and the slow delay are looked up per request, so they can change while the
 * server runs.
 */
#include "campussim.h"

#include "campuscardservice.h"
#include "httpconnection.h"
#include "mapservice.h"
#include "request.h"
#include "response.h"
#include "service.h"
#include "restaurantservice.h"
#include "timetableservice.h"
#include "transitservice.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <iterator>
#include <memory>
#include <vector>

namespace CampusSim {

namespace {
// Hands out sockets that run the server side of TLS with the simulator's certificate.
class TlsServer : public QTcpServer
{
public:
    // The server's own certificate first; a test may append others, as a real server may.
    QList<QSslCertificate> chain;
    // Has to belong to the first certificate of the chain. Both are copied into a socket as it
    // arrives, so replacing them leaves open connections alone.
    QSslKey key;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Owned by the server until an HttpConnection makes itself the parent.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // As the server side, this asks the client for no certificate.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // Chain and key must be set before startServerEncryption(), since the handshake presents
        // them.
        socket->setLocalCertificateChain(chain);
        socket->setPrivateKey(key);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};

// Indexed by the value of Fault: faultFromName() casts the position found here straight to the
// enum. A new mode needs its name at the same position as its enumerator.
const char* const FaultNames[] = {"none",        "refuse",     "slow", "http500", "cut",
                                  "garbage",     "maintenance", "hangscript", "auth", "hang"};

// QSslKey has to be told the algorithm, so each is tried in turn. An unreadable file, or a key
// that is neither EC nor RSA, gives a null key.
QSslKey readKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSslKey();
    const QByteArray pem = file.readAll();
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return QSslKey();
}
} // namespace

// State and request handling behind Server. Connections are children of q, which is how close()
// and the destructor find those still open.
class Server::Private
{
public:
    explicit Private(Server* q) : q(q) {}

    bool makeCertificate();
    bool listen();
    void close();
    void accept(QTcpServer* server, bool secure);
    void handle(HttpConnection* connection, const Request& request);
    Service* owner(const Request& request) const;
    void send(HttpConnection* connection, const Response& response);

    Server* q;
    QTcpServer http;
    TlsServer https;
    // Holds the wanted port before listen() and the bound one after it. Keeping the bound number
    // lets the server reopen on the same address after a refuse fault.
    quint16 httpPort = 0;
    quint16 httpsPort = 0;
    // Removes its folder when destroyed, so it must live as long as certificateFile is in use.
    std::unique_ptr<QTemporaryDir> certificateDir;
    QString certificateFile;
    Fault fault = Fault::None;
    // Keyed by service name. A service without an entry follows the global fault, and Fault::None
    // is never stored here.
    QHash<QString, Fault> serviceFaults;
    QHash<QString, QString> pageScripts;
    // Kept apart from the pair in use so that setCertificate() can return to it.
    QSslCertificate ownCertificate;
    QSslKey ownKey;
    int slowDelayMs = 10000;
    QStringList log;
    // Order matters: owner() takes the first service that handles a request.
    std::vector<std::unique_ptr<Service>> services;
};

// Does its work once per Server. certificateFile is set last and marks success, so a failed
// attempt is repeated by the next start(), while a later start() keeps whatever pair
// setCertificate() has put in place.
bool Server::Private::makeCertificate()
{
    if (!certificateFile.isEmpty())
        return true;
    if (!QSslSocket::supportsSsl()) {
        qWarning() << "campus-sim: no TLS support";
        return false;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        qWarning() << "campus-sim: openssl not found";
        return false;
    }
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/campus-sim-XXXXXX"));
    if (!dir->isValid())
        return false;
    const QString certPath = dir->filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = dir->filePath(QStringLiteral("key.pem"));
    QProcess process;
    // openssl writes its complaints to the error stream; merging the channels puts them into the
    // warning below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                            QStringLiteral("-sha256"), QStringLiteral("-days"), QStringLiteral("365"),
                            QStringLiteral("-subj"), QStringLiteral("/O=Campus simulator/CN=127.0.0.1"),
                            QStringLiteral("-addext"),
                            QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                            QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
    // The wait also fails when openssl could not be started or takes longer than 30 seconds.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << "campus-sim: openssl failed:" << process.readAll();
        return false;
    }
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    ownCertificate = QSslCertificate(&certFile, QSsl::Pem);
    https.chain = {ownCertificate};
    https.key = ownKey = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
    if (ownCertificate.isNull() || https.key.isNull()) {
        qWarning() << "campus-sim: unusable certificate or key";
        return false;
    }
    // From here the folder outlives this call. On the failing returns above, the local pointer
    // deletes it together with the files.
    certificateDir = std::move(dir);
    certificateFile = certPath;
    return true;
}

// Skips a server that is already listening, so it can be called again. If the second port fails
// the first stays open, and start() then closes both.
bool Server::Private::listen()
{
    if (!http.isListening() && !http.listen(QHostAddress::LocalHost, httpPort)) {
        qWarning().noquote() << "campus-sim: cannot listen on http port" << httpPort << http.errorString();
        return false;
    }
    // Replaces a requested 0 by the port the system picked.
    httpPort = http.serverPort();
    if (!https.isListening() && !https.listen(QHostAddress::LocalHost, httpsPort)) {
        qWarning().noquote() << "campus-sim: cannot listen on https port" << httpsPort << https.errorString();
        return false;
    }
    httpsPort = https.serverPort();
    return true;
}

// Leaves the port numbers alone so that listen() can reopen them. Aborted connections delete
// themselves through deleteLater(), so the list stays valid during the loop.
void Server::Private::close()
{
    http.close();
    https.close();
    const auto connections = q->findChildren<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly);
    for (HttpConnection* connection : connections)
        connection->abort();
}

void Server::Private::accept(QTcpServer* server, bool secure)
{
    // One newConnection signal may stand for several waiting sockets, hence the loop.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        auto* connection = new HttpConnection(socket, secure, q);
        QObject::connect(connection, &HttpConnection::requestReady, q,
                         [this, connection](const Request& request) { handle(connection, request); });
    }
}

void Server::Private::handle(HttpConnection* connection, const Request& request)
{
    // Browsers ask for it on their own; it is no request of the program's.
    if (request.path == "/favicon.ico") {
        connection->reply(Response::notFound());
        return;
    }
    const QString line = QString::fromLatin1(request.method + ' ' + request.target);
    // Logged before the fault is applied, so dropped and unanswered requests appear too.
    log.append(line);
    emit q->requestReceived(line);

    Service* service = owner(request);
    // A service's own mode wins over the global one. A request that no service claims gets the
    // global mode, and a 404 when that is none.
    const Fault mode = service ? serviceFaults.value(service->name(), fault) : fault;
    const QString script = service ? pageScripts.value(service->name()) : QString();
    // Runs respond() only in the modes that need a real answer, so the others leave the service
    // untouched. The request is captured by copy because the slow mode calls this long after the
    // signal's argument is gone.
    const auto answer = [service, request, script] {
        Response response = service ? service->respond(request) : Response::notFound();
        if (!script.isEmpty() && response.contentType.startsWith("text/html"))
            response.addScript(script);
        return response;
    };
    switch (mode) {
    case Fault::None:
        send(connection, answer());
        break;
    case Fault::Refuse:
        // This is how one service refuses: the ports stay open for the others.
        connection->abort();
        break;
    case Fault::Slow:
        // With the connection as context, the timer does nothing if the client has left in the
        // meantime. The service is asked only when the delay is over.
        QTimer::singleShot(slowDelayMs, connection, [this, connection, answer] { send(connection, answer()); });
        break;
    case Fault::Http500:
        connection->reply(Response::serverError());
        break;
    case Fault::CutBody:
        // Bypasses send(), so the hang, delay and trickle settings of the response have no effect
        // here.
        connection->replyCut(answer());
        break;
    case Fault::Garbage:
        connection->reply(Response::garbage());
        break;
    case Fault::Maintenance:
        connection->reply(Response::maintenance());
        break;
    case Fault::HangScript:
        connection->reply(Response::hangingScript());
        break;
    case Fault::Auth:
        connection->reply(Response::authRequired());
        break;
    case Fault::Hang:
        // The connection stays busy without a reply and takes no further request until it is
        // closed.
        break;
    }
}

Service* Server::Private::owner(const Request& request) const
{
    for (const auto& service : services) {
        if (service->handles(request))
            return service.get();
    }
    return nullptr;
}

// Delivers a service's answer the way it asks to travel.
void Server::Private::send(HttpConnection* connection, const Response& response)
{
    if (response.hang)
        return;
    // The copy has its delay cleared so that the second call goes on to the reply. In slow mode
    // the waits add up: 10000 ms there and a delayMs of 300 give 10300 ms.
    if (response.delayMs > 0) {
        Response later = response;
        later.delayMs = 0;
        QTimer::singleShot(response.delayMs, connection, [this, connection, later] { send(connection, later); });
        return;
    }
    if (response.trickleBytes > 0)
        connection->replyTrickled(response);
    else
        connection->reply(response);
}

// The signals are connected before any port is open, so no connection can be missed.
Server::Server(QObject* parent) : QObject(parent), d(new Private(this))
{
    QObject::connect(&d->http, &QTcpServer::newConnection, this, [this] { d->accept(&d->http, false); });
    QObject::connect(&d->https, &QTcpServer::newConnection, this, [this] { d->accept(&d->https, true); });
    addService(new TimetableService);
    addService(new TransitService);
    addService(new CampusCardService);
    addService(new RestaurantService);
    addService(new MapService);
}

Server::~Server()
{
    // Connections first: their answers refer to the services.
    qDeleteAll(findChildren<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly));
    delete d;
}

// Can be called again: the old ports and connections are dropped first, and passing 0 then picks
// new ports.
bool Server::start(quint16 httpPort, quint16 httpsPort)
{
    d->close();
    d->httpPort = httpPort;
    d->httpsPort = httpsPort;
    if (!d->makeCertificate())
        return false;
    if (!d->listen()) {
        d->close();
        return false;
    }
    // The ports are known now, so that clearing the fault opens them again.
    if (d->fault == Fault::Refuse)
        d->close();
    return true;
}

quint16 Server::httpPort() const
{
    return d->httpPort;
}

quint16 Server::httpsPort() const
{
    return d->httpsPort;
}

QString Server::httpHost() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(d->httpPort);
}

QString Server::httpsHost() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(d->httpsPort);
}

QString Server::certificateFile() const
{
    return d->certificateFile;
}

// The path must begin with a slash, as it is joined directly to the port: "map" after port 8080
// would give "8080map".
QUrl Server::httpUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://") + httpHost() + pathAndQuery);
}

QUrl Server::httpsUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("https://") + httpsHost() + pathAndQuery);
}

// Only entering or leaving Refuse touches the ports, which all services share. Before start() the
// numbers are 0, so the mode is just stored for start() to apply.
void Server::setFault(Fault fault)
{
    if (fault == d->fault)
        return;
    const Fault previous = d->fault;
    d->fault = fault;
    if (fault == Fault::Refuse)
        d->close();
    else if (previous == Fault::Refuse && d->httpPort != 0 && d->httpsPort != 0)
        d->listen();
}

Fault Server::fault() const
{
    return d->fault;
}

void Server::setFault(const QString& service, Fault fault)
{
    if (fault == Fault::None)
        d->serviceFaults.remove(service);
    else
        d->serviceFaults.insert(service, fault);
}

Fault Server::fault(const QString& service) const
{
    return d->serviceFaults.value(service, d->fault);
}

// Negative values become 0. Answers already waiting keep the delay they started with.
void Server::setSlowDelayMs(int ms)
{
    d->slowDelayMs = qMax(0, ms);
}

int Server::slowDelayMs() const
{
    return d->slowDelayMs;
}

QStringList Server::requestLog() const
{
    return d->log;
}

void Server::clearRequestLog()
{
    d->log.clear();
}

// Call it after start(), since the hosts contain the bound ports. QSettings picks its store from
// the organization and application names of the running process, which must therefore be those of
// the program under test. Only the campus card host gets the HTTPS address.
void Server::applyToSettings() const
{
    QSettings settings;
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants",
                            "hosts/institution"})
        settings.setValue(QLatin1String(key), httpHost());
    settings.setValue(QStringLiteral("hosts/campuscard"), httpsHost());
    settings.setValue(QStringLiteral("tls/trusted_certificates"), certificateFile());
}

// A service added later sees only requests that every earlier one has declined.
void Server::addService(Service* service)
{
    d->services.emplace_back(service);
}

Service* Server::service(const QString& name) const
{
    for (const auto& service : d->services) {
        if (service->name() == name)
            return service.get();
    }
    return nullptr;
}

bool Server::setOption(const QString& service, const QString& key, const QString& value)
{
    // The parameter hides the method of the same name, hence the explicit this.
    Service* s = this->service(service);
    return s && s->setOption(key, value);
}

void Server::setPageScript(const QString& service, const QString& script)
{
    if (script.isEmpty())
        d->pageScripts.remove(service);
    else
        d->pageScripts.insert(service, script);
}

// Nothing changes until both files have been read, so a failure keeps the current pair.
// certificateFile() goes on naming the simulator's own certificate.
bool Server::setCertificate(const QString& certificatePemFile, const QString& keyPemFile)
{
    if (certificatePemFile.isEmpty() && keyPemFile.isEmpty()) {
        d->https.chain = {d->ownCertificate};
        d->https.key = d->ownKey;
        return true;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePemFile);
    const QSslKey key = readKey(keyPemFile);
    if (certificates.isEmpty() || key.isNull())
        return false;
    d->https.chain = certificates;
    d->https.key = key;
    return true;
}

// Matches case-sensitively and leaves *fault untouched when it returns false.
bool Server::faultFromName(const QString& name, Fault* fault)
{
    for (int i = 0; i < int(std::size(FaultNames)); ++i) {
        if (name == QLatin1String(FaultNames[i])) {
            *fault = Fault(i);
            return true;
        }
    }
    return false;
}

} // namespace CampusSim
