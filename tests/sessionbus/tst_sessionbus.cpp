// The tests' session buses: a notification service installed on the machine is never started on
// them, and every test that CTest runs gets one.
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// everyTestOnItsOwnBus() compares CTest's commands with this text, so the build must spell the
// folder here as it does in its test commands.
const QString WrappersDir = QStringLiteral(WRAPPERS_DIR);
// What the planted service leaves in its folder when it is started.
const QString MarkerName = QStringLiteral("started");

// False if the file cannot be opened, takes fewer bytes than given or refuses the permissions. A
// folder that could not be made shows up as a failed open, so the result of mkpath() is not looked
// at.
bool writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.setPermissions(permissions);
}

} // namespace

class TestSessionBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void machineServiceNotStarted_data();
    void machineServiceNotStarted();
    void callerBusesLeftAlone_data();
    void callerBusesLeftAlone();
    void everyTestOnItsOwnBus();

private:
    QTemporaryDir planted;
};

// A notification daemon as a machine has it installed: its service file in a data folder of
// XDG_DATA_DIRS, where a session bus with the standard service folders finds it. Started, it
// leaves a marker and ends without serving anything.
void TestSessionBus::initTestCase()
{
    QVERIFY(planted.isValid());
    const QString daemon = planted.filePath(QStringLiteral("notification-daemon"));
    const QString marker = planted.filePath(MarkerName);
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The script needs the execute bit, or it could not be started and the marker would be missing
    // for the wrong reason. The single quotes keep a temporary path with spaces in one piece.
    QVERIFY(writeFile(daemon, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexit 1\n",
                      readable | QFileDevice::ExeOwner));
    QVERIFY(writeFile(planted.filePath(QStringLiteral("dbus-1/services/org.freedesktop.Notifications.service")),
                      "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec='" + QFile::encodeName(daemon)
                          + "'\n",
                      readable));
}

void TestSessionBus::machineServiceNotStarted_data()
{
    QTest::addColumn<QString>("wrapper");

    QTest::newRow("session bus") << QStringLiteral("with-session-bus");
    QTest::newRow("keyring") << QStringLiteral("with-keyring");
}

void TestSessionBus::machineServiceNotStarted()
{
    QFETCH(QString, wrapper);
    const QString marker = planted.filePath(MarkerName);
    // The rows share the folder: a marker left under one wrapper would count against the next.
    QFile::remove(marker);

    // A method call to a name without an owner makes the bus look for a service to start. With
    // --print-reply dbus-send waits for the answer, so an error reaches its output and its exit
    // code.
    const QStringList call{QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications.GetServerInformation")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The planted folder stands ahead of the standard ones, so a bus that follows this variable
    // finds the planted service first.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), planted.path() + QStringLiteral(":/usr/local/share:/usr/share"));
    QProcess wrapped;
    wrapped.setProcessEnvironment(env);
    wrapped.setProcessChannelMode(QProcess::MergedChannels);
    wrapped.start(WrappersDir + QLatin1Char('/') + wrapper, call);
    QVERIFY2(wrapped.waitForFinished(120000), "the call under the wrapper did not end");
    const QByteArray output = wrapped.readAll();
    qDebug().noquote() << output;

    // Checked first: a started daemon makes the call fail as well, since it exits without taking
    // the name, so exit code 1 does not tell the two cases apart. The error name at the end shows
    // that the bus knew of no such service, not that one failed to start.
    QVERIFY2(!QFile::exists(marker), "the machine's service was started");
    QCOMPARE(wrapped.exitStatus(), QProcess::NormalExit);
    QCOMPARE(wrapped.exitCode(), 1);
    QVERIFY(output.contains("org.freedesktop.DBus.Error.ServiceUnknown"));
}

void TestSessionBus::callerBusesLeftAlone_data()
{
    machineServiceNotStarted_data();
}

// The desktop's session bus and accessibility bus, as a desktop shell names them.
void TestSessionBus::callerBusesLeftAlone()
{
    QFETCH(QString, wrapper);

    const QString callerBus = QStringLiteral("unix:path=/run/user/1000/bus");
    const QString callerAccessibilityBus = QStringLiteral("unix:path=/run/user/1000/at-spi/bus");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), callerBus);
    env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), callerAccessibilityBus);
    QProcess wrapped;
    wrapped.setProcessEnvironment(env);
    // The shell prints what a wrapped command sees. ${AT_SPI_BUS_ADDRESS-unset} gives the word for
    // an absent variable; one set to nothing would print an empty line and fail the last check.
    wrapped.start(WrappersDir + QLatin1Char('/') + wrapper,
                  {QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf '%s\\n%s\\n' \"$DBUS_SESSION_BUS_ADDRESS\" \"${AT_SPI_BUS_ADDRESS-unset}\"")});
    QVERIFY2(wrapped.waitForFinished(120000), "the wrapper did not end");
    QCOMPARE(wrapped.exitCode(), 0);
    const QStringList seen = QString::fromUtf8(wrapped.readAllStandardOutput()).split(QLatin1Char('\n'));
    qDebug() << seen;

    // Two lines, each with its line end, split into three parts, the last one empty. Anything more
    // on standard output would change the count.
    QCOMPARE(seen.size(), 3);
    QVERIFY(!seen.at(0).isEmpty());
    QVERIFY(seen.at(0) != callerBus);
    QCOMPARE(seen.at(1), QStringLiteral("unset"));
}

// Whatever a test, Qt or the program it starts asks of a session bus stays off the caller's.
void TestSessionBus::everyTestOnItsOwnBus()
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(BUILD_DIR));
    // Lists the tests as JSON without running them, so this test can ask even while CTest is
    // running it.
    ctest.start(QStringLiteral(CTEST_COMMAND), {QStringLiteral("--show-only=json-v1")});
    QVERIFY(ctest.waitForFinished(60000));
    QCOMPARE(ctest.exitCode(), 0);
    QJsonParseError error;
    const QJsonDocument listing = QJsonDocument::fromJson(ctest.readAllStandardOutput(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

    const QJsonArray tests = listing.object().value(QLatin1String("tests")).toArray();
    // With no tests listed, the loop below would find nothing wrong and the test would pass.
    QVERIFY(!tests.isEmpty());
    const QStringList busWrappers{WrappersDir + QStringLiteral("/with-session-bus"),
                                  WrappersDir + QStringLiteral("/with-keyring")};
    QStringList offTheirBus;
    for (const QJsonValue& test : tests) {
        // The first part of a command is the program CTest starts, which has to be a wrapper. A
        // test without a command gives an empty text here and is reported too.
        const QString program = test.toObject().value(QLatin1String("command")).toArray().at(0).toString();
        if (!busWrappers.contains(program))
            offTheirBus << test.toObject().value(QLatin1String("name")).toString() + QStringLiteral(": ") + program;
    }
    QVERIFY2(offTheirBus.isEmpty(), qPrintable(offTheirBus.join(QStringLiteral("; "))));
}

VELMORA_GUILESS_TEST_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
