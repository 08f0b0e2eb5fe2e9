#include "fakereachability.h"
#include "testsupport.h"

#include "campussim.h"
#include "restaurantservice.h"
#include "transitservice.h"

#include "app/homewidget.h"
#include "app/process.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/systemreachability.h"
#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Set in the child that finds no backend.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";

} // namespace

class TestReachability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void isThisMachine_data();
    void isThisMachine();
    void withoutBackendAllIsInReach();
    void dashboardFollowsTheDoor();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestReachability::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The reachability's debug line is part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.platform.reachability.debug=true"));
    if (!qEnvironmentVariableIsSet(ChildMode))
        QVERIFY(sim.start());
}

void TestReachability::isThisMachine_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    QTest::newRow("the simulator's") << "127.0.0.1:8080" << true;
    QTest::newRow("anywhere in 127/8") << "127.1.2.3" << true;
    QTest::newRow("localhost with a port") << "localhost:631" << true;
    QTest::newRow("LOCALHOST") << "LOCALHOST" << true;
    QTest::newRow("IPv6 loopback") << "::1" << true;
    QTest::newRow("IPv6 loopback with a port") << "[::1]:8080" << true;
    QTest::newRow("a campus host") << "transit.example.com" << false;
    QTest::newRow("a campus host with a port") << "menus.example.edu:8080" << false;
    QTest::newRow("an address of the network") << "192.0.2.1:80" << false;
    QTest::newRow("a name that starts like localhost") << "localhost.example.com" << false;
    QTest::newRow("unset") << "" << false;
}

void TestReachability::isThisMachine()
{
    QFETCH(QString, host);
    QFETCH(bool, local);
    QCOMPARE(Reachability::isThisMachine(host), local);
    // Whatever the system says, a host of this machine is in reach.
    if (local)
        QVERIFY(SystemReachability().reaches(host));
}

// In a process of its own, where no backend can be found: every host is taken as in reach.
void TestReachability::withoutBackendAllIsInReach()
{
    if (qEnvironmentVariableIsSet(ChildMode)) {
        QTemporaryDir noPlugins;
        QCoreApplication::setLibraryPaths({noPlugins.path()});
        QTest::ignoreMessage(QtDebugMsg, "No network reachability backend; the network is taken as there.");
        SystemReachability door;
        QVERIFY(!door.hasBackend());
        QVERIFY(door.reaches(QStringLiteral("transit.example.com")));
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutBackendAllIsInReach")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(output.contains("PASS   : TestReachability::withoutBackendAllIsInReach()"));
}

// The dashboard gives its door to the cards: out of reach nothing is loaded, and once back the
// metro and the menus refresh together.
void TestReachability::dashboardFollowsTheDoor()
{
    QSettings().clear();
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("auto_update"), true);
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 5000);
    sim.setOption(QStringLiteral("transit"), QStringLiteral("time"), QStringLiteral("10:00"));
    FakeReachability network(false);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader downloader;
    HomeWidget home(&schedule, &downloader, nullptr, &network);
    home.resize(800, 424);
    home.show();
    auto* tsol = home.findChild<TsolWidget*>();
    QVERIFY(tsol);
    QVERIFY(!requests.wait(1000));
    QCOMPARE(downloader.state(), int(RestoDownloader::NeverStarted));

    QSignalSpy departures(tsol->internetLoader(), &TsolInternetLoader::loadFinished);
    network.setOnline(true);
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    QVERIFY(departures.wait(20000));
    QCOMPARE(departures.at(0).at(0).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    const QStringList log = sim.requestLog();
    using CampusSim::TransitService;
    for (const QString& path : {TransitService::departurePath(CAMPUS_STATION, TransitService::TowardsRenens),
                                TransitService::departurePath(CAMPUS_STATION, TransitService::TowardsFlon),
                                CampusSim::RestaurantService::feedPath(QLatin1String(RESTO_FEED_NAMES[0])),
                                CampusSim::RestaurantService::feedPath(QLatin1String(RESTO_FEED_NAMES[RESTO_COUNT - 1]))})
        QVERIFY2(log.contains(QStringLiteral("GET ") + path), qPrintable(log.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestReachability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_reachability.moc"
