// Start-up: the real program, from exec to exit, with an empty timetable and automatic updating
// off, told to quit right after its first paint; against a bare Qt Widgets program that shows a
// QMainWindow with a label at 800 x 480 and quits after its first paint (built beside this
// benchmark, without the web engine). The program is given the same size with Qt's own
// -qwindowgeometry option: left to itself on the offscreen platform it opens at its size hint,
// 200 x 100, which would paint far less than the bare window. Both are whole fresh processes, run
// in turns: what the program's libraries cost to link and initialise is part of what is
// measured, as it is of a user's start.
#include "processrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 21;
// The program builds five cards and reads its style sheets, pictures and translation where the
// bare window shows one label: twice the bare start leaves room for that, not for a start that
// waits on the web engine.
constexpr double TimeBound = 2.0;
constexpr double MemoryBound = 1.3;

const char* verdict(double ratio, double bound)
{
    return ratio <= bound ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    // The program's own settings for its runs: no question at the first start, no updates.
    QTemporaryDir home;
    {
        QSettings settings(home.filePath(QStringLiteral("config/Corvalis prod/Velmora.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
        settings.setValue(QStringLiteral("auto_update"), false);
    }
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    const QMap<QString, QString> velmoraEnv{
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
        {QStringLiteral("VELMORA_DATA_DIR"), home.filePath(QStringLiteral("data")) + QLatin1Char('/')},
        {QStringLiteral("VELMORA_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1")},
    };
    const QMap<QString, QString> bareEnv{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};

    // One of each first, unmeasured: the disk cache holds both programs' libraries from then on.
    const QStringList velmoraArgs{QStringLiteral("-qwindowgeometry"), QStringLiteral("800x480")};
    const ProcessRun::Result check = ProcessRun::run(QStringLiteral(VELMORA_BINARY), velmoraArgs, velmoraEnv);
    const ProcessRun::Result bareCheck = ProcessRun::run(QStringLiteral(BARE_WINDOW), {}, bareEnv);
    if (!check.ok || !bareCheck.ok) {
        std::printf("the program or the bare window did not start and quit by itself\n");
        return 1;
    }
    std::vector<double> velmoraTimes, bareTimes, velmoraPeaks, barePeaks;
    for (int i = 0; i < Runs; ++i) {
        // The two take turns going first, so that neither always follows the other.
        ProcessRun::Result velmora, bare;
        const std::function<void()> runs[] = {
            [&] { velmora = ProcessRun::run(QStringLiteral(VELMORA_BINARY), velmoraArgs, velmoraEnv); },
            [&] { bare = ProcessRun::run(QStringLiteral(BARE_WINDOW), {}, bareEnv); },
        };
        runs[i % 2]();
        runs[(i + 1) % 2]();
        if (!velmora.ok || !bare.ok)
            return 1;
        velmoraTimes.push_back(velmora.seconds);
        bareTimes.push_back(bare.seconds);
        velmoraPeaks.push_back(velmora.peakMiB);
        barePeaks.push_back(bare.peakMiB);
    }
    const double time = ProcessRun::median(velmoraTimes);
    const double bareTime = ProcessRun::median(bareTimes);
    const double peak = ProcessRun::median(velmoraPeaks);
    const double barePeak = ProcessRun::median(barePeaks);
    const double timeRatio = time / bareTime;
    const double memoryRatio = peak / barePeak;
    std::printf("whole start, exec to first paint and exit (medians of %d fresh processes): velmora %.1f ms, "
                "bare window %.1f ms, ratio %.2f (bound <= %.1f) %s\n",
                Runs, time * 1e3, bareTime * 1e3, timeRatio, TimeBound, verdict(timeRatio, TimeBound));
    std::printf("peak resident memory of the same runs: velmora %.1f MiB, bare window %.1f MiB, ratio %.2f "
                "(bound <= %.1f) %s\n",
                peak, barePeak, memoryRatio, MemoryBound, verdict(memoryRatio, MemoryBound));
    return timeRatio <= TimeBound && memoryRatio <= MemoryBound ? 0 : 1;
}
