#include "testsupport.h"

#include "campuscardservice.h"
#include "campussim.h"
#include "schedule/schedule.h"
#include "timetableservice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <algorithm>

using CampusSim::CampusCardService;
using CampusSim::Fault;
using CampusSim::TimetableService;

Q_DECLARE_METATYPE(CampusSim::Fault)

namespace {

constexpr int SetupTimeoutMs = 240000;

// What the weekly reports that the simulator served hold, read back from its request log.
int eventsServed(const QStringList& requestLog)
{
    const QRegularExpression report(QStringLiteral("GEDPUBLICREPORTS\\.html\\?ww_x_GPS=(\\d+).*ww_x_DATE=([\\d.]+)"));
    int count = 0;
    for (const QString& line : requestLog) {
        const QRegularExpressionMatch match = report.match(line);
        if (match.hasMatch())
            count += TimetableService::timetableWeek(match.captured(1).toInt(),
                                                     QDate::fromString(match.captured(2), QStringLiteral("d.M.yyyy")))
                         .size();
    }
    return count;
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setup_data();
    void setup();

private:
    QTemporaryDir dataDir;
};

void TestDemo::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestDemo::setup_data()
{
    QTest::addColumn<bool>("ownKeyring");  // run in a D-Bus session with a keyring of its own
    QTest::addColumn<bool>("account");     // the campus card account is given
    QTest::addColumn<Fault>("timetableFault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("remembered");  // the keyring holds the password, read back
    QTest::addColumn<int>("courseIn");     // --course-in, or -1

    QTest::newRow("account remembered") << true << true << Fault::None << 0 << true << -1;
    QTest::newRow("no account") << true << false << Fault::None << 0 << false << -1;
    // The import still counts, but the setup says that the card will have to ask.
    QTest::newRow("no keyring") << false << true << Fault::None << 3 << false << -1;
    QTest::newRow("timetable service down") << true << true << Fault::Http500 << 1 << true << -1;
    QTest::newRow("a course soon") << true << true << Fault::None << 0 << true << 12;
    // Among the imported weeks, with imported events before and after it.
    QTest::newRow("a course in three days") << true << true << Fault::None << 0 << true << 3 * 24 * 60;
}

void TestDemo::setup()
{
    QFETCH(bool, ownKeyring);
    QFETCH(bool, account);
    QFETCH(Fault, timetableFault);
    QFETCH(int, exitCode);
    QFETCH(bool, remembered);
    QFETCH(int, courseIn);

    CampusSim::Server server;
    QVERIFY(server.start());
    server.setFault(QStringLiteral("timetable"), timetableFault);

    QTemporaryDir home;
    const QString data = home.filePath("data/");
    const QString runtime = home.filePath("run");
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("share"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("VELMORA_DATA_DIR", data);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QStringList arguments{"--http", server.httpHost(), "--https", server.httpsHost(), "--certificate",
                          server.certificateFile()};
    const CampusCardService::Account student = CampusCardService::firstAccount();
    if (account)
        arguments << "--username" << student.username;
    if (courseIn >= 0)
        arguments << "--course-in" << QString::number(courseIn);
    const QDateTime started = QDateTime::currentDateTime();
    QProcess setupTool;
    if (ownKeyring) {
        // As scripts/demo runs it: a session bus and an unlocked keyring that exist for this run.
        setupTool.setProgram("dbus-run-session");
        // With the tests' bus configuration, which starts none of the machine's services.
        setupTool.setArguments(QStringList{"--config-file=" TEST_DATA_DIR "/session-bus.conf", "--", "bash", "-c",
                                           "eval \"$(printf '\\n' | gnome-keyring-daemon --unlock "
                                           "--components=secrets 2>/dev/null)\"; exec \"$0\" \"$@\"",
                                           QStringLiteral(VELMORA_DEMO_SETUP)}
                               + arguments);
    } else {
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        setupTool.setProgram(QStringLiteral(VELMORA_DEMO_SETUP));
        setupTool.setArguments(arguments);
    }
    setupTool.setProcessEnvironment(env);
    setupTool.start();
    QVERIFY(setupTool.waitForStarted());
    setupTool.write(student.password.toUtf8() + '\n');
    setupTool.closeWriteChannel();
    // The simulator answers from this thread: the event loop runs while the tool works.
    QTRY_VERIFY_WITH_TIMEOUT(setupTool.state() == QProcess::NotRunning, SetupTimeoutMs);
    const QByteArray output = setupTool.readAllStandardOutput() + setupTool.readAllStandardError();
    if (setupTool.exitCode() != exitCode)
        qWarning().noquote() << output;
    QCOMPARE(setupTool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(setupTool.exitCode(), exitCode);
    // The password is handed over on standard input and never shown.
    QVERIFY(!output.contains(student.password.toUtf8()));

    // Velmora will find the simulator through its settings, whatever happened to the import.
    const QSettings settings(home.filePath("config/Corvalis prod/Velmora.conf"), QSettings::IniFormat);
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants", "hosts/institution"})
        QCOMPARE(settings.value(key).toString(), server.httpHost());
    QCOMPARE(settings.value("hosts/campuscard").toString(), server.httpsHost());
    QCOMPARE(settings.value("tls/trusted_certificates").toString(), server.certificateFile());
    QCOMPARE(settings.value("auto_update").toBool(), true);
    QCOMPARE(settings.value("first_use").toString(), QStringLiteral("false"));
    QCOMPARE(settings.value("username").toString(), account ? student.username : QString());
    QCOMPARE(settings.value("remember_password", false).toBool(), remembered);
    QVERIFY(!settings.value("password").toString().contains(student.password));
    const QByteArray settingsFile = TestSupport::readAll(settings.fileName());
    QVERIFY(!settingsFile.isEmpty());
    QVERIFY(!settingsFile.contains(student.password.toUtf8()));

    Schedule imported;
    imported.setFileName(data + "schedule.xml");
    if (exitCode == 1) {
        QVERIFY(!QFile::exists(imported.fileName()));
        return;
    }
    // Walked through the report pages as a user would: filter, class list, seven weeks.
    const QStringList log = server.requestLog();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first(), "GET " + TimetableService::startPath());
    QCOMPARE(log.filter("GEDPUBLICREPORTS.html?").size(), 7);
    QVERIFY(imported.load());
    QVERIFY(imported.size() > 0);
    // Remembered as the program's own import remembers it: a day later it comes again by itself.
    QCOMPARE(settings.value("timetable/weeks").toInt(), 7);
    QVERIFY(!settings.value("timetable/class").toString().isEmpty());
    QVERIFY(settings.value("timetable/section").toInt() > 0);
    QVERIFY(QDateTime::fromString(settings.value("timetable/last_import").toString(), Qt::ISODate).isValid());
    if (courseIn < 0) {
        QCOMPARE(imported.size(), eventsServed(log));
        return;
    }
    // The course of the reminder, on the minute, goes where its start falls among the imported
    // ones: the timetable's queries take the first match in stored order, and the next-course card
    // must name the course that the reminder is about.
    QCOMPARE(imported.size(), eventsServed(log) + 1);
    const QVector<Event>& events = *imported.getEvents();
    const auto soon = std::find_if(events.begin(), events.end(),
                                   [](const Event& event) { return event.name == QLatin1String("Analyse II"); });
    QVERIFY(soon != events.end());
    QCOMPARE(soon->locations, QStringList{"CO 1"});
    QCOMPARE(soon->start.time().second(), 0);
    QVERIFY2(soon->start > started.addSecs((courseIn - 1) * 60)
                 && soon->start <= QDateTime::currentDateTime().addSecs(courseIn * 60),
             qPrintable(soon->start.toString(Qt::ISODate)));
    // Imported events start on the minute too, so in the half minute before it starts the course
    // is the earliest to come, whatever the imported weeks hold after it.
    Event next;
    QVERIFY(imported.getNextEvent(next, soon->start.addSecs(-30)));
    if (next.name != soon->name)
        qWarning().noquote() << "next:" << next.name << next.start.toString(Qt::ISODate);
    QCOMPARE(next.name, soon->name);
    QCOMPARE(next.start, soon->start);
    // In its place: after the events that start before it, ahead of those that start with it or later.
    if (soon != events.begin())
        QVERIFY2((soon - 1)->start < soon->start, qPrintable((soon - 1)->start.toString(Qt::ISODate)));
    if (soon + 1 != events.end())
        QVERIFY2((soon + 1)->start >= soon->start, qPrintable((soon + 1)->start.toString(Qt::ISODate)));
}

VELMORA_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
