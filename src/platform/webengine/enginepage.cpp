#include "platform/webengine/enginepage.h"

#include "platform/logging.h"
#include "platform/navigationrule.h"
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
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <memory>
#include <optional>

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

// The engine's page, which asks before it goes anywhere: the main frame and every sub-frame.
class GuardedPage : public QWebEnginePage
{
public:
    using Decide = std::function<bool(QWebEnginePage* from, const QUrl& url, NavigationType type, bool isMainFrame)>;

    GuardedPage(QWebEngineProfile* profile, const Decide& decide)
        : QWebEnginePage(profile)
        , decide(decide)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return decide(this, url, type, isMainFrame);
    }

    // A page's own console lines (its scripts' errors among them) are the service's business:
    // debug lines, where the engine would print them for every start.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        qCDebug(webLog).nospace() << "console of " << source << ':' << line << ": " << message;
    }

private:
    Decide decide;
};

// Pictures, style sheets and scripts may come from any web host a page names, but not from the
// disk or the program's own resources, which a document shown with setHtml() could reach.
class LocalResourceBlocker : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == QLatin1String("qrc") || scheme == QLatin1String("file"))
            info.block(true);
    }
};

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

class EnginePage::Private
{
public:
    // What the reader is doing for the load it is to report:
    //
    //   Idle          -> Loading       on load() or setHtml(), or when the page sets off by itself
    //   Loading       -> FetchingHtml  on the engine's end, when it succeeded where the page may be
    //   FetchingHtml  -> Idle          on the html, reported with ok true
    //   FetchingHtml  -> MovedOn       when the page sets off by itself before the html comes
    //   MovedOn       -> Loading       on the html, reported with ok true: the page's own navigation
    //                                  is the next load, its end taken as it comes (or came)
    //   any           -> Refused       when the main frame is kept from going somewhere (from
    //                                  Idle, the attempt is a load the page started by itself)
    //   Refused       -> Idle          from the event loop, reported failed
    //   any but Idle  -> Idle          on a failed end, stop(), giveUp() or a renderer gone,
    //                                  reported failed; on close(), unreported
    //
    // load() and setHtml() start over in Loading from any state; the load they replace is not
    // reported.
    enum class State { Idle, Loading, FetchingHtml, MovedOn, Refused };

    explicit Private(EnginePage* q)
        : q(q)
    {
    }

    void ensurePage();
    // Closed: frozen by close() until the next load or view wakes it.
    bool closed() const;
    // The engine is still at a navigation: an end still due, a stopped navigation's start, or a
    // load of its own.
    bool busy() const;
    void wake();
    void begin(const QUrl& destination, bool ownDocument, const std::function<void()>& startLoad);
    QStringList places() const;
    bool decide(QWebEnginePage* from, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void track();
    void trackOwnNavigation();
    void silence();
    void abandonEngineLoad();
    void fail();
    void replacePage();
    bool report(bool ok, const QString& html);
    void onEngineStarted();
    void onEngineEnded(const QWebEngineLoadingInfo& info);
    void ended(const QWebEngineLoadingInfo& info);
    void fetchHtml();
    void onHtml(const QString& html);

    EnginePage* q;
    std::function<void()> startedByItself;
    std::function<void(bool, const QString&)> finished;
    QWebEnginePage* page = nullptr;
    QPointer<QWebEngineView> shownIn;
    NetworkAccess* manager = nullptr;
    // Callbacks from the engine check it: the page may call them back while it is deleted.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    State state = State::Idle;
    // Changes whenever the load to report changes: an html or a refusal that the engine hands
    // back later is taken only for the load it was asked for.
    quint64 generation = 0;
    // In MovedOn, the end of the page's own navigation when it came before the html.
    std::optional<QWebEngineLoadingInfo> movedOnEnd;

    QUrl home;                       // where the page was sent last: a load's URL, setHtml()'s base
    QStringList extraHosts;
    bool ownDocumentDue = false;     // setHtml()'s document, which comes as a data: URL, is still to come

    // The engine tells of each navigation with a start and then an end, both queued: a stop
    // issued just after the engine began a navigation is followed by that navigation's start and
    // end, which must not be taken for a navigation of the page's own. A load of the program
    // never shares a page with such stale signals (begin() moves it to a fresh page), but the
    // page's own navigations do: one may start, and be refused, before the engine has told of the
    // stopped one, which leaves two pairs to pass over. Hence a count rather than a flag.
    bool engineOpen = false;         // a start has come, its end not yet
    bool openEndIsStale = false;     // that end belongs to a load already reported
    int staleStarts = 0;             // start-and-end pairs still to come for loads already reported
};

void EnginePage::Private::ensurePage()
{
    if (page)
        return;
    page = new GuardedPage(profile(), [this](QWebEnginePage* from, const QUrl& url,
                                             QWebEnginePage::NavigationType type, bool isMainFrame) {
        return decide(from, url, type, isMainFrame);
    });
    page->setUrlRequestInterceptor(new LocalResourceBlocker(page));
    QWebEngineSettings* settings = page->settings();
    // Whatever a document holds, it reads no local file; and a file dropped on a page that is
    // shown is not opened in it.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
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
        if (state != State::Idle)
            fail();
    });
}

bool EnginePage::Private::closed() const
{
    return page && page->lifecycleState() == QWebEnginePage::LifecycleState::Frozen;
}

void EnginePage::Private::wake()
{
    if (closed())
        page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
}

bool EnginePage::Private::busy() const
{
    return engineOpen || staleStarts > 0 || page->isLoading();
}

void EnginePage::Private::begin(const QUrl& destination, bool document, const std::function<void()>& startLoad)
{
    // A load issued while the engine is still busy with the one before shares the engine's
    // start-and-end with it: the one end that follows may be the earlier navigation's, and
    // the new one's own then never comes. Nothing in the signals tells them apart, so a busy
    // page (an end still due, or a stopped navigation's start) is left behind and the load
    // goes into a fresh one, which has only its own to say.
    if (page && busy())
        replacePage();
    ensurePage();
    wake();
    track();
    home = destination;
    ownDocumentDue = document;
    startLoad();
}

QStringList EnginePage::Private::places() const
{
    return QStringList{NavigationRule::hostOf(home)} + extraHosts;
}

bool EnginePage::Private::decide(QWebEnginePage* from, const QUrl& url, QWebEnginePage::NavigationType type,
                                 bool isMainFrame)
{
    // A page left behind goes nowhere any more.
    if (from != page)
        return false;
    // setHtml() hands its document over as a data: URL; only that navigation of the program's
    // own is let through, and only once.
    bool ownDocument = false;
    if (isMainFrame && ownDocumentDue) {
        ownDocumentDue = false;
        ownDocument = type == QWebEnginePage::NavigationTypeTyped && url.scheme() == QLatin1String("data");
    }
    if (NavigationRule::allows(ownDocument ? home : url, places()))
        return true;
    qCDebug(webLog).noquote() << "A page was kept from going to" << url.scheme() + QStringLiteral("://") + url.host();
    if (isMainFrame) {
        if (state == State::Idle)
            trackOwnNavigation();
        state = State::Refused;
        // Not from here: the engine is in the middle of deciding.
        const quint64 refusedIn = generation;
        QTimer::singleShot(0, q, [this, refusedIn] {
            if (generation == refusedIn)
                fail();
        });
    }
    return false;
}

void EnginePage::Private::track()
{
    ++generation;
    state = State::Loading;
    movedOnEnd.reset();
}

void EnginePage::Private::trackOwnNavigation()
{
    track();
    startedByItself();
}

void EnginePage::Private::silence()
{
    ++generation;
    state = State::Idle;
    movedOnEnd.reset();
}

void EnginePage::Private::abandonEngineLoad()
{
    if (engineOpen)
        openEndIsStale = true;
    else if (page->isLoading())
        ++staleStarts;
    page->triggerAction(QWebEnginePage::Stop);
}

void EnginePage::Private::fail()
{
    abandonEngineLoad();
    report(false, QString());
}

void EnginePage::Private::replacePage()
{
    QWebEnginePage* old = page;
    QObject::disconnect(old, nullptr, q, nullptr);
    page = nullptr;
    engineOpen = false;
    openEndIsStale = false;
    staleStarts = 0;
    if (shownIn) {
        ensurePage();
        shownIn->setPage(page);
    }
    // Later, so that nothing of the old page (its html callback among them) is answered while
    // this load is still being reported.
    old->deleteLater();
}

// Whether this page is still there, with no other load begun by the receiver.
bool EnginePage::Private::report(bool ok, const QString& html)
{
    silence();
    const quint64 reported = generation;
    QPointer<EnginePage> guard(q);
    // A copy: the receiver may delete this page, and the callback with it.
    const auto tell = finished;
    tell(ok, html);
    return guard && generation == reported;
}

void EnginePage::Private::onEngineStarted()
{
    engineOpen = true;
    openEndIsStale = staleStarts > 0;
    if (openEndIsStale)
        --staleStarts;
    else if (state == State::Idle)
        trackOwnNavigation();
    else if (state == State::FetchingHtml)
        state = State::MovedOn;
}

void EnginePage::Private::onEngineEnded(const QWebEngineLoadingInfo& info)
{
    const bool stale = openEndIsStale;
    engineOpen = false;
    openEndIsStale = false;
    if (stale)
        return;
    if (state == State::Loading)
        ended(info);
    else if (state == State::MovedOn)
        movedOnEnd = info;
}

void EnginePage::Private::ended(const QWebEngineLoadingInfo& info)
{
    if (succeeded(info) && NavigationRule::allows(page->url(), places()))
        fetchHtml();
    else
        report(false, QString());
}

void EnginePage::Private::fetchHtml()
{
    state = State::FetchingHtml;
    const quint64 expected = generation;
    const std::shared_ptr<bool> living = alive;
    page->toHtml([this, expected, living](const QString& html) {
        if (*living && generation == expected)
            onHtml(html);
    });
}

void EnginePage::Private::onHtml(const QString& html)
{
    // A load refused meanwhile is reported by its refusal.
    if (state != State::FetchingHtml && state != State::MovedOn)
        return;
    const bool movedOn = state == State::MovedOn;
    const std::optional<QWebEngineLoadingInfo> nextEnd = movedOnEnd;
    if (!report(true, html) || !movedOn)
        return;
    trackOwnNavigation();
    if (nextEnd)
        ended(*nextEnd);
}

EnginePage::EnginePage(const std::function<void()>& startedByItself,
                       const std::function<void(bool ok, const QString& html)>& finished)
    : d(new Private(this))
{
    d->startedByItself = startedByItself;
    d->finished = finished;
}

EnginePage::~EnginePage()
{
    *d->alive = false;
    delete d->page;
    delete d;
}

void EnginePage::load(const QUrl& url)
{
    d->begin(url, false, [this, url] { d->page->load(url); });
}

void EnginePage::setHtml(const QString& html, const QUrl& baseUrl)
{
    d->begin(baseUrl, true, [this, html, baseUrl] { d->page->setHtml(html, baseUrl); });
}

void EnginePage::stop()
{
    if (d->state != Private::State::Idle)
        d->fail();
}

void EnginePage::close()
{
    if (!d->page)
        return;
    d->silence();
    // A quiet page that nobody sees is frozen: its document's scripts, timers and workers stop,
    // and the next load wakes the same page, renderer and all, instead of starting a new one.
    // Any other page goes, and with it whatever its document still runs.
    if (!d->shownIn && !d->busy())
        d->page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    else
        d->replacePage();
}

void EnginePage::giveUp()
{
    if (d->state == Private::State::Idle)
        return;
    // A load that runs out of time may be stuck in a script that never returns: stopping the
    // page does not end the script, and its renderer, busy for good, would hold up every later
    // load into this page. The page goes instead, and a fresh one takes the next load.
    d->replacePage();
    d->report(false, QString());
}

void EnginePage::allowHosts(const QStringList& hosts)
{
    d->extraHosts += hosts;
}

void EnginePage::runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result)
{
    const std::shared_ptr<bool> living = d->alive;
    auto answer = [living, result](const QVariant& value) {
        if (*living && result)
            result(value);
    };
    // A closed page has no document to run it in, as before the first load.
    if (!d->page || d->closed()) {
        QTimer::singleShot(0, this, [answer] { answer(QVariant()); });
        return;
    }
    d->page->runJavaScript(script, answer);
}

QUrl EnginePage::url() const
{
    return d->page && !d->closed() ? d->page->url() : QUrl();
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
    d->wake();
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
