// The bound of page loads: a program linked with the web engine that loads pages with a bare
// QWebEnginePage, reading each document as the program does, and prints how long it took.
//   bench-engine-linked first-load URL        one load, engine start included
//   bench-engine-linked loads WARM URL...     the URLs one after the other on one page; with WARM
//                                             "1", an unmeasured load on another page first
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QTimer>
#include <QWebEngineProfile>

#include <cstdio>

#include <unistd.h>

namespace {

constexpr int LoadWaitMs = 120000;

// One load and the document's text, as a page reader of the program takes it.
bool loadAndRead(QWebEnginePage* page, const QUrl& url)
{
    QEventLoop loop;
    // Bounded as the program's side is: a load that never ends fails the run instead of hanging it.
    QTimer::singleShot(LoadWaitMs, &loop, &QEventLoop::quit);
    bool ok = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool loaded) {
        if (!loaded) {
            loop.quit();
            return;
        }
        page->toHtml([&](const QString& html) {
            ok = !html.isEmpty();
            loop.quit();
        });
    });
    page->load(url);
    loop.exec();
    QObject::disconnect(page, &QWebEnginePage::loadFinished, &loop, nullptr);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: Chromium's sandbox refuses root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;

    if (args.at(1) == QLatin1String("first-load")) {
        QElapsedTimer clock;
        clock.start();
        QWebEnginePage page(QWebEngineProfile::defaultProfile());
        if (!loadAndRead(&page, QUrl(args.at(2))))
            return 1;
        std::printf("%lld\n", clock.nsecsElapsed());
        return 0;
    }
    if (args.at(1) == QLatin1String("loads") && args.size() > 3) {
        if (args.at(2) == QLatin1String("1")) {
            QWebEnginePage warmUp(QWebEngineProfile::defaultProfile());
            if (!loadAndRead(&warmUp, QUrl(args.at(3))))
                return 1;
        }
        QElapsedTimer clock;
        clock.start();
        QWebEnginePage page(QWebEngineProfile::defaultProfile());
        for (int i = 3; i < args.size(); ++i) {
            if (!loadAndRead(&page, QUrl(args.at(i))))
                return 1;
        }
        std::printf("%lld\n", clock.nsecsElapsed());
        return 0;
    }
    return 2;
}
