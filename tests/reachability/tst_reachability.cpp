#include "fakereachability.h"
#include "testsupport.h"

#include "campuscardservice.h"
#include "campussim.h"
#include "restaurantservice.h"
#include "transitservice.h"

#include "app/homewidget.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/networkwatcher.h"
#include "platform/systemreachability.h"
#include "restaurants/restaurants.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

// Set in the child that finds no backend.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";

const QString Host = QStringLiteral("transit.example.com");

// Toggles the network every 100 ms, `returns` times off and on again; it ends in reach. False
// when the toggles did not all come within a minute.
bool flap(FakeReachability* network, int returns)
{
    int toggles = 0;
    QTimer flapper;
    QObject::connect(&flapper, &QTimer::timeout, [&] {
        ++toggles;
        network->setOnline(toggles % 2 == 0);
        if (toggles == 2 * returns)
            flapper.stop();
    });
    flapper.start(100);
    return QTest::qWaitFor([&] { return toggles == 2 * returns; }, 60000);
}

// How many of the returns told are those of `host`.
int returnsOf(const QSignalSpy& returns, const QString& host)
{
    return int(std::count_if(returns.cbegin(), returns.cend(),
                             [&host](const QList<QVariant>& told) { return told.at(0).toString() == host; }));
}

} // namespace

class TestReachability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void isThisMachine_data();
    void isThisMachine();
    void withoutBackendAllIsInReach();
    void watcherSettlesReturns();
    void dashboardFollowsTheDoor();
    void flappingNetwork_data();
    void flappingNetwork();

private:
    // Declared before the simulator, so the directory is removed only after the server has been
    // destroyed.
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
    // Matching on the prefix alone would wrongly accept this row.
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
    // Parent and child enter the same function. Without this branch each child would start
    // another.
    if (qEnvironmentVariableIsSet(ChildMode)) {
        QTemporaryDir noPlugins;
        // Replaces the plugin search paths of the whole process with an empty directory, hence the
        // separate process. It must precede the construction of the door.
        QCoreApplication::setLibraryPaths({noPlugins.path()});
        // Registered before the door exists, since the message must match exactly and the test
        // fails if it never comes.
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
    // Printed before the comparisons, because a failing QCOMPARE returns at once and the child's
    // output would be lost.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // Exit code 0 is not proof enough: a skipped test also gives it, so the PASS line is required.
    QVERIFY(output.contains("PASS   : TestReachability::withoutBackendAllIsInReach()"));
}

// Going out of reach is told at once, a return only once the host has stayed in reach for the
// settle time: a flap shorter than that is no return. Hosts that nobody asked about are not
// watched.
void TestReachability::watcherSettlesReturns()
{
    FakeReachability network(true);
    NetworkWatcher watcher(&network, nullptr, 200);
    QSignalSpy offline(&watcher, &NetworkWatcher::wentOffline);
    QSignalSpy back(&watcher, &NetworkWatcher::cameBack);
    network.setOnline(false);
    network.setOnline(true);
    QVERIFY(!back.wait(400));
    QCOMPARE(offline.count(), 0);

    QVERIFY(watcher.reaches(Host));
    network.setOnline(false);
    QCOMPARE(offline.count(), 1);
    QCOMPARE(offline.at(0).at(0).toString(), Host);
    QVERIFY(!watcher.reaches(Host));
    network.setOnline(true);
    network.setOnline(false);
    QVERIFY(!back.wait(400));
    QCOMPARE(offline.count(), 1);

    network.setOnline(true);
    QCOMPARE(back.count(), 0);
    QVERIFY(back.wait(5000));
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.at(0).at(0).toString(), Host);
    QVERIFY(!back.wait(400));

    watcher.setSettleMs(0);
    network.setOnline(false);
    network.setOnline(true);
    QCOMPARE(offline.count(), 2);
    QCOMPARE(back.count(), 2);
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
    NetworkWatcher watcher(&network, nullptr, 0);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader downloader;
    HomeWidget home(&schedule, &downloader, nullptr, &watcher);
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

void TestReachability::flappingNetwork_data()
{
    QTest::addColumn<int>("settleMs");
    QTest::addColumn<int>("intervalMs");  // each card's least time between two refreshes
    QTest::addColumn<int>("returnsTold");  // of each service's host while the network flaps
    // However much a busy event loop stretches the flaps' moments in reach, they stay well
    // under the wait.
    QTest::newRow("returns told once the network settles") << 2000 << 1000 << 0;
    QTest::newRow("returns told at once, refreshes spaced") << 0 << 10 * 60 * 1000 << 15;
}

// A network that comes and goes every 100 ms brings no refresh while it flaps: either its
// returns are not told until it has stayed, or the cards have refreshed too recently. Once it
// has stayed, each card refreshes once that it is due.
void TestReachability::flappingNetwork()
{
    QFETCH(int, settleMs);
    QFETCH(int, intervalMs);
    QFETCH(int, returnsTold);
    QSettings().clear();
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("auto_update"), true);
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 5000);
    QSettings().setValue(QStringLiteral("keyring/timeout_ms"), 1000);
    sim.setOption(QStringLiteral("transit"), QStringLiteral("time"), QStringLiteral("10:00"));
    // Every feed fails, so that every run of the menus card asks for all of them again.
    sim.setFault(QStringLiteral("restaurants"), CampusSim::Fault::Http500);
    auto* campus = static_cast<CampusSim::CampusCardService*>(sim.service(QStringLiteral("campuscard")));
    QVERIFY(campus);
    campus->clearRecords();
    FakeReachability network(true);
    NetworkWatcher watcher(&network, nullptr, settleMs);
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader downloader;
    HomeWidget home(&schedule, &downloader, nullptr, &watcher);
    home.resize(800, 424);
    home.show();
    auto* tsol = home.findChild<TsolWidget*>();
    auto* camipro = home.findChild<CamiproWidget*>();
    auto* resto = home.findChild<RestoButton*>();
    QVERIFY(tsol && camipro && resto);
    tsol->setReturnInterval(intervalMs);
    camipro->setReturnInterval(intervalMs);
    resto->setReturnInterval(intervalMs);

    // At start the metro and the menus refresh; the campus card logs in once asked, and knows
    // the password for the rest of the run.
    QSignalSpy departures(tsol->internetLoader(), &TsolInternetLoader::loadFinished);
    QVERIFY(departures.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    const auto account = CampusSim::CampusCardService::firstAccount();
    TestSupport::DialogAnswerer dialogs;
    dialogs.dialog<GasparDialog>([&account](GasparDialog* dialog) {
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        fields.at(0)->setText(account.username);
        fields.at(1)->setText(account.password);
        dialog->findChild<QCheckBox*>()->setChecked(false);
        dialog->findChild<QPushButton*>()->click();
    });
    camipro->onReload();
    QTRY_COMPARE_WITH_TIMEOUT(campus->logouts(), 1, 30000);
    QCOMPARE(dialogs.problems(), QString());
    QTRY_COMPARE(camipro->currentState(), int(CamiproWidget::Normal));

    sim.clearRequestLog();
    QSignalSpy returns(&watcher, &NetworkWatcher::cameBack);
    QVERIFY(flap(&network, 15));
    const QStringList duringFlaps = sim.requestLog();
    QVERIFY2(duringFlaps.isEmpty(), qPrintable(duringFlaps.join(QLatin1Char('\n'))));
    const QString metroHost = sim.httpHost();
    const QString campusHost = sim.httpsHost();
    QCOMPARE(returnsOf(returns, metroHost), returnsTold);
    QCOMPARE(returnsOf(returns, campusHost), returnsTold);
    if (settleMs == 0)
        return;

    // Once the network has stayed: one return, and each card refreshes once.
    QTRY_COMPARE_WITH_TIMEOUT(returns.count(), 2, settleMs + 5000);
    QTRY_COMPARE_WITH_TIMEOUT(departures.count(), 2, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(campus->logouts(), 2, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    const QStringList log = sim.requestLog();
    QCOMPARE(log.filter(QStringLiteral("/htr.php")).size(), 2);
    QCOMPARE(campus->logins().size(), 2);
    QCOMPARE(log.filter(QStringLiteral("rss_display.php")).size(), RESTO_COUNT);
    QCOMPARE(returnsOf(returns, metroHost), 1);
    QCOMPARE(returnsOf(returns, campusHost), 1);
}

VELMORA_TEST_MAIN(TestReachability)
#include "tst_reachability.moc"
