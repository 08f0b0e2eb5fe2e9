// The program's side of a page: it hands each load to the web module's page once the module is
// there, holds it while the engine may not start yet, fails it when the module is missing, and
// keeps the bounded wait of every load, whichever side runs it.
#include "platform/webpage.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "platform/webmodule.h"
#include "platform/webmoduleinterface.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace {

// Between WebPage::holdEngine() and releaseEngine(); the pages whose load waits meanwhile.
bool holding = false;
QList<WebPage*> heldPages;

} // namespace

class WebPage::Private
{
public:
    // Where the load to report is:
    //
    //   Idle    -> Held     on load() or setHtml() while the engine is held and this page has none
    //   Idle    -> Failing  on load() or setHtml() when the module cannot be loaded
    //   Idle    -> Running  on load() or setHtml() otherwise, or when the module's page starts a
    //                       load by itself
    //   Held    -> Running  on releaseEngine(), or when this page creates the engine
    //                       (networkAccessManager(), view())
    //   Held    -> Idle     on stop() or at the end of the wait, reported failed; on close()
    //   Failing -> Idle     on stop() or at once from the event loop, reported failed; on close()
    //   Running -> Idle     when the module's page reports the load; on close()
    //
    // load() and setHtml() start over from any state; the load they replace is not reported.
    // The one timer runs from the load's start to its report, through Held into Running: when
    // it runs out, a load held or failing fails here and the module's page gives up its own.
    enum class State { Idle, Held, Failing, Running };

    explicit Private(WebPage* q)
        : q(q)
    {
        timer.setSingleShot(true);
        // A coarse timer may end the bounded wait a little early.
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { onWaitOver(); });
    }

    bool ensureEngine();
    void start(const std::function<void(WebEngineModule::Page*)>& startLoad);
    void run(const std::function<void(WebEngineModule::Page*)>& startLoad);
    void startHeld();
    void end();
    void fail();
    void onWaitOver();

    WebPage* q;
    State state = State::Idle;
    QTimer timer;
    std::function<void(WebEngineModule::Page*)> heldLoad;
    WebEngineModule::Page* engine = nullptr;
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
    engine = module->createPage(
        [this] {
            state = State::Running;
            timer.start(Locations::networkTimeoutMs());
        },
        [this](bool ok, const QString& html) {
            end();
            emit q->loadFinished(ok, html);
        });
    engine->allowHosts(extraHosts);
    return true;
}

void WebPage::Private::start(const std::function<void(WebEngineModule::Page*)>& startLoad)
{
    end();
    timer.start(Locations::networkTimeoutMs());
    if (!engine && holding) {
        state = State::Held;
        heldLoad = startLoad;
        heldPages.append(q);
        return;
    }
    run(startLoad);
}

void WebPage::Private::run(const std::function<void(WebEngineModule::Page*)>& startLoad)
{
    if (!ensureEngine()) {
        // Reported from the event loop, as the engine reports a failed load.
        state = State::Failing;
        timer.start(0);
        return;
    }
    state = State::Running;
    startLoad(engine);
}

void WebPage::Private::startHeld()
{
    if (state != State::Held)
        return;
    const auto startLoad = heldLoad;
    heldLoad = nullptr;
    heldPages.removeAll(q);
    run(startLoad);
}

void WebPage::Private::end()
{
    state = State::Idle;
    heldLoad = nullptr;
    heldPages.removeAll(q);
    timer.stop();
}

void WebPage::Private::fail()
{
    end();
    emit q->loadFinished(false, QString());
}

void WebPage::Private::onWaitOver()
{
    if (state == State::Running)
        engine->giveUp();
    else
        fail();
}

WebPage::WebPage(QObject* parent)
    : QObject(parent)
    , d(new Private(this))
{
}

WebPage::~WebPage()
{
    d->end();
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
    switch (d->state) {
    case Private::State::Idle:
        break;
    case Private::State::Held:
    case Private::State::Failing:
        d->fail();
        break;
    case Private::State::Running:
        d->engine->stop();
        break;
    }
}

void WebPage::close()
{
    d->end();
    if (d->engine)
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
    return d->state != Private::State::Idle;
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
