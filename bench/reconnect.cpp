// From "the network is back" to the metro, balance and menu cards all refreshed against the
// campus simulator, which runs as a process of its own, against the slowest of the three
// refreshed alone: they refresh side by side, so together they should take little more than the
// slowest, where cards refreshing one after another would take about the three added up. Each
// card has a reachability door of its own, driven by the benchmark as a test drives it, and
// watched with no wait for the network to settle and no least time between two refreshes;
// "together" opens the three in one go, as the system's door reaches every card at once.
//   metro: both departure pages read; balance: the logout that follows the balance read asked
//   for; menus: the run over the twelve feeds of today (none kept) ended.
// It also tells how far apart the three cards' first requests reached the simulator.
#include "benchsetup.h"
#include "fakereachability.h"
#include "processrun.h"
#include "simprocess.h"

#include "app/process.h"
#include "campuscard/camiprowidget.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/networkwatcher.h"
#include "restaurants/restaurants.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 21;
// Room for the work the three cards share on this one thread; cards that refresh one after
// another take about three times the slowest.
constexpr double Bound = 2.0;
constexpr int WaitMs = 60000;

enum Card { Metro, Balance, Menus, CardCount };
const char* const Names[CardCount] = {"metro", "balance", "menus"};

// The card whose service a request the simulator reported ("GET /path?query") went to; CardCount
// for any other.
Card cardOf(const QString& line)
{
    const QString target = line.section(QLatin1Char(' '), 1, 1);
    if (target.startsWith(QLatin1String("/htr.php")))
        return Metro;
    if (target.startsWith(QLatin1String("/client/iphone")))
        return Balance;
    if (target.startsWith(QLatin1String("/Restauration/")))
        return Menus;
    return CardCount;
}

// Runs the event loop until `done` holds; false after a minute without it.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = WaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets what a refresh leaves running (the logout page, the page scripts) end between two rounds.
void settle()
{
    waitUntil([] { return false; }, 300);
}

// The campus card's dialog answered with the simulator's first account, once.
bool logIn(CamiproWidget* card, const SimProcess& sim)
{
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        const QList<QLineEdit*> fields = modal ? modal->findChildren<QLineEdit*>() : QList<QLineEdit*>();
        auto* validate = modal ? modal->findChild<QPushButton*>() : nullptr;
        if (fields.size() != 2 || !validate)
            return;
        fields.at(0)->setText(sim.username());
        fields.at(1)->setText(sim.password());
        fields.at(1)->setModified(true);
        if (auto* remember = modal->findChild<QCheckBox*>())
            remember->setChecked(false);
        validate->click();
    });
    answerer.start(20);
    card->onReload();
    return waitUntil([card] { return card->currentState() == CamiproWidget::Normal; });
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir data;
    // Never the user's keyring: a session bus that does not exist, and the password stays here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + data.path().toUtf8() + "/no-bus");
    BenchSetup::useFolder(data);
    Startup::prepareProcess();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\njs=false"));
    QTextStream out(stdout);

    SimProcess sim;
    if (!sim.start({QStringLiteral("--set"), QStringLiteral("transit.time=10:00")})) {
        out << "the campus simulator did not start\n";
        return 1;
    }
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("keyring/timeout_ms"), 1000);

    FakeReachability doors[CardCount] = {FakeReachability(false), FakeReachability(false), FakeReachability(false)};
    NetworkWatcher watchers[CardCount] = {NetworkWatcher(&doors[Metro], nullptr, 0),
                                          NetworkWatcher(&doors[Balance], nullptr, 0),
                                          NetworkWatcher(&doors[Menus], nullptr, 0)};
    RestoDownloader downloader;
    TsolWidget metro(nullptr, true, true, &watchers[Metro]);
    CamiproWidget balance(nullptr, StatusIcon::ErrorDisplayMs, true, &watchers[Balance]);
    RestoButton menus(&downloader, nullptr, true, &watchers[Menus]);
    metro.setReturnInterval(0);
    balance.setReturnInterval(0);
    menus.setReturnInterval(0);
    doors[Balance].setOnline(true);
    if (!logIn(&balance, sim)) {
        out << "the campus card did not log in\n";
        return 1;
    }
    settle();
    doors[Balance].setOnline(false);

    // When the simulator reported each card's first request, and when its refresh ended, in ns of
    // `clock`; 0 while it has not.
    QElapsedTimer clock;
    qint64 asked[CardCount] = {};
    qint64 ended[CardCount] = {};
    bool failed = false;
    QObject::connect(metro.internetLoader(), &TsolInternetLoader::loadFinished, [&](bool ok) {
        ended[Metro] = clock.nsecsElapsed();
        failed = failed || !ok;
    });
    QObject::connect(&sim, &SimProcess::requestReceived, [&](const QString& line) {
        const Card card = cardOf(line);
        if (card != CardCount && asked[card] == 0)
            asked[card] = clock.nsecsElapsed();
        if (line.contains(QLatin1String("?logout")))
            ended[Balance] = clock.nsecsElapsed();
    });
    QObject::connect(&downloader, &RestoDownloader::runFinished, [&] { ended[Menus] = clock.nsecsElapsed(); });

    // Every card given in `which` back in reach at once; the time until the last has refreshed.
    const auto reconnect = [&](std::initializer_list<Card> which) -> double {
        for (int n = 0; n < RESTO_COUNT; ++n) {
            QFile::remove(downloader.restoFilePath(n));
            QSettings().remove(RestoDownloader::updateKey(n));
        }
        std::fill(std::begin(asked), std::end(asked), 0);
        std::fill(std::begin(ended), std::end(ended), 0);
        clock.start();
        for (Card card : which)
            doors[card].setOnline(true);
        const bool done = waitUntil([&] {
            return std::all_of(which.begin(), which.end(), [&](Card card) { return ended[card] != 0; });
        });
        qint64 last = 0;
        for (Card card : which)
            last = std::max(last, ended[card]);
        for (Card card : which)
            doors[card].setOnline(false);
        failed = failed || !done;
        settle();
        return double(last) / 1e6;
    };

    // One of each first, unmeasured: the engine's processes start on the first pages.
    reconnect({Metro, Balance, Menus});
    std::vector<double> alone[CardCount];
    std::vector<double> together;
    std::vector<double> firstAsked[CardCount];
    std::vector<double> apart;
    for (int round = 0; round < Rounds; ++round) {
        alone[Metro].push_back(reconnect({Metro}));
        alone[Balance].push_back(reconnect({Balance}));
        alone[Menus].push_back(reconnect({Menus}));
        together.push_back(reconnect({Metro, Balance, Menus}));
        failed = failed || std::count(std::begin(asked), std::end(asked), 0) > 0;
        for (int card = 0; card < CardCount; ++card)
            firstAsked[card].push_back(double(asked[card]) / 1e6);
        const auto [first, last] = std::minmax_element(std::begin(asked), std::end(asked));
        apart.push_back(double(*last - *first) / 1e6);
    }
    if (failed) {
        out << "a refresh failed or did not end; no ratio\n";
        return 1;
    }
    double slowest = 0;
    for (int card = 0; card < CardCount; ++card) {
        const double time = ProcessRun::median(alone[card]);
        out << Names[card] << " alone: median " << QString::number(time, 'f', 1) << " ms\n";
        slowest = std::max(slowest, time);
    }
    const double all = ProcessRun::median(together);
    const double ratio = all / slowest;
    out << "all three together: median " << QString::number(all, 'f', 1) << " ms (" << Rounds << " rounds)\n";
    out << "  first request of each, as the simulator reported it:";
    for (int card = 0; card < CardCount; ++card)
        out << ' ' << Names[card] << ' ' << QString::number(ProcessRun::median(firstAsked[card]), 'f', 1) << " ms";
    out << "; first to last: median " << QString::number(ProcessRun::median(apart), 'f', 1) << " ms, at most "
        << QString::number(*std::max_element(apart.begin(), apart.end()), 'f', 1) << " ms\n";
    out << "together / slowest alone: " << QString::number(ratio, 'f', 2) << "x (bound <= " << Bound << "x) "
        << (ratio <= Bound ? "met" : "NOT MET") << '\n';
    return ratio <= Bound ? 0 : 1;
}
