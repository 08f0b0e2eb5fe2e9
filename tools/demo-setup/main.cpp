// velmora-demo-setup: points the settings store at a running campus simulator, remembers the
// campus card account in the secure store as the credentials dialog does, and imports a
// timetable through the program's own import, answering its questions as a student pressing OK
// would; then saves schedule.xml in the data folder and exits.
//   velmora-demo-setup --http HOST:PORT --https HOST:PORT --certificate FILE [--username NAME]
//                      [--course-in MINUTES]
// With --username, the password is the first line of standard input (never an argument, which
// any user could read in the process list). With --course-in, the timetable also holds a course
// that starts that many minutes from now, whatever the day, so that its reminder can be seen.
// The settings store, the data folder and the keyring are the ones Velmora itself would use in
// the same environment (XDG_CONFIG_HOME, VELMORA_DATA_DIR, the D-Bus session), so scripts/demo
// gives it those of the demo.
// Exit status: 0 done, 1 the import failed, 2 wrong arguments, 3 imported but the keyring did
// not take the password.
#include "app/identity.h"
#include "app/process.h"
#include "demoimport.h"
#include "platform/locations.h"
#include "platform/securestore.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int ImportTimeoutMs = 180000;
constexpr int KeyringFailed = 3;

void say(FILE* to, const QString& message)
{
    QTextStream(to) << "velmora-demo-setup: " << message << '\n';
}

void writeSettings(const QString& httpHost, const QString& httpsHost, const QString& certificate)
{
    QSettings settings;
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants",
                            "hosts/institution"})
        settings.setValue(QLatin1String(key), httpHost);
    settings.setValue(QStringLiteral("hosts/campuscard"), httpsHost);
    settings.setValue(QStringLiteral("tls/trusted_certificates"), certificate);
    settings.setValue(QStringLiteral("auto_update"), true);
    settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    settings.sync();
}

// Analyse II in CO 1, starting `minutes` from now, on the minute. It goes where its start falls
// among the imported events, ahead of any that starts with it: the timetable's queries take the
// first match in stored order, and the next-course card must name the course whose reminder
// comes.
bool addCourseSoon(int minutes)
{
    Schedule schedule;
    if (!schedule.load())
        return false;
    const QDateTime now = QDateTime::currentDateTime().addSecs(60 * minutes);
    Event course;
    course.name = QStringLiteral("Analyse II");
    course.type = Event::Course;
    course.locations = QStringList{QStringLiteral("CO 1")};
    course.start = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    course.end = course.start.addSecs(105 * 60);
    QVector<Event> events = *schedule.getEvents();
    const auto place = std::find_if(events.begin(), events.end(),
                                    [&course](const Event& event) { return event.start >= course.start; });
    events.insert(place, course);
    schedule.clear();
    schedule.append(Schedule(events, nullptr));
    return schedule.save();
}

} // namespace

int main(int argc, char* argv[])
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    // The dialogs are its only windows; closing one must not end the setup.
    app.setQuitOnLastWindowClosed(false);
    Startup::setApplicationNames();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares Velmora's settings and timetable for the demo."));
    parser.addHelpOption();
    const QCommandLineOption http(QStringLiteral("http"), QStringLiteral("The simulator's HTTP host."),
                                  QStringLiteral("host:port"));
    const QCommandLineOption https(QStringLiteral("https"), QStringLiteral("The simulator's HTTPS host."),
                                   QStringLiteral("host:port"));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("PEM file of the simulator's certificate."),
                                         QStringLiteral("file"));
    const QCommandLineOption username(QStringLiteral("username"),
                                      QStringLiteral("Campus card account; its password comes on standard input."),
                                      QStringLiteral("name"));
    const QCommandLineOption courseIn(QStringLiteral("course-in"),
                                      QStringLiteral("Adds a course starting that many minutes from now."),
                                      QStringLiteral("minutes"));
    parser.addOptions({http, https, certificate, username, courseIn});
    parser.process(app);
    if (parser.value(http).isEmpty() || parser.value(https).isEmpty() || parser.value(certificate).isEmpty()) {
        say(stderr, QStringLiteral("--http, --https and --certificate are all needed"));
        return 2;
    }

    writeSettings(parser.value(http), parser.value(https), parser.value(certificate));
    QDir().mkpath(DATA_DIR());
    QString password;
    if (parser.isSet(username)) {
        QTextStream in(stdin);
        password = in.readLine();
        if (password.isEmpty()) {
            say(stderr, QStringLiteral("--username needs the password on standard input"));
            return 2;
        }
    }

    // Every question of the import is answered with what it proposes; anything else that opens
    // ends the setup as a failure.
    int exitCode = -1;
    bool keyringFailed = false;
    DemoImport import;
    QObject::connect(&import, &DemoImport::answered, &app, [](const QString& question, const QString& answer) {
        say(stdout, question + QLatin1Char(' ') + answer);
    });
    QObject::connect(&import, &DemoImport::finished, &app, [&](bool ok, const QString& message) {
        if (ok && parser.isSet(courseIn) && !addCourseSoon(parser.value(courseIn).toInt())) {
            ok = false;
            say(stderr, QStringLiteral("the course could not be added to the timetable"));
        }
        exitCode = !ok ? 1 : keyringFailed ? KeyringFailed : 0;
        say(exitCode == 0 ? stdout : stderr,
            exitCode == KeyringFailed
                ? QStringLiteral("%1 events imported, but the keyring did not take the password").arg(import.eventCount())
                : message);
        QTimer::singleShot(0, &app, [&app, code = exitCode] { app.exit(code); });
    });

    // The account first, stored as the credentials dialog stores it when "remember" is ticked;
    // then the import.
    SecureStore store(SecureStore::campusLoginKey());
    if (password.isEmpty()) {
        import.start(ImportTimeoutMs);
    } else {
        // Read back before it counts as remembered: the card will read it the same way.
        store.writePassword(password, [&](bool persistent) {
            store.readPassword([&, persistent](const QString& stored, bool answered) {
                const bool remembered = persistent && answered && stored == password;
                password.clear();
                keyringFailed = !remembered;
                QSettings settings;
                settings.setValue(QStringLiteral("username"), parser.value(username));
                settings.setValue(QStringLiteral("remember_password"), remembered);
                settings.sync();
                import.start(ImportTimeoutMs);
            });
        });
    }
    app.exec();
    return exitCode >= 0 ? exitCode : 1;
}
