/*
 * Runs the simulator as a child process and turns its standard output, line by line, into
 * connection details and a list of requests. readLines() is the one place that parses: the
 * readyRead signal calls it, during the blocking waits too, and start() and takeRequests() rely on
 * that. The getters return empty strings until start() has seen the matching lines.
 */
#include "simprocess.h"

#include <QSettings>

#include <utility>

namespace {

constexpr int StartWaitMs = 30000;
constexpr int EndWaitMs = 5000;

} // namespace

SimProcess::SimProcess(QObject* parent)
    : QObject(parent)
{
    // Its diagnostics (the answers to commands) are of no interest here.
    process.setStandardErrorFile(QProcess::nullDevice());
    connect(&process, &QProcess::readyReadStandardOutput, this, &SimProcess::readLines);
}

SimProcess::~SimProcess()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(EndWaitMs)) {
        // A second wait lets the killed process be reaped before the QProcess member goes; the
        // destructor may thus block for twice EndWaitMs.
        process.kill();
        process.waitForFinished(EndWaitMs);
    }
}

bool SimProcess::start(const QStringList& arguments)
{
    process.start(QStringLiteral(CAMPUS_SIM), arguments);
    if (!process.waitForStarted(StartWaitMs))
        return false;
    // It says where it listens first, then which accounts it offers, in one go.
    while (user.isEmpty() && process.waitForReadyRead(StartWaitMs)) {
    }
    // StartWaitMs limits each single wait above, not the whole start.
    return !http.isEmpty() && !https.isEmpty() && !certificate.isEmpty() && !user.isEmpty();
}

QString SimProcess::httpHost() const
{
    return http;
}

QString SimProcess::httpsHost() const
{
    return https;
}

QString SimProcess::certificateFile() const
{
    return certificate;
}

// `pathAndQuery` needs its leading slash, as it is joined directly to the port.
QUrl SimProcess::httpUrl(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://") + http + pathAndQuery);
}

QString SimProcess::username() const
{
    return user;
}

QString SimProcess::password() const
{
    return secret;
}

// Call it after a successful start(), or empty hosts are stored.
void SimProcess::applyToSettings() const
{
    QSettings settings;
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants", "hosts/institution"})
        settings.setValue(QLatin1String(key), http);
    settings.setValue(QStringLiteral("hosts/campuscard"), https);
    settings.setValue(QStringLiteral("tls/trusted_certificates"), certificate);
}

QStringList SimProcess::takeRequests()
{
    // What it printed while nothing here ran an event loop is waiting in the pipe.
    while (process.waitForReadyRead(0)) {
    }
    readLines();
    return std::exchange(requests, {});
}

void SimProcess::readLines()
{
    // A chunk may end mid-line: after "GET /a\nGET /" the tail "GET /" stays in `pending` until
    // its newline arrives.
    pending += process.readAllStandardOutput();
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending.left(end));
        // Removed before the signal below, so a slot that calls takeRequests() cannot parse the
        // line twice.
        pending.remove(0, end + 1);
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("http")) {
            http = rest;
        } else if (word == QLatin1String("https")) {
            https = rest;
        } else if (word == QLatin1String("certificate")) {
            certificate = rest;
        } else if (line.startsWith(QLatin1String("campuscard account "))) {
            // "campuscard account USER PASSWORD": the password is the rest of the line, spaces included.
            if (user.isEmpty()) {
                const QString account = line.mid(int(qstrlen("campuscard account ")));
                // "anna my pass" gives user "anna" and secret "my pass"; later accounts are
                // skipped.
                user = account.section(QLatin1Char(' '), 0, 0);
                secret = account.section(QLatin1Char(' '), 1);
            }
        } else if (!line.isEmpty()) {
            requests.append(line);
            emit requestReceived(line);
        }
    }
}
