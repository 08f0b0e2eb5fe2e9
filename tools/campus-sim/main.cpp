// campus-sim: serves the simulated campus services until it is killed.
#include "campuscardservice.h"
#include "campussim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler receives no context, so the pair is global. The handler writes to the first end
// and the event loop watches the second.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop reads the byte and quits, so
    // the temporary certificate folder is removed.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// "MODE" for every service or "SERVICE=MODE" for one; false for an unknown mode.
bool parseFault(const QString& value, QString* service, CampusSim::Fault* fault)
{
    // Splits at the first equals sign: "transit=refuse" gives "transit" and the mode refuse. An
    // empty service name stands for all services.
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    *service = eq < 0 ? QString() : value.left(eq);
    return CampusSim::Server::faultFromName(eq < 0 ? value : value.mid(eq + 1), fault);
}

// "SERVICE.KEY=VALUE"; false when there is no such service or switch.
bool applySwitch(CampusSim::Server& server, const QString& value)
{
    // The equals sign is searched for after the dot, and the value may contain more of them. In
    // "transit.key=a=b" the dot is at 7 and the sign at 11, which gives the key "key" and the
    // value "a=b".
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    const qsizetype eq = value.indexOf(QLatin1Char('='), dot);
    return dot > 0 && eq >= 0 && server.setOption(value.left(dot), value.mid(dot + 1, eq - dot - 1), value.mid(eq + 1));
}

// One command read on the standard input while the simulator runs: "fault MODE",
// "fault SERVICE=MODE" or "set SERVICE.KEY=VALUE". Returns what went wrong, or nothing.
QString runCommand(CampusSim::Server& server, const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space belongs to the argument, so a value may contain spaces.
    const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
    if (command == QLatin1String("fault")) {
        QString service;
        CampusSim::Fault fault = CampusSim::Fault::None;
        if (!parseFault(argument, &service, &fault))
            return QStringLiteral("unknown fault ") + argument;
        // setFault() stores a mode under any name, so an unknown service has to be caught here.
        if (service.isEmpty())
            server.setFault(fault);
        else if (server.service(service))
            server.setFault(service, fault);
        else
            return QStringLiteral("no service ") + service;
        return QString();
    }
    if (command == QLatin1String("set"))
        return applySwitch(server, argument) ? QString() : QStringLiteral("cannot set ") + argument;
    return QStringLiteral("unknown command ") + command;
}

// Parses into a wider type so that the range can be checked: 70000 cast directly to quint16 would
// become 4464. *port is written only on success.
bool readPort(const QCommandLineParser& parser, const QString& option, quint16* port)
{
    bool ok = false;
    const uint value = parser.value(option).toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = quint16(value);
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("campus-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Serves simulated campus web services on 127.0.0.1 until killed."));
    parser.addHelpOption();
    const QCommandLineOption httpOption(QStringLiteral("http-port"),
                                        QStringLiteral("HTTP port (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption httpsOption(QStringLiteral("https-port"),
                                         QStringLiteral("HTTPS port (0: a free one)."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption faultOption(
            QStringLiteral("fault"),
            QStringLiteral("MODE for every service, or SERVICE=MODE for one (timetable, transit, "
                           "campuscard, restaurants, map); modes: none, refuse, slow, http500, cut, "
                           "garbage, maintenance, hangscript, auth, hang. May be repeated."),
            QStringLiteral("mode"));
    const QCommandLineOption setOption(QStringLiteral("set"),
                                       QStringLiteral("A service's own switch, SERVICE.KEY=VALUE. May be repeated."),
                                       QStringLiteral("switch"));
    const QCommandLineOption slowOption(QStringLiteral("slow-ms"),
                                        QStringLiteral("Delay of the slow mode in milliseconds."),
                                        QStringLiteral("ms"), QStringLiteral("10000"));
    parser.addOptions({httpOption, httpsOption, faultOption, setOption, slowOption});
    parser.process(app);

    QTextStream err(stderr);
    quint16 httpPort = 0;
    quint16 httpsPort = 0;
    // Exit status 2 means bad arguments, 1 that the system did not provide what was needed.
    if (!readPort(parser, QStringLiteral("http-port"), &httpPort)
        || !readPort(parser, QStringLiteral("https-port"), &httpsPort)) {
        err << "campus-sim: a port is a number from 0 to 65535\n";
        return 2;
    }
    // Modes are parsed before any port is opened, so a misspelt one fails early. Service names can
    // be checked only once the server exists. Of several global modes the last one counts.
    CampusSim::Fault globalFault = CampusSim::Fault::None;
    QList<QPair<QString, CampusSim::Fault>> serviceFaults;
    for (const QString& value : parser.values(faultOption)) {
        QString service;
        CampusSim::Fault fault = CampusSim::Fault::None;
        if (!parseFault(value, &service, &fault)) {
            err << "campus-sim: unknown fault " << value << "\n";
            return 2;
        }
        if (service.isEmpty())
            globalFault = fault;
        else
            serviceFaults.append({service, fault});
    }
    bool ok = false;
    const int slowMs = parser.value(slowOption).toInt(&ok);
    if (!ok || slowMs < 0) {
        err << "campus-sim: --slow-ms takes a number of milliseconds\n";
        return 2;
    }

    // Must come before the handlers are installed, so that a signal never finds the descriptors
    // still at -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "campus-sim: cannot set up signal handling\n";
        return 1;
    }
    QSocketNotifier notifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by a signal are resumed instead of failing.
    action.sa_flags = SA_RESTART;
    // Left to their default action, these signals would end the process without running
    // destructors, and the server could not clean up.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // Created after the application object and therefore destroyed before it, on the early returns
    // as well.
    CampusSim::Server server;
    server.setSlowDelayMs(slowMs);
    if (!server.start(httpPort, httpsPort)) {
        err << "campus-sim: cannot start\n";
        return 1;
    }
    for (const auto& [service, fault] : serviceFaults) {
        if (!server.service(service)) {
            err << "campus-sim: no service " << service << "\n";
            return 2;
        }
        server.setFault(service, fault);
    }
    for (const QString& value : parser.values(setOption)) {
        if (!applySwitch(server, value)) {
            err << "campus-sim: cannot set " << value << "\n";
            return 2;
        }
    }
    // Comes after start(), so the port numbers are already fixed. With refuse the ports close
    // here, yet the addresses printed below are those that a later "fault none" opens again.
    server.setFault(globalFault);

    QTextStream out(stdout);
    out << "http " << server.httpHost() << "\n"
        << "https " << server.httpsHost() << "\n"
        << "certificate " << server.certificateFile() << "\n";
    // "campuscard account USER PASSWORD": the password is the rest of the line, spaces included.
    for (const auto& account : {CampusSim::CampusCardService::firstAccount(), CampusSim::CampusCardService::secondAccount()})
        out << "campuscard account " << account.username << " " << account.password << "\n";
    // Output to a pipe is buffered, and a script waiting for the addresses would not see them
    // while the event loop runs.
    out.flush();
    QObject::connect(&server, &CampusSim::Server::requestReceived, &app, [&out](const QString& line) {
        out << line << "\n";
        out.flush();
    });

    // Commands on the standard input switch faults and switches while the program under trial
    // runs, such as "fault transit=refuse" and then "fault transit=none". Its end (or none at
    // all, as for a job started in the background) leaves the simulator as it is.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    // Holds the unfinished last line between reads, as one read may end in the middle of a
    // command.
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        // One raw read per activation: the descriptor is known to be ready, so this does not stall
        // the server. A buffering reader could keep lines that the notifier knows nothing about.
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input the descriptor stays readable, so the notifier would fire without pause
        // if it were left enabled.
        if (got <= 0) {
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        // Runs every complete line received: "fault transit=refuse", a newline and "fa" run one
        // command and leave "fa" for the next read.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty())
                continue;
            const QString problem = runCommand(server, line);
            // Results go to the error stream, which leaves the standard output to the addresses,
            // accounts and request lines.
            err << "campus-sim: " << (problem.isEmpty() ? QStringLiteral("done: ") + line : problem) << "\n";
            err.flush();
        }
    });
    return app.exec();
}
