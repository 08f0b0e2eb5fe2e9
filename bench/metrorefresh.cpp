// One refresh of the metro card's departures for a station between the termini (two pages,
// towards Renens then towards Lausanne-Flon, read after their scripts ran) against the lower
// bound measured in the same run: two bare QWebEnginePage loads of the same two URLs, one after
// the other. Both are served by the campus simulator, which runs as a process of its own, and
// warmed up once first.
#include "benchsetup.h"
#include "simprocess.h"
#include "transitservice.h"

#include "app/process.h"
#include "metro/tsolinternetloader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int Station = 7;  // Mouline, in the middle of the line
constexpr int Rounds = 30;

// Runs the event loop until `finished` fired once; false after a minute without it.
template <typename Sender, typename Signal>
bool waitFor(Sender* sender, Signal signal)
{
    // The loop is the context of both the connection and the timer, so they vanish with it and a
    // late timeout cannot reach a later wait. Callers start the load first and connect here
    // afterwards, so the signal has to come from the event loop and not from inside the call that
    // starts the load.
    QEventLoop loop;
    // Both the signal and the timeout quit the loop; only this flag tells them apart.
    bool done = false;
    QObject::connect(sender, signal, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

qint64 timeRefresh(TsolInternetLoader& loader, bool* ok)
{
    bool result = false;
    // Connected before waitFor makes its own connection. Slots run in the order of connection, so
    // the result is stored by the time the loop is told to quit.
    const QMetaObject::Connection c = QObject::connect(&loader, &TsolInternetLoader::loadFinished,
                                                       [&result](bool value) { result = value; });
    QElapsedTimer timer;
    timer.start();
    // A refresh counts as good only if it finishes in time, reports success and leaves exactly two
    // departures in each direction.
    loader.load();
    *ok = waitFor(&loader, &TsolInternetLoader::loadFinished) && result
            && loader.towardsRenens().size() == 2 && loader.towardsFlon().size() == 2;
    const qint64 elapsed = timer.nsecsElapsed();
    // The loader outlives this call and the lambda refers to a local variable, so the connection
    // must not stay behind.
    QObject::disconnect(c);
    return elapsed;
}

qint64 timeBareLoads(QWebEnginePage& page, const QList<QUrl>& urls, bool* ok)
{
    *ok = true;
    QElapsedTimer timer;
    timer.start();
    // The second load starts once the wait for the first is over. A failure does not end the loop,
    // but it keeps the overall result false.
    for (const QUrl& url : urls) {
        bool loaded = false;
        const QMetaObject::Connection c
                = QObject::connect(&page, &QWebEnginePage::loadFinished, [&loaded](bool value) { loaded = value; });
        page.load(url);
        *ok = waitFor(&page, &QWebEnginePage::loadFinished) && loaded && *ok;
        QObject::disconnect(c);
    }
    return timer.nsecsElapsed();
}

// Sorts its own copy, so the caller's values keep their order. They must not be empty; for an even
// count the upper middle is taken, with 30 rounds the 16th smallest.
qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    BenchSetup::useFolder(folder);
    Startup::prepareProcess();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\njs=false"));

    SimProcess sim;
    if (!sim.start({QStringLiteral("--set"), QStringLiteral("transit.time=10:00")})) {
        QTextStream(stderr) << "the campus simulator did not start\n";
        return 1;
    }
    sim.applyToSettings();

    TsolInternetLoader loader(nullptr);
    loader.setStation(Station);
    QWebEnginePage page(QWebEngineProfile::defaultProfile());
    const QList<QUrl> urls{
        sim.httpUrl(CampusSim::TransitService::departurePath(Station, CampusSim::TransitService::TowardsRenens)),
        sim.httpUrl(CampusSim::TransitService::departurePath(Station, CampusSim::TransitService::TowardsFlon))};

    bool ok = true;
    bool each = false;
    timeRefresh(loader, &each);
    ok = ok && each;
    timeBareLoads(page, urls, &each);
    ok = ok && each;

    // Interleaved rounds, so that both see the same machine.
    std::vector<qint64> refresh;
    std::vector<qint64> bare;
    for (int round = 0; round < Rounds; ++round) {
        refresh.push_back(timeRefresh(loader, &each));
        ok = ok && each;
        bare.push_back(timeBareLoads(page, urls, &each));
        ok = ok && each;
    }

    QTextStream out(stdout);
    if (!ok) {
        out << "a load failed; no ratio\n";
        return 1;
    }
    const qint64 refreshMedian = median(refresh);
    const qint64 bareMedian = median(bare);
    const qint64 refreshBest = *std::min_element(refresh.begin(), refresh.end());
    const qint64 bareBest = *std::min_element(bare.begin(), bare.end());
    out << "station " << TsolInternetLoader::stationName(Station) << ", " << Rounds << " rounds after a warm-up\n";
    out << "refresh (two pages read):       median " << refreshMedian / 1000 << " us, best " << refreshBest / 1000
        << " us\n";
    out << "two bare QWebEnginePage loads:  median " << bareMedian / 1000 << " us, best " << bareBest / 1000 << " us\n";
    const double ratio = double(refreshMedian) / double(bareMedian);
    out << "refresh / bare loads (medians): " << QString::number(ratio, 'f', 2) << "x (goal <= 1.2x) "
        << (ratio <= 1.2 ? "met" : "NOT MET") << '\n';
    out << "refresh / bare loads (best):    " << QString::number(double(refreshBest) / double(bareBest), 'f', 2)
        << "x\n";
    return 0;
}
