#include "platform/webpage.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "platform/trustedcertificates.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

bool engineExists = false;

// The default profile of Qt 6 is off-the-record and its lifetime is the engine's own, which
// keeps it alive for as long as any page may use it.
QWebEngineProfile* profile()
{
    engineExists = true;
    return QWebEngineProfile::defaultProfile();
}

// Only a trusted certificate passes, and only for the one fault it explains: nobody vouches for
// it. The engine reports a single type even when the name or the dates are wrong as well, so
// the rule checks those itself.
void answerCertificateError(const QWebEngineCertificateError& error)
{
    QWebEngineCertificateError answer = error;
    if (answer.isOverridable() && answer.type() == QWebEngineCertificateError::CertificateAuthorityInvalid
        && TrustedCertificates::accepts(answer.certificateChain(), answer.url())) {
        answer.acceptCertificate();
    } else {
        answer.rejectCertificate();
    }
}

bool succeeded(const QWebEngineLoadingInfo& info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus || info.isErrorPage())
        return false;
    // The engine already fails pages answered with 4xx or 5xx; this keeps it that way should it
    // ever report them as loaded.
    return !(info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() >= 400);
}

// Mirrors the profile's cookie store, and hands the cookies that the manager receives to it.
class CookieJar : public QNetworkCookieJar
{
public:
    CookieJar(QWebEngineCookieStore* store, QObject* parent)
        : QNetworkCookieJar(parent)
        , store(store)
    {
        connect(store, &QWebEngineCookieStore::cookieAdded, this,
                [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
        connect(store, &QWebEngineCookieStore::cookieRemoved, this,
                [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
        store->loadAllCookies();
    }

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override
    {
        bool added = false;
        for (const QNetworkCookie& received : cookies) {
            QNetworkCookie cookie = received;
            cookie.normalize(url);
            if (validateCookie(cookie, url) && insertCookie(cookie)) {
                added = true;
                // The store judges the cookie as the engine would have, from its own header form.
                store->setCookie(received, url);
            }
        }
        return added;
    }

private:
    QWebEngineCookieStore* store;
};

} // namespace

// The engine reports every navigation as a start and a matching end, both queued: an end can
// still be on its way when a new load() or stop() is issued, and a stop issued just after the
// engine began a navigation is followed by that navigation's start and end. Counting those
// stale signals is what ties each end to the load it belongs to.
class WebPage::Private
{
public:
    explicit Private(WebPage* q)
        : q(q)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { fail(); });
    }

    void ensurePage();
    void begin(const std::function<void()>& startLoad);
    void track();
    void silence();
    void abandonEngineLoad();
    void fail();
    void finish(bool ok, const QString& html);
    void onEngineStarted();
    void onEngineEnded(const QWebEngineLoadingInfo& info);
    void fetchHtml();

    WebPage* q;
    QWebEnginePage* page = nullptr;
    QPointer<QWebEngineView> shownIn;
    NetworkAccess* manager = nullptr;
    QTimer timer;
    // Callbacks from the engine check it: the page may call them back while it is deleted.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    quint64 generation = 0;  // changes whenever the load being reported changes
    bool active = false;     // a load whose end is not reported yet
    bool awaitingHtml = false;
    bool pageNavigated = false;      // the page began a navigation while its html was fetched
    bool pageNavigationEnded = false;
    bool pageNavigationOk = false;

    bool engineOpen = false;         // a start delivered, its end not yet
    bool ignoreOpenEnd = false;      // that end belongs to a load already reported
    int ignoreStarts = 0;            // start-and-end pairs still to come for reported loads
};

void WebPage::Private::ensurePage()
{
    if (page)
        return;
    page = new QWebEnginePage(profile());
    QObject::connect(page, &QWebEnginePage::loadingChanged, q, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            onEngineStarted();
        else
            onEngineEnded(info);
    });
    QObject::connect(page, &QWebEnginePage::certificateError, q, &answerCertificateError);
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, q, [this] {
        if (active)
            fail();
    });
}

void WebPage::Private::begin(const std::function<void()>& startLoad)
{
    ensurePage();
    silence();
    // An engine that is no longer loading but has not delivered its end yet will deliver it:
    // it belongs to what came before. A navigation still loading is taken over by the new one.
    if (engineOpen && !page->isLoading())
        ignoreOpenEnd = true;
    track();
    startLoad();
}

void WebPage::Private::track()
{
    ++generation;
    active = true;
    awaitingHtml = false;
    pageNavigated = false;
    pageNavigationEnded = false;
    timer.start(Locations::networkTimeoutMs());
}

void WebPage::Private::silence()
{
    ++generation;
    active = false;
    awaitingHtml = false;
    pageNavigated = false;
    pageNavigationEnded = false;
    timer.stop();
}

void WebPage::Private::abandonEngineLoad()
{
    if (engineOpen)
        ignoreOpenEnd = true;
    else if (page->isLoading())
        ++ignoreStarts;
    page->triggerAction(QWebEnginePage::Stop);
}

void WebPage::Private::fail()
{
    abandonEngineLoad();
    finish(false, QString());
}

void WebPage::Private::finish(bool ok, const QString& html)
{
    const bool followUp = pageNavigated;
    const bool followUpEnded = pageNavigationEnded;
    const bool followUpOk = pageNavigationOk;
    silence();
    const quint64 reported = generation;
    QPointer<WebPage> guard(q);
    emit q->loadFinished(ok, html);
    // The page moved on by itself while this load was being read: that navigation is reported
    // next, unless a receiver has already started something else.
    if (!guard || !followUp || generation != reported)
        return;
    track();
    if (!followUpEnded)
        return;
    if (followUpOk)
        fetchHtml();
    else
        finish(false, QString());
}

void WebPage::Private::onEngineStarted()
{
    engineOpen = true;
    ignoreOpenEnd = false;
    if (ignoreStarts > 0) {
        --ignoreStarts;
        ignoreOpenEnd = true;
    } else if (!active) {
        track();
    } else if (awaitingHtml) {
        pageNavigated = true;
    }
}

void WebPage::Private::onEngineEnded(const QWebEngineLoadingInfo& info)
{
    engineOpen = false;
    if (ignoreOpenEnd) {
        ignoreOpenEnd = false;
        return;
    }
    if (!active)
        return;
    if (awaitingHtml) {
        if (pageNavigated) {
            pageNavigationEnded = true;
            pageNavigationOk = succeeded(info);
        }
        return;
    }
    if (succeeded(info))
        fetchHtml();
    else
        finish(false, QString());
}

void WebPage::Private::fetchHtml()
{
    awaitingHtml = true;
    const quint64 expected = generation;
    const std::shared_ptr<bool> living = alive;
    page->toHtml([this, expected, living](const QString& html) {
        if (*living && active && awaitingHtml && generation == expected)
            finish(true, html);
    });
}

WebPage::WebPage(QObject* parent)
    : QObject(parent)
    , d(new Private(this))
{
}

WebPage::~WebPage()
{
    *d->alive = false;
    d->timer.stop();
    delete d->page;
    delete d;
}

void WebPage::load(const QUrl& url)
{
    d->begin([this, url] { d->page->load(url); });
}

void WebPage::setHtml(const QString& html, const QUrl& baseUrl)
{
    d->begin([this, html, baseUrl] { d->page->setHtml(html, baseUrl); });
}

void WebPage::stop()
{
    if (d->active)
        d->fail();
}

void WebPage::runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result)
{
    const std::shared_ptr<bool> living = d->alive;
    auto answer = [living, result](const QVariant& value) {
        if (*living && result)
            result(value);
    };
    if (!d->page) {
        QTimer::singleShot(0, this, [answer] { answer(QVariant()); });
        return;
    }
    d->page->runJavaScript(script, answer);
}

QUrl WebPage::url() const
{
    return d->page ? d->page->url() : QUrl();
}

bool WebPage::isLoading() const
{
    return d->active;
}

QNetworkAccessManager* WebPage::networkAccessManager()
{
    if (!d->manager) {
        d->manager = new NetworkAccess(this);
        d->manager->setCookieJar(new CookieJar(profile()->cookieStore(), d->manager));
    }
    return d->manager;
}

QWebEngineView* WebPage::view(QWidget* parent)
{
    d->ensurePage();
    if (!d->shownIn) {
        d->shownIn = new QWebEngineView(parent);
        d->shownIn->setPage(d->page);
    }
    return d->shownIn;
}

bool WebPage::engineCreated()
{
    return engineExists;
}

QString WebPage::scriptString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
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
