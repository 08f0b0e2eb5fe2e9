#include "notificationserver.h"
#include "testsupport.h"

#include "platform/desktopnotifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(NotificationServer::Answer)

namespace {

const QString AppId = QStringLiteral("prod.corvalis.Velmora");
const QByteArray ChildMode = "VELMORA_TEST_CHILD";
const QChar Ellipsis(0x2026);

// The keys a spy on shown() or failed() caught, in order.
QStringList keys(const QSignalSpy& spy)
{
    QStringList caught;
    for (const QList<QVariant>& arguments : spy)
        caught << arguments.first().toString();
    return caught;
}

QList<uint> sorted(QList<uint> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// An environment variable set for the pin's lifetime, and put back as it was afterwards.
class EnvironmentPin
{
public:
    EnvironmentPin(const char* name, const QByteArray& value)
        : name(name)
        , wasSet(qEnvironmentVariableIsSet(name))
        , previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentPin()
    {
        if (wasSet)
            qputenv(name, previous);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool wasSet;
    QByteArray previous;
};

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void notificationCalls_data();
    void notificationCalls();
    void noServiceOneDebugLine();
    void pressedNotificationNamesItsKey();
    void failuresReportEachAndLoseNone_data();
    void failuresReportEachAndLoseNone();
    void newServiceIsAskedAgain();
    void textsFitToShow_data();
    void textsFitToShow();
    void icon_data();
    void icon();
    void withdrawAllClosesTheShownOnes();
    void quitWithdraws_data();
    void quitWithdraws();

private:
    QTemporaryDir dataDir;
    // An XDG data folder with no icon in it: the machine's installed icons stay out of the tests.
    QTemporaryDir noIcons;
    std::unique_ptr<NotificationServer> server;
};

void TestNotifications::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The notifications' debug line is part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.platform.notifications.debug=true"));
    // The notifications go to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    QGuiApplication::setDesktopFileName(AppId);
    QVERIFY(noIcons.isValid());
    qputenv("XDG_DATA_DIRS", QFile::encodeName(noIcons.path()));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestNotifications::init()
{
    // A child process only sends: the service is its parent's.
    if (!qEnvironmentVariableIsEmpty(ChildMode))
        return;
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
}

void TestNotifications::cleanup()
{
    server.reset();
}

void TestNotifications::notificationCalls_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");

    QTest::newRow("a service of plain text") << QStringList{"actions"} << "Analyse & <b>co</b>";
    QTest::newRow("a service that reads markup") << QStringList{"actions", "body", "body-markup"}
                                                 << "Analyse &amp; &lt;b&gt;co&lt;/b&gt;";
}

void TestNotifications::notificationCalls()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);

    server.reset();
    server = std::make_unique<NotificationServer>(capabilities);
    QVERIFY(server->isRegistered());
    DesktopNotifications door;
    QSignalSpy shown(&door, &DesktopNotifications::shown);
    door.notify("one", "<i>First</i>", "Analyse & <b>co</b>");
    door.notify("two", "Second", "");
    door.notify("one", "First, again", "changed");
    QTRY_COMPARE(server->calls().size(), 3);
    QTRY_COMPARE(keys(shown), QStringList({"one", "two", "one"}));

    const NotificationServer::Call& first = server->calls().at(0);
    QCOMPARE(first.appName, QStringLiteral("Velmora"));
    QCOMPARE(first.summary, QStringLiteral("<i>First</i>"));
    QCOMPARE(first.body, body);
    QCOMPARE(first.actions, QStringList({"default", "Open Velmora"}));
    QCOMPARE(first.hints.value("desktop-entry").toString(), AppId);
    QCOMPARE(first.expireTimeout, -1);
    QCOMPARE(first.replacesId, 0u);
    // Another key is another notification; the same key replaces its own.
    QCOMPARE(server->calls().at(1).replacesId, 0u);
    QVERIFY(server->calls().at(1).id != first.id);
    QCOMPARE(server->calls().at(2).summary, QStringLiteral("First, again"));
    QCOMPARE(server->calls().at(2).replacesId, first.id);
}

void TestNotifications::noServiceOneDebugLine()
{
    server.reset();
    const TestSupport::DebugLines debug;
    DesktopNotifications door;
    QSignalSpy failed(&door, &DesktopNotifications::failed);
    door.notify("one", "First", "");
    door.notify("two", "Second", "");
    QTRY_COMPARE(keys(failed), QStringList({"one", "two"}));
    QCOMPARE(debug.lines().filter("notification").size(), 1);
    QVERIFY2(debug.lines().filter("notification").first().startsWith(
                 "no notification service on the session bus: org.freedesktop.DBus.Error.ServiceUnknown"),
             qPrintable(debug.lines().join('\n')));

    // A service that comes later gets what is sent from then on, and nothing of before.
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
    QSignalSpy shown(&door, &DesktopNotifications::shown);
    door.notify("three", "Third", "");
    QTRY_COMPARE(server->summaries(), QStringList{"Third"});
    QCOMPARE(server->calls().first().replacesId, 0u);
    QTRY_COMPARE(keys(shown), QStringList{"three"});

    // Once it has answered, the next outage is told again, once.
    server.reset();
    door.notify("four", "Fourth", "");
    door.notify("five", "Fifth", "");
    QTRY_COMPARE(keys(failed), QStringList({"one", "two", "four", "five"}));
    QCOMPARE(debug.lines().filter("notification").size(), 2);
}

void TestNotifications::pressedNotificationNamesItsKey()
{
    DesktopNotifications door;
    QSignalSpy activated(&door, &DesktopNotifications::activated);
    door.notify("one", "First", "");
    door.notify("two", "Second", "");
    QTRY_COMPARE(server->calls().size(), 2);
    // Another action, or a notification of another program, is not this program's press.
    server->invoke(server->calls().at(1).id, "other");
    server->invoke(4711);
    server->invoke(server->calls().at(1).id);
    QVERIFY(activated.wait(10000));
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("two"));
}

void TestNotifications::failuresReportEachAndLoseNone_data()
{
    QTest::addColumn<QString>("method");  // empty: no service on the bus
    QTest::addColumn<NotificationServer::Answer>("answer");

    QTest::newRow("an error for Notify") << "Notify" << NotificationServer::Answer::WithError;
    QTest::newRow("an error for the capabilities") << "GetCapabilities" << NotificationServer::Answer::WithError;
    QTest::newRow("no answer to Notify in time") << "Notify" << NotificationServer::Answer::Never;
    QTest::newRow("no answer to the capabilities in time") << "GetCapabilities"
                                                           << NotificationServer::Answer::Never;
    QTest::newRow("no service on the bus") << "" << NotificationServer::Answer::Normally;
}

// Each notification sent to a failing service comes back as failed, in order, and the first
// one sent once the service answers again is shown.
void TestNotifications::failuresReportEachAndLoseNone()
{
    QFETCH(QString, method);
    QFETCH(NotificationServer::Answer, answer);

    if (method.isEmpty())
        QVERIFY(server->setRegistered(false));
    else
        server->setAnswer(method, answer);
    DesktopNotifications door;
    door.setCallTimeout(300);
    QSignalSpy shown(&door, &DesktopNotifications::shown);
    QSignalSpy failed(&door, &DesktopNotifications::failed);
    door.notify("one", "First", "");
    door.notify("two", "Second", "");
    door.notify("three", "Third", "");
    QTRY_COMPARE(keys(failed), QStringList({"one", "two", "three"}));
    QCOMPARE(shown.size(), 0);

    if (method.isEmpty())
        QVERIFY(server->setRegistered(true));
    else
        server->setAnswer(method, NotificationServer::Answer::Normally);
    door.notify("four", "Fourth", "");
    QTRY_COMPARE(keys(shown), QStringList{"four"});
    QCOMPARE(server->summaries(), QStringList{"Fourth"});
    QCOMPARE(failed.size(), 3);
}

void TestNotifications::newServiceIsAskedAgain()
{
    server.reset();
    DesktopNotifications door;
    QSignalSpy appeared(&door, &DesktopNotifications::serviceAppeared);
    QSignalSpy shown(&door, &DesktopNotifications::shown);
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
    QVERIFY(appeared.wait(10000));
    door.notify("one", "First", "Analyse & co");
    QTRY_COMPARE(keys(shown), QStringList{"one"});
    QCOMPARE(server->calls().first().body, QStringLiteral("Analyse & co"));

    // Another service takes the name: it reads markup, and knows nothing of the first one's ids.
    server.reset();
    server = std::make_unique<NotificationServer>(QStringList{"actions", "body-markup"});
    QVERIFY(server->isRegistered());
    QVERIFY(appeared.wait(10000));
    QCOMPARE(appeared.size(), 2);
    door.notify("one", "First, again", "Analyse & co");
    QTRY_COMPARE(keys(shown), QStringList({"one", "one"}));
    QCOMPARE(server->capabilityQueries(), 1);
    QCOMPARE(server->calls().first().body, QStringLiteral("Analyse &amp; co"));
    QCOMPARE(server->calls().first().replacesId, 0u);
}

void TestNotifications::textsFitToShow_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shownSummary");
    QTest::addColumn<QString>("shownBody");

    const QStringList plain{"actions"};
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");

    QTest::newRow("control characters")
        << plain << QString::fromUtf8("Analyse\tII\r\n\x01 at\x7f\xc2\x85\xc2\x9b 10:15")
        << QStringLiteral("in\x1b[31m CO") + QChar(0) + " 1" << "Analyse II    at    10:15" << "in [31m CO  1";
    QTest::newRow("line breaks stay in the body") << plain << "one\ntwo" << "First line\nSecond\r\nthird\tfourth\v\f"
                                                  << "one two" << "First line\nSecond \nthird fourth  ";
    QTest::newRow("a name of 100,000 characters") << plain << x.repeated(100000) + " at 10:15 in CO 1"
                                                  << y.repeated(100000) << x.repeated(199) + Ellipsis
                                                  << y.repeated(999) + Ellipsis;
    QTest::newRow("at the limits") << plain << x.repeated(200) << y.repeated(1000) << x.repeated(200)
                                   << y.repeated(1000);
    QTest::newRow("one past the limits") << plain << x.repeated(201) << y.repeated(1001) << x.repeated(199) + Ellipsis
                                         << y.repeated(999) + Ellipsis;
    QTest::newRow("a surrogate pair at the cut")
        << plain << x.repeated(198) + pair + "zz" << y.repeated(998) + pair + "zz" << x.repeated(198) + Ellipsis
        << y.repeated(998) + Ellipsis;
    QTest::newRow("a surrogate pair before the cut")
        << plain << x.repeated(197) + pair + "zz" << y.repeated(997) + pair + "zz" << x.repeated(197) + pair + Ellipsis
        << y.repeated(997) + pair + Ellipsis;
    // Cut first, escaped after: the cut never falls inside an entity.
    QTest::newRow("a cut body for a service of markup")
        << QStringList{"actions", "body-markup"} << "<b>" << y.repeated(998) + "&&&" << "<b>"
        << y.repeated(998) + "&amp;" + Ellipsis;
}

void TestNotifications::textsFitToShow()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, shownSummary);
    QFETCH(QString, shownBody);

    server.reset();
    server = std::make_unique<NotificationServer>(capabilities);
    QVERIFY(server->isRegistered());
    DesktopNotifications door;
    door.notify("one", summary, body);
    QTRY_COMPARE(server->calls().size(), 1);
    QCOMPARE(server->calls().first().summary, shownSummary);
    QCOMPARE(server->calls().first().body, shownBody);
}

void TestNotifications::icon_data()
{
    QTest::addColumn<QString>("installed");  // a file under the XDG data folder, or none
    QTest::addColumn<QString>("appIcon");

    QTest::newRow("installed as a picture") << "icons/hicolor/48x48/apps/prod.corvalis.Velmora.png" << AppId;
    QTest::newRow("installed as a drawing") << "icons/hicolor/scalable/apps/prod.corvalis.Velmora.svg" << AppId;
    QTest::newRow("another program's icon only") << "icons/hicolor/48x48/apps/prod.corvalis.Other.png" << "";
    QTest::newRow("from a build tree") << "" << "";
}

// An installed icon goes by its name; without one, the notification points at a file of the
// program's icon.
void TestNotifications::icon()
{
    QFETCH(QString, installed);
    QFETCH(QString, appIcon);

    QTemporaryDir share;
    if (!installed.isEmpty()) {
        QVERIFY(QDir(share.path()).mkpath(QFileInfo(installed).path()));
        QFile icon(share.filePath(installed));
        QVERIFY(icon.open(QIODevice::WriteOnly));
        QVERIFY(icon.write(QByteArray("not looked into")) > 0);
    }
    std::unique_ptr<DesktopNotifications> door;
    {
        const EnvironmentPin dataDirs("XDG_DATA_DIRS", QFile::encodeName(share.path()));
        door = std::make_unique<DesktopNotifications>();
    }
    door->notify("one", "First", "");
    QTRY_COMPARE(server->calls().size(), 1);

    const NotificationServer::Call& call = server->calls().first();
    QCOMPARE(call.appIcon, appIcon);
    QCOMPARE(call.hints.value("desktop-entry").toString(), AppId);
    if (!appIcon.isEmpty()) {
        QVERIFY(!call.hints.contains("image-path"));
        return;
    }
    const QString path = call.hints.value("image-path").toString();
    QVERIFY2(QFileInfo(path).isAbsolute(), qPrintable(path));
    const QImage picture(path);
    QVERIFY2(!picture.isNull(), qPrintable(path));
    QCOMPARE(picture.size(), QSize(128, 128));
}

void TestNotifications::withdrawAllClosesTheShownOnes()
{
    DesktopNotifications door;
    QSignalSpy shown(&door, &DesktopNotifications::shown);
    door.notify("one", "First", "");
    door.notify("two", "Second", "");
    door.notify("one", "First, again", "");
    QTRY_COMPARE(shown.size(), 3);
    const uint one = server->calls().at(0).id;
    const uint two = server->calls().at(1).id;

    // The user closes the second: it is no longer ours to close, nor to replace. The service's
    // answer to the next one comes after what it said before, so the closing has arrived then.
    server->dismiss(two);
    door.notify("other", "Other", "");
    QTRY_COMPARE(shown.size(), 4);
    const uint other = server->calls().at(3).id;
    door.notify("two", "Second, again", "");
    QTRY_COMPARE(shown.size(), 5);
    QCOMPARE(server->calls().at(4).replacesId, 0u);
    const uint twoAgain = server->calls().at(4).id;

    // The calls reach the service in the order sent: the closings have arrived once the next
    // notification has.
    door.withdrawAll();
    door.notify("three", "Third", "");
    QTRY_COMPARE(shown.size(), 6);
    QCOMPARE(sorted(server->closed()), sorted({one, other, twoAgain}));
    // What was withdrawn is not closed twice.
    door.withdrawAll();
    door.notify("four", "Fourth", "");
    QTRY_COMPARE(shown.size(), 7);
    QCOMPARE(server->closed().mid(3), QList<uint>{server->calls().at(5).id});
}

void TestNotifications::quitWithdraws_data()
{
    QTest::addColumn<NotificationServer::Answer>("closing");

    QTest::newRow("a service that answers") << NotificationServer::Answer::Normally;
    QTest::newRow("a service stuck on closing") << NotificationServer::Answer::Never;
}

// A program that quits takes its notifications away, and quits even when the service does not
// answer: a process of its own shows two and quits.
void TestNotifications::quitWithdraws()
{
    QFETCH(NotificationServer::Answer, closing);

    if (qEnvironmentVariable(ChildMode) == QLatin1String("quit")) {
        DesktopNotifications door;
        QSignalSpy shown(&door, &DesktopNotifications::shown);
        connect(&door, &DesktopNotifications::shown, [&shown] {
            if (shown.size() == 2)
                QCoreApplication::quit();
        });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        door.notify("one", "First", "");
        door.notify("two", "Second", "");
        QCOMPARE(QCoreApplication::exec(), 0);
        return;
    }
    server->setAnswer("CloseNotification", closing);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), "quit");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&child, &QProcess::finished);
    child.start(QCoreApplication::applicationFilePath(), {"quitWithdraws:" + QString(QTest::currentDataTag())});
    // The service answers meanwhile: the wait runs this process's event loop. The bound is far
    // above the quit's own and below D-Bus's default call timeout, which a quit must not wait for.
    const bool ended = finished.wait(20000);
    const QByteArray output = child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, output.constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY(output.contains("PASS   : TestNotifications::quitWithdraws(" + QByteArray(QTest::currentDataTag()) + ")"));
    QCOMPARE(server->calls().size(), 2);
    QTRY_COMPARE(sorted(server->closed()), sorted({server->calls().at(0).id, server->calls().at(1).id}));
}

VELMORA_GUILESS_TEST_MAIN(TestNotifications)

#include "tst_notifications.moc"
