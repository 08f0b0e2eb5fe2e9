// Start-up: the real program, from exec to exit, with an empty timetable and automatic updating
// off, told to quit right after its first paint; against a bare Qt Widgets program that shows a
// QMainWindow with a label at 800 x 480 and quits after its first paint (built beside this
// benchmark, without the web engine). The program is given the same size with Qt's own
// -qwindowgeometry option: left to itself on the offscreen platform it opens at its size hint,
// 200 x 100, which would paint far less than the bare window. Both are whole fresh processes, run
// in turns: what the program's libraries cost to link and initialise is part of what is
// measured, as it is of a user's start.
//
// First on the offscreen platform, then as users run it, on an X server (an Xvfb that
// tests/with-xvfb starts for a second run of this benchmark, with --on-display): there a window
// system, its GL libraries and whatever the program asks of them take part. On the X server the
// processor time of the same starts is measured, and the memory of both programs left idle for a
// few seconds after their start, as /proc tells it.
#include "benchsetup.h"
#include "processrun.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 21;
constexpr int IdleRuns = 5;
constexpr int IdleMs = 4000;
// The program builds five cards and reads its style sheets, pictures and translation where the
// bare window shows one label: twice the bare start leaves room for that, not for a start that
// waits on the web engine.
constexpr double TimeBound = 2.0;
constexpr double MemoryBound = 1.3;
// On the X server: the same room for the start's work, and for the memory it keeps, not for a
// start that loads the GL driver or the web engine.
constexpr double CpuBound = 2.0;
constexpr double PssBound = 1.5;
constexpr double PrivateDirtyBound = 3.0;

const char* verdict(double ratio, double bound)
{
    return ratio <= bound ? "met" : "NOT MET";
}

// The two programs in turns, `runs` times each; neither always follows the other.
void inTurns(int runs, const std::function<bool()>& velmora, const std::function<bool()>& bare, bool* ok)
{
    for (int i = 0; i < runs && *ok; ++i) {
        const std::function<bool()> order[] = {velmora, bare};
        *ok = order[i % 2]() && order[(i + 1) % 2]();
    }
}

// What the whole starts of one program took, one entry a start.
struct Starts
{
    std::vector<double> seconds;
    std::vector<double> cpuMs;
    std::vector<double> peakMiB;

    bool add(const ProcessRun::Result& result)
    {
        seconds.push_back(result.seconds);
        cpuMs.push_back(result.cpuSeconds * 1e3);
        peakMiB.push_back(result.peakMiB);
        return result.ok;
    }
};

// `Runs` starts of each program on the Qt platform `platform`, each told to quit after its first
// paint; false when one did not start and quit by itself.
bool measureStarts(const BenchSetup::ProgramHome& home, const QString& platform, Starts* velmora, Starts* bare)
{
    const QMap<QString, QString> velmoraEnv = BenchSetup::quitAfterFirstPaint(home, home.dataFolder(), platform);
    const QMap<QString, QString> bareEnv{{QStringLiteral("QT_QPA_PLATFORM"), platform}};
    const QStringList velmoraArgs = BenchSetup::windowArguments();
    const auto startVelmora = [&] { return ProcessRun::run(QStringLiteral(VELMORA_BINARY), velmoraArgs, velmoraEnv); };
    const auto startBare = [&] { return ProcessRun::run(QStringLiteral(BARE_WINDOW), {}, bareEnv); };

    // One of each first, unmeasured: the disk cache holds both programs' libraries from then on.
    bool ok = startVelmora().ok && startBare().ok;
    inTurns(
        Runs, [&] { return velmora->add(startVelmora()); }, [&] { return bare->add(startBare()); }, &ok);
    if (!ok)
        std::printf("on the %s platform, the program or the bare window did not start and quit by itself\n",
                    qPrintable(platform));
    return ok;
}

int offscreen(const BenchSetup::ProgramHome& home)
{
    Starts velmora, bare;
    if (!measureStarts(home, QStringLiteral("offscreen"), &velmora, &bare))
        return 1;
    const double time = ProcessRun::median(velmora.seconds);
    const double bareTime = ProcessRun::median(bare.seconds);
    const double peak = ProcessRun::median(velmora.peakMiB);
    const double barePeak = ProcessRun::median(bare.peakMiB);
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

// One line of figures; a bound of 0 is none.
bool report(const char* what, const char* unit, const std::vector<double>& velmora, const std::vector<double>& bare,
            double bound = 0)
{
    const double v = ProcessRun::median(velmora);
    const double b = ProcessRun::median(bare);
    const double ratio = v / b;
    std::printf("  %s: velmora %.1f %s, bare window %.1f %s, ratio %.2f", what, v, unit, b, unit, ratio);
    if (bound > 0)
        std::printf(" (bound <= %.1f) %s", bound, verdict(ratio, bound));
    std::printf("\n");
    return bound <= 0 || ratio <= bound;
}

int onDisplay(const BenchSetup::ProgramHome& home)
{
    Starts velmora, bare;
    if (!measureStarts(home, QStringLiteral("xcb"), &velmora, &bare))
        return 1;
    QMap<QString, QString> idleEnv = home.environment(home.dataFolder());
    idleEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program keeps other processes of its user out of its memory, /proc's figures included.
    idleEnv.insert(QStringLiteral("VELMORA_ALLOW_CORE_DUMPS"), QStringLiteral("1"));
    const QMap<QString, QString> bareEnv{{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}};
    const QStringList velmoraArgs = BenchSetup::windowArguments();
    std::vector<double> peak[2], rss[2], pss[2], dirty[2];
    const auto keep = [&](int which, const ProcessRun::Memory& memory) {
        peak[which].push_back(memory.peakMiB);
        rss[which].push_back(memory.rssMiB);
        pss[which].push_back(memory.pssMiB);
        dirty[which].push_back(memory.privateDirtyMiB);
        return memory.ok;
    };
    bool ok = true;
    inTurns(
        IdleRuns,
        [&] { return keep(0, ProcessRun::idleMemory(QStringLiteral(VELMORA_BINARY), velmoraArgs, idleEnv, IdleMs)); },
        [&] {
            return keep(1, ProcessRun::idleMemory(QStringLiteral(BARE_WINDOW), {QStringLiteral("--stay")}, bareEnv,
                                                  IdleMs));
        },
        &ok);
    if (!ok) {
        std::printf("on the X server, a run of the program or of the bare window failed\n");
        return 1;
    }
    std::printf("on an X server (Xvfb, 800 x 480), medians of %d fresh processes for the start and %d left idle "
                "for %d s:\n",
                Runs, IdleRuns, IdleMs / 1000);
    bool met = report("whole start, processor time", "ms", velmora.cpuMs, bare.cpuMs, CpuBound);
    report("idle, peak resident memory", "MiB", peak[0], peak[1]);
    report("idle, resident memory", "MiB", rss[0], rss[1]);
    met = report("idle, proportional memory (PSS)", "MiB", pss[0], pss[1], PssBound) && met;
    met = report("idle, private dirty memory", "MiB", dirty[0], dirty[1], PrivateDirtyBound) && met;
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program's own settings for its runs: no question at the first start, no updates.
    BenchSetup::ProgramHome home;
    home.setValue(QStringLiteral("auto_update"), false);
    if (!home.isValid()) {
        std::printf("could not prepare the starts\n");
        return 1;
    }
    if (app.arguments().contains(QStringLiteral("--on-display")))
        return onDisplay(home);

    const int offscreenResult = offscreen(home);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("on an X server: skipped, Xvfb is missing (scripts/install-deps installs it)\n");
        return offscreenResult;
    }
    QByteArray output;
    const ProcessRun::Result display = ProcessRun::run(
        QStringLiteral(WITH_XVFB), {QCoreApplication::applicationFilePath(), QStringLiteral("--on-display")}, {},
        &output);
    std::fputs(output.constData(), stdout);
    if (output.isEmpty())
        std::printf("on an X server: the run under tests/with-xvfb failed before it measured anything\n");
    return offscreenResult == 0 && display.ok ? 0 : 1;
}
