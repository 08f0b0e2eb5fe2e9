// The program's side of the web module: finding and loading it, and WebPage, which hands each
// load to the module's page once the module is there, and fails it when the module is missing.
#include "platform/webmodule.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "platform/webmoduleinterface.h"
#include "platform/webpage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPluginLoader>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace WebModule {

namespace {

WebEngineModule* module = nullptr;
bool tried = false;

bool insideBuildTree(const QString& folder)
{
    const QString root = QFileInfo(QStringLiteral(VELMORA_BUILD_ROOT)).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/')));
}

} // namespace

QString fileName()
{
    const QString named = qEnvironmentVariable("VELMORA_WEB_MODULE");
    if (!named.isEmpty())
        return named;
    const QString programFolder = QCoreApplication::applicationDirPath();
    // An installed program never looks into a build tree, which may be anybody's.
    if (insideBuildTree(programFolder))
        return QStringLiteral(VELMORA_WEB_MODULE_BUILT);
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(VELMORA_WEB_MODULE_INSTALLED));
}

WebEngineModule* load()
{
    if (tried)
        return module;
    tried = true;
    const QString file = fileName();
    // Kept for the whole run: the engine's objects live in the library.
    static QPluginLoader loader;
    loader.setFileName(file);
    QString failure;
    if (!loader.load()) {
        failure = loader.errorString();
    } else {
        module = qobject_cast<WebEngineModule*>(loader.instance());
        if (!module)
            failure = QStringLiteral("it is not Velmora's web module, or one of another version");
    }
    if (!module)
        qWarning().noquote().nospace() << "No web page can be loaded: the web module " << file
                                       << " is unusable (" << failure << ").";
    return module;
}

WebEngineModule* loaded()
{
    return module;
}

} // namespace WebModule

namespace {

// Between WebPage::holdEngine() and releaseEngine(); the pages whose load waits meanwhile.
bool holding = false;
QList<WebPage*> heldPages;

} // namespace

class WebPage::Private
{
public:
    explicit Private(WebPage* q)
        : q(q)
    {
        timer.setSingleShot(true);
        // A coarse timer may end the bounded wait a little early.
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { fail(); });
    }

    bool ensureEngine();
    void start(const std::function<void(WebEngineModule::Page*)>& startLoad);
    void startHeld();
    void endWaiting();
    void fail();

    WebPage* q;
    WebEngineModule::Page* engine = nullptr;
    // A load that has no engine page to run on: held until the engine may start, or failing
    // because the module is unusable. It is reported from here.
    bool waiting = false;
    std::function<void(WebEngineModule::Page*)> held;
    QTimer timer;
    QPointer<QWidget> placeholder;
    NetworkAccess* plainManager = nullptr;
    QStringList extraHosts;
};

bool WebPage::Private::ensureEngine()
{
    if (engine)
        return true;
    WebEngineModule* module = WebModule::load();
    if (!module)
        return false;
    WebPage* page = q;
    engine = module->createPage([page](bool ok, const QString& html) { emit page->loadFinished(ok, html); });
    engine->allowHosts(extraHosts);
    return true;
}

void WebPage::Private::start(const std::function<void(WebEngineModule::Page*)>& startLoad)
{
    endWaiting();
    if (!engine && holding) {
        waiting = true;
        held = startLoad;
        heldPages.append(q);
        timer.start(Locations::networkTimeoutMs());
        return;
    }
    if (ensureEngine()) {
        startLoad(engine);
        return;
    }
    // Reported from the event loop, as the engine reports a failed load.
    waiting = true;
    timer.start(0);
}

void WebPage::Private::startHeld()
{
    if (!held)
        return;
    const auto startLoad = held;
    start(startLoad);
}

void WebPage::Private::endWaiting()
{
    waiting = false;
    held = nullptr;
    heldPages.removeAll(q);
    timer.stop();
}

void WebPage::Private::fail()
{
    endWaiting();
    emit q->loadFinished(false, QString());
}

WebPage::WebPage(QObject* parent)
    : QObject(parent)
    , d(new Private(this))
{
}

WebPage::~WebPage()
{
    d->endWaiting();
    delete d->engine;
    delete d;
}

void WebPage::load(const QUrl& url)
{
    d->start([url](WebEngineModule::Page* engine) { engine->load(url); });
}

void WebPage::setHtml(const QString& html, const QUrl& baseUrl)
{
    d->start([html, baseUrl](WebEngineModule::Page* engine) { engine->setHtml(html, baseUrl); });
}

void WebPage::stop()
{
    if (d->waiting)
        d->fail();
    else if (d->engine)
        d->engine->stop();
}

void WebPage::close()
{
    if (d->waiting)
        d->endWaiting();
    else if (d->engine)
        d->engine->close();
}

void WebPage::allowHosts(const QStringList& hosts)
{
    d->extraHosts += hosts;
    if (d->engine)
        d->engine->allowHosts(hosts);
}

void WebPage::runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result)
{
    if (d->engine) {
        d->engine->runJavaScript(script, result);
        return;
    }
    QTimer::singleShot(0, this, [result] {
        if (result)
            result(QVariant());
    });
}

QUrl WebPage::url() const
{
    return d->engine ? d->engine->url() : QUrl();
}

bool WebPage::isLoading() const
{
    return d->waiting || (d->engine && d->engine->isLoading());
}

QNetworkAccessManager* WebPage::networkAccessManager()
{
    if (!d->ensureEngine()) {
        // No page can load, so none has a session to share: the plain door does the rest.
        if (!d->plainManager)
            d->plainManager = new NetworkAccess(this);
        return d->plainManager;
    }
    // The engine is there now: a load held for it need not wait any longer.
    QNetworkAccessManager* manager = d->engine->networkAccessManager();
    d->startHeld();
    return manager;
}

QWidget* WebPage::view(QWidget* parent)
{
    if (!d->ensureEngine()) {
        if (!d->placeholder)
            d->placeholder = new QWidget(parent);
        return d->placeholder;
    }
    QWidget* shown = d->engine->view(parent);
    d->startHeld();
    return shown;
}

bool WebPage::engineCreated()
{
    WebEngineModule* module = WebModule::loaded();
    return module && module->engineCreated();
}

void WebPage::holdEngine()
{
    holding = true;
}

void WebPage::releaseEngine()
{
    holding = false;
    // Starting one load may end another page's (a receiver of a failure deletes pages).
    QList<QPointer<WebPage>> pages;
    for (WebPage* page : std::as_const(heldPages))
        pages.append(page);
    for (const QPointer<WebPage>& page : pages) {
        if (page)
            page->d->startHeld();
    }
}

void WebPage::startEngine()
{
    if (WebEngineModule* module = WebModule::load())
        module->startEngine();
}

QString WebPage::scriptString(const QString& text)
{
    QString out;
    // Room for the longest escapes at once: the literal is built in one buffer, with no copy
    // left behind by a reallocation, so that wiping it wipes a password it carries.
    out.reserve(text.size() * 6 + 2);
    out += QLatin1Char('\'');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\'': out += QLatin1String("\\'"); continue;
        case '"': out += QLatin1String("\\\""); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '/':
            // "</script>" inside a literal would end the script element it is written into.
            if (i > 0 && text.at(i - 1) == QLatin1Char('<')) {
                out += QLatin1String("\\/");
                continue;
            }
            break;
        default:
            break;
        }
        const bool loneSurrogate = c.isSurrogate()
            && !(c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            && !(c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate());
        // U+2028 and U+2029 end a line, and so a literal, in older engines.
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || loneSurrogate)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}
