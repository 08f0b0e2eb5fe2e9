// Start-up: the main window with an empty timetable, built and shown until its first paint,
// against a bare QMainWindow with a label shown the same way.
#include "app/startup.h"
#include "app/window.h"
#include "platform/webpage.h"

#include <QApplication>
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

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    QTemporaryDir data;
    qputenv("VELMORA_DATA_DIR", data.path().toUtf8() + '/');
    QSettings().clear();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));

    auto velmora = [] { return static_cast<QMainWindow*>(new Window); };
    auto bare = [] {
        auto* w = new QMainWindow;
        w->setCentralWidget(new QLabel(QStringLiteral("Velmora")));
        return w;
    };

    // The very first window pays for the platform, fonts and style once; what Velmora adds on a
    // cold start (resources, translations, style sheets) shows in the first pair.
    const double coldBare = timeToFirstPaint(bare);
    const double cold = timeToFirstPaint(velmora);
    double best = 1e300;
    double bestBare = 1e300;
    for (int i = 0; i < 20; ++i) {
        bestBare = std::min(bestBare, timeToFirstPaint(bare));
        best = std::min(best, timeToFirstPaint(velmora));
    }
    std::printf("start-up to first paint: main window %.2f ms, bare window %.2f ms, ratio %.2f (goal <= 1.5)\n",
                best / 1e6, bestBare / 1e6, best / bestBare);
    std::printf("first start: main window %.2f ms, bare window %.2f ms, ratio %.2f\n", cold / 1e6,
                coldBare / 1e6, cold / coldBare);
    std::printf("web engine created during start-up: %s\n", WebPage::engineCreated() ? "yes" : "no");
    QSettings().clear();
    return WebPage::engineCreated() ? 1 : 0;
}
