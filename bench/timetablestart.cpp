// A start with a timetable of 10,000 events, all of them over (so that every look for the
// current and the next event goes through the whole timetable), against the same start with
// none: the real program as a whole process, from exec to its first paint and exit, with
// automatic updating off. Both show the same home screen, with no current and no next event;
// the large start reads the file and looks through it on top of that. Timed as the time the
// process took and as the processor time it used, medians of fresh processes in turns.
//
// The runs have no $TZ, as on a desktop whose zone comes from /etc/localtime: there the C
// library looks at that file again for every conversion of a local time it is asked for, which
// is what a look through the timetable must not do once per event. The least a start with the
// file can take is printed beside: the start with none plus one bare streaming pass over the file.
#include "benchsetup.h"
#include "processrun.h"
#include "sampleevents.h"

#include "schedule/schedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 21;
constexpr int Events = 10000;
constexpr double Bound = 1.5;

// Every token of the file, nothing kept: the least that reading it at a start costs, in ms.
double bareRead(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QXmlStreamReader reader(&file);
    qint64 attributes = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            attributes += reader.attributes().size();
    }
    return attributes > 0 ? clock.nsecsElapsed() / 1e6 : 0;
}

bool report(const char* what, const std::vector<double>& large, const std::vector<double>& none, double read)
{
    const double l = ProcessRun::median(large);
    const double n = ProcessRun::median(none);
    const double ratio = l / n;
    std::printf("  %s: %d events %.1f ms, none %.1f ms, ratio %.2f (bound <= %.1f) %s; none and a bare read of the "
                "file %.2f\n",
                what, Events, l, n, ratio, Bound, ratio <= Bound ? "met" : "NOT MET", (n + read) / n);
    return ratio <= Bound;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchSetup::ProgramHome home;
    home.setValue(QStringLiteral("auto_update"), false);
    const QString emptyData = home.dataFolder(QStringLiteral("empty"));
    const QString largeData = home.dataFolder(QStringLiteral("large"));
    // Hourly, the last one over an hour before the first start.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-3600 * qint64(Events + 2));
    Schedule large(makeSampleEvents(Events, first), nullptr);
    const QString file = largeData + QStringLiteral("schedule.xml");
    large.setFileName(file);
    if (!home.isValid() || !large.save()) {
        std::printf("could not prepare the starts\n");
        return 1;
    }

    const QStringList args = BenchSetup::windowArguments();
    QMap<QString, QString> emptyEnv = BenchSetup::quitAfterFirstPaint(home, emptyData);
    QMap<QString, QString> largeEnv = BenchSetup::quitAfterFirstPaint(home, largeData);
    emptyEnv.insert(QStringLiteral("TZ"), QString());
    largeEnv.insert(QStringLiteral("TZ"), QString());
    const auto start = [&](const QMap<QString, QString>& env) {
        return ProcessRun::run(QStringLiteral(VELMORA_BINARY), args, env);
    };

    // One of each first, unmeasured: the disk cache holds the program's libraries from then on.
    if (!start(emptyEnv).ok || !start(largeEnv).ok) {
        std::printf("the program did not start and quit by itself\n");
        return 1;
    }
    std::vector<double> largeTimes, emptyTimes, largeCpu, emptyCpu, reads;
    for (int i = 0; i < Runs; ++i) {
        ProcessRun::Result withLarge, empty;
        const std::function<void()> runs[] = {
            [&] { withLarge = start(largeEnv); },
            [&] { empty = start(emptyEnv); },
        };
        // The two take turns going first.
        runs[i % 2]();
        runs[(i + 1) % 2]();
        reads.push_back(bareRead(file));
        if (!withLarge.ok || !empty.ok || reads.back() <= 0) {
            std::printf("a start or the bare read failed\n");
            return 1;
        }
        largeTimes.push_back(withLarge.seconds * 1e3);
        emptyTimes.push_back(empty.seconds * 1e3);
        largeCpu.push_back(withLarge.cpuSeconds * 1e3);
        emptyCpu.push_back(empty.cpuSeconds * 1e3);
    }
    const double read = ProcessRun::median(reads);
    std::printf("start to first paint with a timetable whose events are all over, medians of %d fresh processes "
                "(a bare streaming pass over the file: %.1f ms):\n",
                Runs, read);
    const bool time = report("time", largeTimes, emptyTimes, read);
    const bool cpu = report("processor time", largeCpu, emptyCpu, read);
    return time && cpu ? 0 : 1;
}
