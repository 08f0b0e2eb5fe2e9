// The program's side of the first page load: a program linked as the program is (the core, not
// the web engine) that loads one page through WebPage, which loads the web module, starts the
// engine and reads the document, and quits. It prints how long the load took from just before
// it, how much of that was loading the module, and whether a library of the engine was mapped
// before the load.
//   bench-module-first-load URL
#include "processrun.h"

#include "app/identity.h"
#include "app/process.h"
#include "platform/webmodule.h"
#include "platform/webpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int LoadWaitMs = 120000;

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    Startup::setApplicationNames();
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;

    const bool mappedBefore = ProcessRun::engineLibraryMapped();
    QElapsedTimer clock;
    clock.start();
    // The load would load the module itself; done first, it is timed on its own too.
    WebModule::load();
    const qint64 moduleNs = clock.nsecsElapsed();
    WebPage page;
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&page, &WebPage::loadFinished, &loop, [&](bool loaded) {
        ok = loaded;
        loop.quit();
    });
    QTimer::singleShot(LoadWaitMs, &loop, &QEventLoop::quit);
    page.load(QUrl(args.at(1)));
    loop.exec();
    if (!ok)
        return 1;
    std::printf("%lld\n%lld\nmapped-before %d\n", clock.nsecsElapsed(), moduleNs, int(mappedBefore));
    return 0;
}
