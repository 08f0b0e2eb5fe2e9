// Start-up: building the main window with an empty timetable and showing it until its first
// paint, against a bare QMainWindow with a label shown the same way. Each start is measured in a
// fresh child process of this run, as a user's start is cold; repeated window construction in one
// process is printed too.
#include "app/startup.h"
#include "app/window.h"
#include "platform/webpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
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

// The best of `runs` cold starts of one kind, each in its own process.
double coldStart(const QString& kind, int runs)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind});
        child.waitForFinished(60000);
        bool ok = false;
        const double ns = child.readAllStandardOutput().trimmed().toDouble(&ok);
        if (ok)
            best = std::min(best, ns);
    }
    return best;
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

    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(2) == QLatin1String("pair")) {
        // Both in one fresh process, the bare window first: it pays for the platform's own
        // start (fonts, the window system), and the main window then pays only for itself.
        const double bare = timeToFirstPaint(buildBare);
        const double velmora = timeToFirstPaint(buildVelmora);
        std::printf("%.0f %.0f\n", bare, velmora);
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--child")) {
        const bool velmora = args.at(2) == QLatin1String("velmora");
        const double ns = timeToFirstPaint(velmora ? buildVelmora : buildBare);
        std::printf("%.0f\n", ns);
        // A window that started the web engine would not be a fast start.
        return velmora && WebPage::engineCreated() ? 1 : 0;
    }

    const double velmoraCold = coldStart(QStringLiteral("velmora"), 10);
    const double bareCold = coldStart(QStringLiteral("bare"), 10);
    std::printf("start-up to first paint (each in its own fresh process): main window %.2f ms, "
                "bare window %.2f ms, ratio %.2f\n",
                velmoraCold / 1e6, bareCold / 1e6, velmoraCold / bareCold);

    double pairBare = 1e300, pairVelmora = 1e300;
    for (int i = 0; i < 10; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("pair")});
        child.waitForFinished(60000);
        const QList<QByteArray> times = child.readAllStandardOutput().trimmed().split(' ');
        if (times.size() == 2) {
            pairBare = std::min(pairBare, times.at(0).toDouble());
            pairVelmora = std::min(pairVelmora, times.at(1).toDouble());
        }
    }
    std::printf("start-up to first paint (one process, bare window first): main window %.2f ms, "
                "bare window %.2f ms, ratio %.2f (goal <= 1.5)\n",
                pairVelmora / 1e6, pairBare / 1e6, pairVelmora / pairBare);

    timeToFirstPaint(buildBare);
    timeToFirstPaint(buildVelmora);
    double warm = 1e300, warmBare = 1e300;
    for (int i = 0; i < 20; ++i) {
        warmBare = std::min(warmBare, timeToFirstPaint(buildBare));
        warm = std::min(warm, timeToFirstPaint(buildVelmora));
    }
    std::printf("the same windows built again in one process: main window %.2f ms, bare window %.2f ms, "
                "ratio %.2f\n",
                warm / 1e6, warmBare / 1e6, warm / warmBare);
    std::printf("web engine created during start-up: %s\n", WebPage::engineCreated() ? "yes" : "no");
    return WebPage::engineCreated() ? 1 : 0;
}
