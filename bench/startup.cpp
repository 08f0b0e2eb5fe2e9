// Start-up: the real program, from exec to exit, with an empty timetable and automatic updating
// off, told to quit right after its first paint; against a bare Qt Widgets program that shows a
// QMainWindow with a label at 800 x 480 and quits after its first paint (built beside this
// benchmark, without the web engine). The program is given the same size with Qt's own
// -qwindowgeometry option: left to itself on the offscreen platform it opens at its size hint,
// 200 x 100, which would paint far less than the bare window. Both are whole fresh processes, run in turns: what the
// program's libraries cost to link and initialise is part of what is measured, as it is of a
// user's start. The same program linked with the web engine, as it was before the web module,
// is measured the same way for comparison. The same windows built again inside one process are
// printed too, for what the window alone costs; those figures hide the start-up and are not the
// goal.
#include "processrun.h"

#include "app/startup.h"
#include "app/window.h"
#include "platform/webpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 21;

class PaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Builds, shows and waits for the first paint of the window; returns nanoseconds.
double timeToFirstPaint(const std::function<QMainWindow*()>& build)
{
    QElapsedTimer timer;
    timer.start();
    QMainWindow* window = build();
    PaintWatcher watcher;
    window->centralWidget()->installEventFilter(&watcher);
    window->resize(800, 480);
    window->show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = double(timer.nsecsElapsed());
    delete window;
    QCoreApplication::processEvents();
    return elapsed;
}

QMainWindow* buildVelmora()
{
    Startup::installStyle();
    return new Window;
}

QMainWindow* buildBare()
{
    auto* w = new QMainWindow;
    w->setCentralWidget(new QLabel(QStringLiteral("Velmora")));
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    QTemporaryDir data;
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, data.filePath(QStringLiteral("settings")));
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    QSettings().sync();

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
    std::vector<double> velmoraTimes, bareTimes, linkedTimes, velmoraPeaks, barePeaks, linkedPeaks;
    for (int i = 0; i < Runs; ++i) {
        // The three take turns going first, so that none always follows the same one.
        ProcessRun::Result velmora, bare, linked;
        const std::function<void()> runs[] = {
            [&] { velmora = ProcessRun::run(QStringLiteral(VELMORA_BINARY), velmoraArgs, velmoraEnv); },
            [&] { bare = ProcessRun::run(QStringLiteral(BARE_WINDOW), {}, bareEnv); },
            [&] { linked = ProcessRun::run(QStringLiteral(VELMORA_ENGINE_LINKED), velmoraArgs, velmoraEnv); },
        };
        for (int k = 0; k < 3; ++k)
            runs[(i + k) % 3]();
        if (!velmora.ok || !bare.ok || !linked.ok)
            return 1;
        velmoraTimes.push_back(velmora.seconds);
        bareTimes.push_back(bare.seconds);
        linkedTimes.push_back(linked.seconds);
        velmoraPeaks.push_back(velmora.peakMiB);
        barePeaks.push_back(bare.peakMiB);
        linkedPeaks.push_back(linked.peakMiB);
    }
    const double time = ProcessRun::median(velmoraTimes);
    const double bareTime = ProcessRun::median(bareTimes);
    const double peak = ProcessRun::median(velmoraPeaks);
    const double barePeak = ProcessRun::median(barePeaks);
    std::printf("whole start, exec to first paint and exit (medians of %d fresh processes): velmora %.1f ms, "
                "bare window %.1f ms, ratio %.2f (goal <= 1.2)\n",
                Runs, time * 1e3, bareTime * 1e3, time / bareTime);
    std::printf("peak resident memory of the same runs: velmora %.1f MiB, bare window %.1f MiB, ratio %.2f "
                "(goal <= 1.3)\n",
                peak, barePeak, peak / barePeak);
    const double linkedTime = ProcessRun::median(linkedTimes);
    const double linkedPeak = ProcessRun::median(linkedPeaks);
    std::printf("for comparison, the same program linked with the web engine: %.1f ms (ratio %.2f), %.1f MiB "
                "(ratio %.2f)\n",
                linkedTime * 1e3, linkedTime / bareTime, linkedPeak, linkedPeak / barePeak);

    timeToFirstPaint(buildBare);
    timeToFirstPaint(buildVelmora);
    double warm = 1e300, warmBare = 1e300;
    for (int i = 0; i < 20; ++i) {
        warmBare = std::min(warmBare, timeToFirstPaint(buildBare));
        warm = std::min(warm, timeToFirstPaint(buildVelmora));
    }
    std::printf("the windows alone, built again in one running process (not the goal): main window %.2f ms, "
                "bare window %.2f ms, ratio %.2f\n",
                warm / 1e6, warmBare / 1e6, warm / warmBare);
    const bool mapped = ProcessRun::engineLibraryMapped();
    std::printf("web engine created by the main window: %s; its libraries mapped: %s\n",
                WebPage::engineCreated() ? "yes" : "no", mapped ? "yes" : "no");
    return WebPage::engineCreated() || mapped ? 1 : 0;
}
