#include "platform/webengine/enginepage.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "platform/trustedcertificates.h"

#include <QAuthenticator>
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

// One mirror for every manager, living as long as the store: the store tells a jar made later
// nothing of the cookies it already holds, so a second reader beside a page would go without
// the session that an earlier page received.
CookieJar* sharedCookieJar()
{
    QWebEngineCookieStore* store = profile()->cookieStore();
    static QPointer<CookieJar> shared;
    if (!shared)
        shared = new CookieJar(store, store);
    return shared;
}

} // namespace

// The engine reports every navigation as a start and a matching end, both queued: a stop issued
// just after the engine began a navigation is followed by that navigation's start and end, and
// counting those stale signals keeps them from being taken for a navigation of the page's own.
// A load never shares a page with stale signals: begin() moves it to a fresh page instead.
class EnginePage::Private
{
public:
    explicit Private(EnginePage* q)
        : q(q)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, q, [this] { timedOut(); });
    }

    void ensurePage();
    void begin(const std::function<void()>& startLoad);
    void track();
    void silence();
    void abandonEngineLoad();
    void fail();
    void timedOut();
    void replacePage();
    void finish(bool ok, const QString& html);
    void onEngineStarted();
    void onEngineEnded(const QWebEngineLoadingInfo& info);
    void fetchHtml();

    EnginePage* q;
    std::function<void(bool, const QString&)> finished;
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

void EnginePage::Private::ensurePage()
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
    // Nobody is there to answer a login prompt, and no reader sends credentials this way: a
    // null authenticator refuses at once. Left unanswered, the engine asked the server again
    // and again before it gave up.
    QObject::connect(page, &QWebEnginePage::authenticationRequired, q,
                     [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, q, [this] {
        if (active)
            fail();
    });
}

void EnginePage::Private::begin(const std::function<void()>& startLoad)
{
    // A load issued while the engine is still busy with the one before shares the engine's
    // start-and-end with it: the one end that follows may be the earlier navigation's, and
    // the new one's own then never comes. Nothing in the signals tells them apart, so a busy
    // page (an end still due, or a stopped navigation's start) is left behind and the load
    // goes into a fresh one, which has only its own to say.
    if (page && (engineOpen || ignoreStarts > 0 || page->isLoading()))
        replacePage();
    ensurePage();
    silence();
    track();
    startLoad();
}

void EnginePage::Private::track()
{
    ++generation;
    active = true;
    awaitingHtml = false;
    pageNavigated = false;
    pageNavigationEnded = false;
    timer.start(Locations::networkTimeoutMs());
}

void EnginePage::Private::silence()
{
    ++generation;
    active = false;
    awaitingHtml = false;
    pageNavigated = false;
    pageNavigationEnded = false;
    timer.stop();
}

void EnginePage::Private::abandonEngineLoad()
{
    if (engineOpen)
        ignoreOpenEnd = true;
    else if (page->isLoading())
        ++ignoreStarts;
    page->triggerAction(QWebEnginePage::Stop);
}

void EnginePage::Private::fail()
{
    abandonEngineLoad();
    finish(false, QString());
}

void EnginePage::Private::timedOut()
{
    // A load that runs out of time may be stuck in a script that never returns: stopping the
    // page does not end the script, and its renderer, busy for good, would hold up every later
    // load into this page. The page goes instead, and a fresh one takes the next load.
    replacePage();
    finish(false, QString());
}

void EnginePage::Private::replacePage()
{
    QWebEnginePage* old = page;
    QObject::disconnect(old, nullptr, q, nullptr);
    page = nullptr;
    engineOpen = false;
    ignoreOpenEnd = false;
    ignoreStarts = 0;
    if (shownIn) {
        ensurePage();
        shownIn->setPage(page);
    }
    // Later, so that nothing of the old page (its html callback among them) is answered while
    // this load is still being reported.
    old->deleteLater();
}

void EnginePage::Private::finish(bool ok, const QString& html)
{
    const bool followUp = pageNavigated;
    const bool followUpEnded = pageNavigationEnded;
    const bool followUpOk = pageNavigationOk;
    silence();
    const quint64 reported = generation;
    QPointer<EnginePage> guard(q);
    // A copy: the receiver may delete this page, and the callback with it.
    const auto report = finished;
    report(ok, html);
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

void EnginePage::Private::onEngineStarted()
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

void EnginePage::Private::onEngineEnded(const QWebEngineLoadingInfo& info)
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

void EnginePage::Private::fetchHtml()
{
    awaitingHtml = true;
    const quint64 expected = generation;
    const std::shared_ptr<bool> living = alive;
    page->toHtml([this, expected, living](const QString& html) {
        if (*living && active && awaitingHtml && generation == expected)
            finish(true, html);
    });
}

EnginePage::EnginePage(const std::function<void(bool ok, const QString& html)>& finished)
    : d(new Private(this))
{
    d->finished = finished;
}

EnginePage::~EnginePage()
{
    *d->alive = false;
    d->timer.stop();
    delete d->page;
    delete d;
}

void EnginePage::load(const QUrl& url)
{
    d->begin([this, url] { d->page->load(url); });
}

void EnginePage::setHtml(const QString& html, const QUrl& baseUrl)
{
    d->begin([this, html, baseUrl] { d->page->setHtml(html, baseUrl); });
}

void EnginePage::stop()
{
    if (d->active)
        d->fail();
}

void EnginePage::runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result)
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

QUrl EnginePage::url() const
{
    return d->page ? d->page->url() : QUrl();
}

bool EnginePage::isLoading() const
{
    return d->active;
}

QNetworkAccessManager* EnginePage::networkAccessManager()
{
    if (!d->manager) {
        d->manager = new NetworkAccess(this);
        CookieJar* jar = sharedCookieJar();
        d->manager->setCookieJar(jar);
        // The manager has made the jar its child; it stays the store's.
        jar->setParent(profile()->cookieStore());
    }
    return d->manager;
}

QWidget* EnginePage::view(QWidget* parent)
{
    d->ensurePage();
    if (!d->shownIn) {
        d->shownIn = new QWebEngineView(parent);
        d->shownIn->setPage(d->page);
    }
    return d->shownIn;
}

void EnginePage::startEngine()
{
    profile();
}

bool EnginePage::engineCreated()
{
    return engineExists;
}
