#include "campuscardservice.h"
#include "campussim.h"
#include "testsupport.h"

#include "app/process.h"
#include "platform/securestore.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// A whole start: the engine's first start, the pages of the campus card and of the metro.
const int StartWait = 90000;

} // namespace

// The real program, started as a user starts it from a terminal on a desktop (an X server, a
// keyring holding the campus card's password) against a campus that answers: with nothing wrong
// it writes nothing; the lines of one area come when asked for.
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startWritesWhatIsAskedFor_data();
    void startWritesWhatIsAskedFor();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestLogging::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(sim.start());
    // The password where the campus card finds it, as the credentials dialog leaves it when
    // "remember" is ticked.
    SecureStore store(SecureStore::campusLoginKey());
    bool stored = false;
    bool answered = false;
    store.writePassword(CampusSim::CampusCardService::firstAccount().password, [&](bool persistent) {
        stored = persistent;
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, SecureStore::waitMs() + 5000);
    QVERIFY2(stored, "the keyring did not take the password");
}

void TestLogging::startWritesWhatIsAskedFor_data()
{
    QTest::addColumn<QString>("rules");         // QT_LOGGING_RULES, unset when empty
    QTest::addColumn<QString>("engineFlags");   // added to QTWEBENGINE_CHROMIUM_FLAGS
    QTest::addColumn<QString>("line");          // a line that must be written; nothing at all when empty
    QTest::addColumn<QString>("area");          // the only category of the program's own lines

    QTest::newRow("nothing asked for") << QString() << QString() << QString() << QString();
    QTest::newRow("the start-up's debug lines")
        << "velmora.app.debug=true" << QString() << "velmora.app: translation loaded" << "velmora.app";
    QTest::newRow("the menus' debug lines")
        << "velmora.restaurants.debug=true" << QString() << "velmora.restaurants: downloading rss"
        << "velmora.restaurants";
    QTest::newRow("the engine's report of its start")
        << "qt.webenginecontext.info=true" << QString() << "qt.webenginecontext: " << QString();
    // The campus card's certificate is the simulator's own, which the engine fails to verify
    // before it asks the program.
    QTest::newRow("the engine's own console") << QString() << "--log-level=0" << "handshake failed" << QString();
}

void TestLogging::startWritesWhatIsAskedFor()
{
    QFETCH(QString, rules);
    QFETCH(QString, engineFlags);
    QFETCH(QString, line);
    QFETCH(QString, area);

    QTemporaryDir home;
    {
        QSettings seeded(home.filePath("config/Corvalis prod/Velmora.conf"), QSettings::IniFormat);
        seeded.setValue("first_use", "false");
        seeded.setValue("auto_update", true);
        for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants", "hosts/institution"})
            seeded.setValue(QLatin1String(key), sim.httpHost());
        seeded.setValue("hosts/campuscard", sim.httpsHost());
        seeded.setValue("tls/trusted_certificates", sim.certificateFile());
        seeded.setValue("username", CampusSim::CampusCardService::firstAccount().username);
        seeded.setValue("remember_password", true);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_DATA_DIR", home.filePath("data/"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    // Nothing of the caller's choice of output.
    for (const char* variable : {"QT_LOGGING_RULES", "QT_LOGGING_CONF", "QT_MESSAGE_PATTERN", "QT_DEBUG_PLUGINS"})
        env.remove(QLatin1String(variable));
    if (!rules.isEmpty())
        env.insert("QT_LOGGING_RULES", rules);
    if (!engineFlags.isEmpty())
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", env.value("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + engineFlags);
    sim.clearRequestLog();
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY), QStringList());
    QVERIFY(program.waitForStarted());

    // Every card went to its service: the metro card read both directions, and the campus card,
    // with a remembered password, reached its login page over HTTPS (where it then asks the user
    // to validate the password in its dialog, which the end of the program cancels).
    const auto done = [this] {
        const QStringList log = sim.requestLog();
        return log.contains(QStringLiteral("GET /client/iphone")) && log.filter("/htr.php").size() >= 2
            && !log.filter("/rss_display.php").isEmpty();
    };
    const bool worked = QTest::qWaitFor([&] { return done() || program.state() != QProcess::Running; }, StartWait)
        && program.state() == QProcess::Running;
    if (program.state() == QProcess::Running)
        ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QByteArray shown = ("\nstdout:\n" + out + "\nstderr:\n" + err).toUtf8();
    QVERIFY2(worked && done(), (sim.requestLog().join('\n').toUtf8() + shown).constData());
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0, shown.constData());

    QVERIFY2(out.isEmpty(), shown.constData());
    if (line.isEmpty()) {
        QVERIFY2(err.isEmpty(), shown.constData());
        return;
    }
    QVERIFY2(err.contains(line), shown.constData());
    // The program's own lines come from the area asked for alone.
    for (const QString& written : err.split('\n')) {
        if (written.startsWith(QLatin1String("velmora.")))
            QVERIFY2(!area.isEmpty() && written.startsWith(area + ": "), shown.constData());
    }
}

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
