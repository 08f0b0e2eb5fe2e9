#include "campussim.h"
#include "request.h"
#include "response.h"
#include "service.h"
#include "testsupport.h"

#include "app/process.h"
#include "platform/navigationrule.h"
#include "platform/networkaccess.h"
#include "platform/webpage.h"
#include "platform/wholefile.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(CampusSim::Fault)

namespace {

const QString StartPage = QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_i_reportModel=3918337");
const QString SecurePath = QStringLiteral("/platform/secure");

const int SlowMs = 1500;

// Pages of our own on the simulator, whatever services it simulates beside them:
//   /script         a paragraph that the page's own script rewrites (also on HTTPS, as SecurePath)
//   /slow           answers after SlowMs
//   /hang           never answers
//   /empty/<code>   that status, with no body
//   /setcookie?n=v  sets the cookie n=v
//   /cookie         shows the Cookie header it received
//   /form           a form that leads to /script (its submit button has the id "go")
//   /autosubmit     a form posted to /script as soon as the page has loaded
//   /wander?to=u    a page whose script sends it to u while it loads (&when=later: once loaded)
//   /redirect?to=u  a redirect to u
//   /frame?to=u     a page with a frame showing u
//   /busy           a page whose script keeps asking for /ping (TestSupport::pingingScript());
//                   &hold=1: its load never ends
class PlatformPages : public CampusSim::Service
{
public:
    QString name() const override { return QStringLiteral("platform"); }

    bool handles(const CampusSim::Request& request) const override
    {
        const QString path = request.decodedPath();
        if (request.secure)
            return path == SecurePath;
        return path == QLatin1String("/script") || path == QLatin1String("/slow") || path == QLatin1String("/hang")
            || path.startsWith(QLatin1String("/empty/")) || path == QLatin1String("/setcookie")
            || path == QLatin1String("/cookie") || path == QLatin1String("/form") || path == QLatin1String("/autosubmit")
            || path == QLatin1String("/committed") || path == QLatin1String("/wander") || path == QLatin1String("/redirect")
            || path == QLatin1String("/frame") || path == QLatin1String("/busy") || path == QLatin1String("/ping");
    }

    CampusSim::Response respond(const CampusSim::Request& request) override
    {
        using CampusSim::Response;
        const QString path = request.decodedPath();
        if (path == QLatin1String("/script") || path == SecurePath) {
            return Response::html(QStringLiteral(
                "<html><head><title>script</title></head><body><p id=\"state\">served</p>"
                "<script>document.getElementById('state').textContent = 'scr' + 'ipted';</script></body></html>"));
        }
        if (path == QLatin1String("/slow")) {
            Response r = Response::html(QStringLiteral("<html><body><p>slow</p></body></html>"));
            r.delayMs = SlowMs;
            return r;
        }
        if (path == QLatin1String("/hang")) {
            Response r;
            r.hang = true;
            return r;
        }
        if (path == QLatin1String("/committed")) {
            // The document arrives at once; its picture never does, so the load stays open.
            return Response::html(QStringLiteral(
                "<html><head><title>committed</title></head><body><p>committed</p><img src=\"/hang\"></body></html>"));
        }
        const QString to = request.queryValue(QStringLiteral("to"));
        if (path == QLatin1String("/wander")) {
            const QString go = QStringLiteral("location.href = ") + WebPage::scriptString(to) + QLatin1Char(';');
            const bool later = request.queryValue(QStringLiteral("when")) == QLatin1String("later");
            return Response::html(QStringLiteral("<html><head><title>wander</title></head><body><p>wander</p><script>")
                                  + (later ? QStringLiteral("window.onload = function () { setTimeout(function () { %1 }, 100); };").arg(go) : go)
                                  + QStringLiteral("</script></body></html>"));
        }
        if (path == QLatin1String("/redirect"))
            return Response::redirect(to.toUtf8());
        if (path == QLatin1String("/frame")) {
            return Response::html(QStringLiteral("<html><head><title>frame</title></head><body><p>frame</p>"
                                                 "<iframe src=\"%1\"></iframe></body></html>").arg(to.toHtmlEscaped()));
        }
        if (path == QLatin1String("/busy")) {
            // &hold: a picture that never comes keeps the load open.
            const bool hold = request.queryValue(QStringLiteral("hold")) == QLatin1String("1");
            return Response::html(QStringLiteral("<html><body><p>busy</p>")
                                  + (hold ? QStringLiteral("<img src=\"/hang\">") : QString())
                                  + QStringLiteral("<script>") + TestSupport::pingingScript()
                                  + QStringLiteral("</script></body></html>"));
        }
        if (path == QLatin1String("/ping"))
            return Response::bytes(QByteArray(), "text/plain", 204);
        if (path.startsWith(QLatin1String("/empty/")))
            return Response::bytes(QByteArray(), "text/html", path.mid(7).toInt());
        if (path == QLatin1String("/setcookie")) {
            Response r = Response::html(QStringLiteral("<html><body><p>cookie set</p></body></html>"));
            for (const auto& item : QUrlQuery(QString::fromLatin1(request.query)).queryItems())
                r.setCookie(item.first.toLatin1() + '=' + item.second.toLatin1());
            return r;
        }
        if (path == QLatin1String("/cookie")) {
            return Response::html(QStringLiteral("<html><body><pre id=\"cookie\">")
                                  + QString::fromLatin1(request.header("Cookie")) + QStringLiteral("</pre></body></html>"));
        }
        if (path == QLatin1String("/form")) {
            return Response::html(QStringLiteral(
                "<html><body><form action=\"/script\" method=\"get\"><input name=\"q\" value=\"1\">"
                "<input type=\"submit\" id=\"go\" value=\"Go\"></form></body></html>"));
        }
        return Response::html(QStringLiteral(
            "<html><body onload=\"document.forms[0].submit()\"><form action=\"/script\" method=\"post\">"
            "<input name=\"ticket\" value=\"t1\"></form></body></html>"));
    }
};

// Generous: the first load also starts the engine's processes.
const int LoadWait = 20000;

// A text as its UTF-16 code units, so that texts compare exactly whatever they hold.
QString charCodes(const QString& text)
{
    QStringList codes;
    for (const QChar c : text)
        codes.append(QString::number(c.unicode()));
    return codes.join(QLatin1Char(','));
}

QVariant runAndWait(WebPage* page, const QString& script)
{
    auto result = std::make_shared<QVariant>();
    auto answered = std::make_shared<bool>(false);
    page->runJavaScript(script, [result, answered](const QVariant& value) {
        *result = value;
        *answered = true;
    });
    if (!QTest::qWaitFor([answered] { return *answered; }, LoadWait))
        return QStringLiteral("(no answer)");
    return *result;
}

QByteArray getAndWait(QNetworkAccessManager* manager, const QUrl& url, QNetworkReply::NetworkError* error)
{
    std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(LoadWait)) {
        *error = QNetworkReply::TimeoutError;
        return QByteArray();
    }
    *error = reply->error();
    return reply->readAll();
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noEngineBeforeFirstLoad();
    void loadReportsDocumentAfterScripts();
    void replacedLoadReportsOnlyTheLast_data();
    void replacedLoadReportsOnlyTheLast();
    void loadReplacingACommittedPageReportsItsOwn();
    void stopReportsFailureOnce_data();
    void stopReportsFailureOnce();
    void stopWhenIdleDoesNothing();
    void lateEngineSignalsAreNotTaken_data();
    void lateEngineSignalsAreNotTaken();
    void loadEndingWhileThePageMovesOnEndsAlone_data();
    void loadEndingWhileThePageMovesOnEndsAlone();
    void loadReplacingAnotherAtAnyMomentReportsItsOwn();
    void loadRunsOutOfTime();
    void heldLoadWaitsFromItsStart();
    void hangingScriptDoesNotBreakLaterLoads();
    void authenticationRequestFailsAtOnce();
    void failedLoads_data();
    void failedLoads();
    void oversizedDocumentFails();
    void certificates_data();
    void certificates();
    void cookiesSharedWithManager();
    void pageStartedNavigationIsReported();
    void scriptsRunInOrder();
    void scriptString_data();
    void scriptString();
    void viewShowsThePage();
    void deletedPageStaysQuiet();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void writesInPlaceOfNonFiles_data();
    void writesInPlaceOfNonFiles();
    void navigationRule_data();
    void navigationRule();
    void hostOfUrl_data();
    void hostOfUrl();
    void pagesGoOnlyWhereAllowed_data();
    void pagesGoOnlyWhereAllowed();
    void closeStopsThePage_data();
    void closeStopsThePage();

private:
    QString certificate(const char* name) const
    {
        return dataDir.filePath(QLatin1String(name) + QStringLiteral(".pem"));
    }

    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestPlatform::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    sim.addService(new PlatformPages);
    QVERIFY(sim.start());

    // Certificates for the rule's refusals, each with its key beside it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString loopback = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    QVERIFY(!TestSupport::makeCertificate(dataDir.path(), QStringLiteral("stranger"), loopback, now.addDays(-1),
                                          now.addDays(1)).isEmpty());
    QVERIFY(!TestSupport::makeCertificate(dataDir.path(), QStringLiteral("elsewhere"),
                                          QStringLiteral("DNS:elsewhere.test,IP:10.1.2.3"), now.addDays(-1),
                                          now.addDays(1)).isEmpty());
    QVERIFY(!TestSupport::makeCertificate(dataDir.path(), QStringLiteral("expired"), loopback, now.addDays(-30),
                                          now.addDays(-1)).isEmpty());
    QVERIFY(!TestSupport::makeCertificate(dataDir.path(), QStringLiteral("future"), loopback, now.addDays(1),
                                          now.addDays(30)).isEmpty());
    // A stranger's certificate with the simulator's trusted one after it.
    QFile appended(certificate("appended"));
    QVERIFY(appended.open(QIODevice::WriteOnly));
    appended.write(TestSupport::readAll(certificate("stranger")) + TestSupport::readAll(sim.certificateFile()));
    QVERIFY(QFile::copy(dataDir.filePath(QStringLiteral("stranger.key")), dataDir.filePath(QStringLiteral("appended.key"))));
}

void TestPlatform::init()
{
    sim.setFault(CampusSim::Fault::None);
    sim.setCertificate(QString(), QString());
    QSettings().remove(QStringLiteral("network/timeout_ms"));
    QSettings().remove(QStringLiteral("tls/trusted_certificates"));
}

// Must stay the first test: no page of this process has loaded anything yet.
void TestPlatform::noEngineBeforeFirstLoad()
{
    WebPage page;
    QVERIFY(!WebPage::engineCreated());
    QVERIFY(!page.isLoading());
    QVERIFY(page.url().isEmpty());

    // A script has no document to run in yet: it is dropped without starting the engine.
    bool answered = false;
    QVariant value = QStringLiteral("untouched");
    page.runJavaScript(QStringLiteral("1 + 1"), [&](const QVariant& v) {
        answered = true;
        value = v;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!value.isValid());
    QVERIFY(!WebPage::engineCreated());

    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(WebPage::engineCreated());
    QVERIFY(page.isLoading());
    QVERIFY(spy.wait(LoadWait));
}

void TestPlatform::loadReportsDocumentAfterScripts()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    const QString html = spy.at(0).at(1).toString();
    qDebug() << html;
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(html.contains(QLatin1String("<p id=\"state\">scripted</p>")));
    QVERIFY(!page.isLoading());
    QCOMPARE(page.url(), sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 1);
}

void TestPlatform::replacedLoadReportsOnlyTheLast_data()
{
    QTest::addColumn<bool>("waitForRequest");
    QTest::newRow("replaced at once") << false;
    QTest::newRow("replaced while the server answers") << true;
}

void TestPlatform::replacedLoadReportsOnlyTheLast()
{
    QFETCH(bool, waitForRequest);
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    page.load(sim.httpUrl(QStringLiteral("/slow")));
    if (waitForRequest)
        QVERIFY(requests.wait(LoadWait));
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(spy.at(0).at(1).toString().contains(QLatin1String("scripted")));
    // The slow page would have answered by now.
    QVERIFY(!spy.wait(SlowMs + 500));
    QCOMPARE(spy.count(), 1);
}

// The page being replaced has its document already and waits only for a picture: its end, which
// the engine still delivers, belongs to it and not to the load that replaces it.
void TestPlatform::loadReplacingACommittedPageReportsItsOwn()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    page.load(sim.httpUrl(QStringLiteral("/committed")));
    QTRY_VERIFY_WITH_TIMEOUT(sim.requestLog().contains(QStringLiteral("GET /hang")), LoadWait);
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    const QString html = spy.at(0).at(1).toString();
    QVERIFY2(spy.at(0).at(0).toBool() && html.contains(QLatin1String("scripted")), qPrintable(html.left(300)));
    QVERIFY(!spy.wait(1000));
    QCOMPARE(spy.count(), 1);
}

void TestPlatform::stopReportsFailureOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("waitForRequest");
    QTest::newRow("stopped at once") << QStringLiteral("/hang") << false;
    QTest::newRow("stopped while the server holds the request") << QStringLiteral("/hang") << true;
}

void TestPlatform::stopReportsFailureOnce()
{
    QFETCH(QString, path);
    QFETCH(bool, waitForRequest);
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    page.load(sim.httpUrl(path));
    if (waitForRequest)
        QVERIFY(requests.wait(LoadWait));
    page.stop();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QVERIFY(!page.isLoading());
    page.stop();
    QVERIFY(!spy.wait(1000));
    QCOMPARE(spy.count(), 1);

    // Whatever the engine still had to say about the stopped load is not taken for the next one.
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(spy.at(1).at(1).toString().contains(QLatin1String("scripted")));
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 2);
}

void TestPlatform::stopWhenIdleDoesNothing()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.stop();
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    page.stop();
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestPlatform::lateEngineSignalsAreNotTaken_data()
{
    QTest::addColumn<bool>("stopWhenStarted");
    QTest::newRow("replaced when the engine has finished but not yet told") << false;
    QTest::newRow("stopped when the engine has started but not yet told") << true;
}

void TestPlatform::lateEngineSignalsAreNotTaken()
{
    QFETCH(bool, stopWhenStarted);
    WebPage page;
    std::unique_ptr<QWebEngineView> view(qobject_cast<QWebEngineView*>(page.view(nullptr)));
    QWebEnginePage* engine = view->page();
    QSignalSpy spy(&page, &WebPage::loadFinished);
    bool startTold = false;
    bool engineLoaded = false;
    bool acted = false;
    connect(engine, &QWebEnginePage::loadStarted, this, [&] { startTold = true; });
    // The engine's own state changes before its signals, queued, arrive.
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (acted)
            return;
        if (stopWhenStarted && engine->isLoading() && !startTold) {
            acted = true;
            page.stop();
        } else if (!stopWhenStarted) {
            if (engine->isLoading()) {
                engineLoaded = true;
            } else if (engineLoaded && spy.isEmpty()) {
                acted = true;
                page.load(sim.httpUrl(QStringLiteral("/form")));
            }
        }
    });
    poll.start();
    page.load(sim.httpUrl(stopWhenStarted ? QStringLiteral("/slow") : QStringLiteral("/script")));
    QTRY_VERIFY_WITH_TIMEOUT(acted, LoadWait);
    poll.stop();

    if (stopWhenStarted) {
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!spy.wait(1000));
        page.load(sim.httpUrl(QStringLiteral("/form")));
    }
    const int reports = stopWhenStarted ? 2 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), reports, LoadWait);
    qDebug() << spy.last();
    QCOMPARE(spy.last().at(0).toBool(), true);
    QVERIFY(spy.last().at(1).toString().contains(QLatin1String("<form")));
    QVERIFY(!spy.wait(1000));
    QCOMPARE(spy.count(), reports);
}

void TestPlatform::loadEndingWhileThePageMovesOnEndsAlone_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("stopped when the page sets off") << true;
    QTest::newRow("out of time once the page has arrived") << false;
}

// The load has ended and its html is on its way when the page sets off by itself. The load then
// ends (stopped, or out of time since the html never comes), and the page's own navigation goes
// with it: nothing more is reported.
void TestPlatform::loadEndingWhileThePageMovesOnEndsAlone()
{
    QFETCH(bool, stop);
    // Long enough for the page's own navigation to end first.
    const int timeoutMs = stop ? 1000 : 5000;
    QSettings().setValue(QStringLiteral("network/timeout_ms"), timeoutMs);
    // Another site, so that the navigation gets a renderer of its own and ends.
    const QString otherName = QStringLiteral("localhost:%1").arg(sim.httpPort());
    WebPage page;
    page.allowHosts({otherName});
    std::unique_ptr<QWebEngineView> view(qobject_cast<QWebEngineView*>(page.view(nullptr)));
    QWebEnginePage* engine = view->page();
    QSignalSpy spy(&page, &WebPage::loadFinished);
    bool moved = false;
    bool acted = false;
    bool htmlStillDue = false;
    // The engine emits this just before the loadingChanged that the page follows: the script
    // goes to the renderer ahead of the page's request for the html, which the renderer, busy
    // for good, never answers.
    connect(engine, &QWebEnginePage::loadFinished, this, [&](bool ok) {
        if (moved || !ok)
            return;
        moved = true;
        engine->runJavaScript(QStringLiteral("for (;;) {}"));
        engine->load(stop ? sim.httpUrl(QStringLiteral("/hang"))
                          : QUrl(QStringLiteral("http://%1/script").arg(otherName)));
    });
    // Connected after the page's own handler, which has taken the change when this runs.
    connect(engine, &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo& info) {
        const auto awaited = stop ? QWebEngineLoadingInfo::LoadStartedStatus
                                  : QWebEngineLoadingInfo::LoadSucceededStatus;
        if (!moved || acted || info.status() != awaited)
            return;
        acted = true;
        htmlStillDue = spy.isEmpty();
        if (stop)
            page.stop();
    });
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QTRY_VERIFY_WITH_TIMEOUT(acted, LoadWait);
    QVERIFY(htmlStillDue);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, LoadWait);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!page.isLoading());
    // Beyond the bounded wait of anything still running.
    QVERIFY(!spy.wait(timeoutMs + 1000));
    QCOMPARE(spy.count(), 1);
}

// The engine has no moment at which a replacing load is safe to issue and none that a test can
// pick: the second load goes in at every millisecond of the first one's life, round after round.
void TestPlatform::loadReplacingAnotherAtAnyMomentReportsItsOwn()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    const int window = 40;
    for (int round = 0; round < 4 * window; ++round) {
        spy.clear();
        int before = -1;
        QObject scope;
        page.load(sim.httpUrl(QStringLiteral("/script")));
        QTimer::singleShot(round % window, &scope, [&] {
            before = spy.count();
            page.load(sim.httpUrl(QStringLiteral("/form")));
        });
        QTRY_VERIFY_WITH_TIMEOUT(before >= 0 && spy.count() > before, LoadWait);
        const QList<QVariant> report = spy.at(before);
        QVERIFY2(report.at(0).toBool() && report.at(1).toString().contains(QLatin1String("<form")),
                 qPrintable(QStringLiteral("replaced after %1 ms: %2, \"%3\"")
                                .arg(round % window)
                                .arg(report.at(0).toBool())
                                .arg(report.at(1).toString().left(200))));
    }
    QVERIFY(!spy.wait(1000));
}

void TestPlatform::loadRunsOutOfTime()
{
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 400);
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    QElapsedTimer clock;
    clock.start();
    page.load(sim.httpUrl(QStringLiteral("/hang")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 1);

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    getAndWait(page.networkAccessManager(), sim.httpUrl(QStringLiteral("/hang")), &error);
    QCOMPARE(error, QNetworkReply::OperationCanceledError);
}

// A held load's wait runs from load(), not from the release: held for half of it, it fails
// before the load of another page that started just after it without waiting.
void TestPlatform::heldLoadWaitsFromItsStart()
{
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 1200);
    WebPage held;
    WebPage running;
    // Its engine is there: its load does not wait.
    running.networkAccessManager();
    QStringList ends;
    connect(&held, &WebPage::loadFinished, this, [&ends](bool ok) { ends.append(QStringLiteral("held %1").arg(ok)); });
    connect(&running, &WebPage::loadFinished, this, [&ends](bool ok) { ends.append(QStringLiteral("running %1").arg(ok)); });
    WebPage::holdEngine();
    const auto release = qScopeGuard([] { WebPage::releaseEngine(); });
    held.load(sim.httpUrl(QStringLiteral("/hang")));
    running.load(sim.httpUrl(QStringLiteral("/hang")));
    QVERIFY(held.isLoading());
    QTimer::singleShot(600, this, [] { WebPage::releaseEngine(); });
    QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, LoadWait);
    QCOMPARE(ends, (QStringList{QStringLiteral("held 0"), QStringLiteral("running 0")}));
}

void TestPlatform::hangingScriptDoesNotBreakLaterLoads()
{
    // A page whose script never returns keeps its renderer busy for good; the load runs out of
    // time, and the loads after it must still work.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 2000);
    sim.setFault(CampusSim::Fault::HangScript);
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(StartPage));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), false);

    sim.setFault(CampusSim::Fault::None);
    QSettings().setValue(QStringLiteral("network/timeout_ms"), LoadWait);
    for (int i = 1; i <= 2; ++i) {
        page.load(sim.httpUrl(StartPage));
        QVERIFY(spy.count() > i || spy.wait(LoadWait + 5000));
        QCOMPARE(spy.count(), i + 1);
        QCOMPARE(spy.at(i).at(0).toBool(), true);
        QVERIFY(spy.at(i).at(1).toString().contains(QLatin1String("Horaires des classes")));
    }
    QCOMPARE(runAndWait(&page, QStringLiteral("document.title")).toString(), QStringLiteral("Horaires des classes"));
}

void TestPlatform::authenticationRequestFailsAtOnce()
{
    // No prompt, no credentials: the page asking for them fails on its first answer.
    sim.setFault(CampusSim::Fault::Auth);
    sim.clearRequestLog();
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(StartPage));
    QVERIFY(spy.wait(LoadWait));
    qDebug() << sim.requestLog();
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QCOMPARE(sim.requestLog(), QStringList{QStringLiteral("GET ") + StartPage});
    QVERIFY(!QApplication::activeModalWidget());

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    getAndWait(page.networkAccessManager(), sim.httpUrl(StartPage), &error);
    QCOMPARE(error, QNetworkReply::AuthenticationRequiredError);
    QCOMPARE(sim.requestLog().size(), 2);
}

void TestPlatform::failedLoads_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<CampusSim::Fault>("fault");
    const CampusSim::Fault none = CampusSim::Fault::None;
    QTest::newRow("404 with a body") << sim.httpUrl(QStringLiteral("/nowhere")) << none;
    QTest::newRow("500 with a body") << sim.httpUrl(StartPage) << CampusSim::Fault::Http500;
    QTest::newRow("404 without a body") << sim.httpUrl(QStringLiteral("/empty/404")) << none;
    QTest::newRow("500 without a body") << sim.httpUrl(QStringLiteral("/empty/500")) << none;
    QTest::newRow("body cut short") << sim.httpUrl(StartPage) << CampusSim::Fault::CutBody;
    QTest::newRow("connection refused") << sim.httpUrl(StartPage) << CampusSim::Fault::Refuse;
}

void TestPlatform::failedLoads()
{
    QFETCH(QUrl, url);
    QFETCH(CampusSim::Fault, fault);
    sim.setFault(fault);
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(url);
    QVERIFY(spy.wait(LoadWait));
    qDebug() << spy.at(0);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QVERIFY(!spy.wait(300));
    QCOMPARE(spy.count(), 1);

    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    getAndWait(page.networkAccessManager(), url, &error);
    qDebug() << error;
    QVERIFY(error != QNetworkReply::NoError);
}

void TestPlatform::oversizedDocumentFails()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.setHtml(QStringLiteral("<p>") + QString(3 * 1024 * 1024, QLatin1Char('x')) + QStringLiteral("</p>"),
                 sim.httpUrl(QStringLiteral("/")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), false);

    page.setHtml(QStringLiteral("<p id=\"small\">fits</p>"), sim.httpUrl(QStringLiteral("/")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(spy.at(1).at(1).toString().contains(QLatin1String("fits")));
}

void TestPlatform::certificates_data()
{
    // The server's certificate (with its key) and the trusted file; empty names stand for the
    // simulator's own certificate and for no trusted file.
    QTest::addColumn<QString>("served");
    QTest::addColumn<QString>("trustedFile");
    QTest::addColumn<CampusSim::Fault>("fault");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QNetworkReply::NetworkError>("managerError");
    const CampusSim::Fault none = CampusSim::Fault::None;
    const auto refused = QNetworkReply::SslHandshakeFailedError;
    const QString own = sim.certificateFile();
    // The engine remembers a certificate it was told to accept for the rest of the run, so the
    // refusals come first.
    QTest::newRow("no trusted file") << QString() << QString() << none << false << refused;
    QTest::newRow("file without this certificate") << QString() << certificate("stranger") << none << false << refused;
    QTest::newRow("missing file") << QString() << dataDir.filePath(QStringLiteral("none.pem")) << none << false
                                  << refused;
    QTest::newRow("trusted certificate appended after the server's own")
        << certificate("appended") << own << none << false << refused;
    QTest::newRow("trusted certificate for another host")
        << certificate("elsewhere") << certificate("elsewhere") << none << false << refused;
    QTest::newRow("trusted certificate expired")
        << certificate("expired") << certificate("expired") << none << false << refused;
    QTest::newRow("trusted certificate not yet valid")
        << certificate("future") << certificate("future") << none << false << refused;
    QTest::newRow("trusted certificate") << QString() << own << none << true << QNetworkReply::NoError;
    QTest::newRow("trusted, but the server fails") << QString() << own << CampusSim::Fault::Http500 << false
                                                   << QNetworkReply::InternalServerError;
}

void TestPlatform::certificates()
{
    QFETCH(QString, served);
    QFETCH(QString, trustedFile);
    QFETCH(CampusSim::Fault, fault);
    QFETCH(bool, loaded);
    QFETCH(QNetworkReply::NetworkError, managerError);
    if (!served.isEmpty())
        QVERIFY(sim.setCertificate(served, QString(served).replace(QLatin1String(".pem"), QLatin1String(".key"))));
    if (!trustedFile.isEmpty())
        QSettings().setValue(QStringLiteral("tls/trusted_certificates"), trustedFile);
    sim.setFault(fault);
    const QUrl url = sim.httpsUrl(SecurePath);

    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(url);
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), loaded);
    QCOMPARE(spy.at(0).at(1).toString().contains(QLatin1String("scripted")), loaded);

    // The page's manager and a plain one apply the same rule.
    NetworkAccess door;
    for (QNetworkAccessManager* manager : {page.networkAccessManager(), static_cast<QNetworkAccessManager*>(&door)}) {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        const QByteArray body = getAndWait(manager, url, &error);
        qDebug() << error;
        QCOMPARE(error, managerError);
        QCOMPARE(body.contains("served"), loaded);
    }
}

void TestPlatform::cookiesSharedWithManager()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    QNetworkAccessManager* manager = page.networkAccessManager();

    // Set by a page, sent by the manager.
    page.load(sim.httpUrl(QStringLiteral("/setcookie?session=fromPage")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    const QByteArray echoed = getAndWait(manager, sim.httpUrl(QStringLiteral("/cookie")), &error);
    qDebug() << echoed;
    QCOMPARE(error, QNetworkReply::NoError);
    QVERIFY(echoed.contains("session=fromPage"));

    // Set through the manager, sent by the page.
    getAndWait(manager, sim.httpUrl(QStringLiteral("/setcookie?other=fromManager")), &error);
    QCOMPARE(error, QNetworkReply::NoError);
    page.load(sim.httpUrl(QStringLiteral("/cookie")));
    QVERIFY(spy.wait(LoadWait));
    const QString html = spy.at(1).at(1).toString();
    qDebug() << html;
    QVERIFY(html.contains(QLatin1String("other=fromManager")));
    QVERIFY(html.contains(QLatin1String("session=fromPage")));

    // A page changes a cookie: the manager sends the new value.
    page.load(sim.httpUrl(QStringLiteral("/setcookie?session=changed")));
    QVERIFY(spy.wait(LoadWait));
    const QByteArray changed = getAndWait(manager, sim.httpUrl(QStringLiteral("/cookie")), &error);
    qDebug() << changed;
    QVERIFY(changed.contains("session=changed"));
    QVERIFY(!changed.contains("fromPage"));
}

void TestPlatform::pageStartedNavigationIsReported()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(QStringLiteral("/form")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);

    page.runJavaScript(QStringLiteral("document.getElementById('go').click()"));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(spy.at(1).at(1).toString().contains(QLatin1String("scripted")));
    QCOMPARE(page.url(), sim.httpUrl(QStringLiteral("/script?q=1")));
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 2);

    // A page that moves on as soon as it has loaded: each document is reported, the last one
    // being where the page came to rest.
    spy.clear();
    page.load(sim.httpUrl(QStringLiteral("/autosubmit")));
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(1).toString().contains(QLatin1String("scripted")), LoadWait);
    QVERIFY(!spy.wait(1000));
    qDebug() << spy;
    QVERIFY(sim.requestLog().contains(QStringLiteral("POST /script")));
    for (const QList<QVariant>& report : spy)
        QCOMPARE(report.at(0).toBool(), true);
    QVERIFY(spy.count() <= 2);
}

void TestPlatform::scriptsRunInOrder()
{
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.setHtml(QStringLiteral("<html><body><p id=\"log\"></p></body></html>"), sim.httpUrl(QStringLiteral("/")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);

    QStringList expected;
    QStringList answers;
    for (int i = 0; i < 40; ++i) {
        expected.append(QString::number(i));
        // Every other script has no result callback: order must not depend on that.
        const QString script = QStringLiteral("document.getElementById('log').textContent += '%1,'; %1").arg(i);
        if (i % 2)
            page.runJavaScript(script);
        else
            page.runJavaScript(script, [&answers](const QVariant& v) { answers.append(v.toString()); });
    }
    const QString log = runAndWait(&page, QStringLiteral("document.getElementById('log').textContent")).toString();
    qDebug() << log;
    QCOMPARE(log, expected.join(QLatin1Char(',')) + QLatin1Char(','));
    QStringList evens;
    for (int i = 0; i < 40; i += 2)
        evens.append(QString::number(i));
    QCOMPARE(answers, evens);
}

void TestPlatform::scriptString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << QStringLiteral("abc d") << QStringLiteral("'abc d'");
    QTest::newRow("empty") << QString() << QStringLiteral("''");
    QTest::newRow("single quote") << QStringLiteral("it's") << QStringLiteral("'it\\'s'");
    QTest::newRow("double quote") << QStringLiteral("say \"x\"") << QStringLiteral("'say \\\"x\\\"'");
    QTest::newRow("backslash") << QStringLiteral("a\\b\\") << QStringLiteral("'a\\\\b\\\\'");
    QTest::newRow("quote after backslash") << QStringLiteral("\\'") << QStringLiteral("'\\\\\\''");
    QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc") << QStringLiteral("'a\\nb\\r\\nc'");
    QTest::newRow("line and paragraph separators")
        << QString::fromUtf16(u"a\u2028b\u2029c") << QStringLiteral("'a\\u2028b\\u2029c'");
    QTest::newRow("end of a script element")
        << QStringLiteral("</script><script>alert(1)</script>")
        << QStringLiteral("'<\\/script><script>alert(1)<\\/script>'");
    QTest::newRow("slash alone") << QStringLiteral("a/b </") << QStringLiteral("'a/b <\\/'");
    QTest::newRow("control characters")
        << QString::fromUtf16(u"\u0000\u0001\t\u001f\u007f", 5) << QStringLiteral("'\\u0000\\u0001\\u0009\\u001f\\u007f'");
    QTest::newRow("accents and symbols") << QString::fromUtf16(u"Caf\u00e9 \u20ac \U0001F600")
                                         << QString::fromUtf16(u"'Caf\u00e9 \u20ac \U0001F600'");
    QTest::newRow("lone surrogates") << QString::fromUtf16(u"a\xd800" u"b\xdc00")
                                     << QStringLiteral("'a\\ud800b\\udc00'");
    QTest::newRow("closing a statement") << QStringLiteral("'; document.title='owned'; '")
                                         << QStringLiteral("'\\'; document.title=\\'owned\\'; \\''");
}

void TestPlatform::scriptString()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    const QString actual = WebPage::scriptString(text);
    qDebug() << actual;
    QCOMPARE(actual, literal);

    // The literal gives back the very text, in a script and written into a script element.
    static WebPage* page = nullptr;
    if (!page)
        page = new WebPage(this);
    QSignalSpy spy(page, &WebPage::loadFinished);
    page->setHtml(QStringLiteral("<html><head><title>kept</title><script>window.value = ") + actual
                      + QStringLiteral(";</script></head><body></body></html>"),
                  sim.httpUrl(QStringLiteral("/")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    const QString codes = QStringLiteral("Array.prototype.map.call(%1, function (c) { return c.charCodeAt(0); }).join(',')");
    QCOMPARE(runAndWait(page, codes.arg(actual)).toString(), charCodes(text));
    QCOMPARE(runAndWait(page, codes.arg(QStringLiteral("window.value"))).toString(), charCodes(text));
    QCOMPARE(runAndWait(page, QStringLiteral("document.title")).toString(), QStringLiteral("kept"));
}

void TestPlatform::viewShowsThePage()
{
    QWidget window;
    window.resize(800, 480);
    auto* page = new WebPage;
    auto* view = qobject_cast<QWebEngineView*>(page->view(&window));
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), &window);
    QCOMPARE(page->view(&window), view);
    view->resize(800, 480);
    window.show();

    QSignalSpy spy(page, &WebPage::loadFinished);
    page->setHtml(QStringLiteral("<html><body><h1>Map of BC 410</h1><img src=\"/nothing.png\"></body></html>"),
                  sim.httpUrl(QStringLiteral("/map/")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(view->url(), sim.httpUrl(QStringLiteral("/map/")));
    // The relative link was taken against the base address.
    QTRY_VERIFY(sim.requestLog().contains(QStringLiteral("GET /nothing.png")));

    // The view outlives its page without harm.
    delete page;
    view->resize(640, 400);
    QVERIFY(!view->grab().isNull());
}

void TestPlatform::deletedPageStaysQuiet()
{
    // Deleted while loading, while its html is read, and by a receiver of its report.
    for (const QString& path : {QStringLiteral("/slow"), QStringLiteral("/script")}) {
        auto* page = new WebPage;
        page->load(sim.httpUrl(path));
        QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
        QVERIFY(requests.wait(LoadWait));
        delete page;
    }
    auto* page = new WebPage;
    QPointer<WebPage> guard(page);
    bool reported = false;
    connect(page, &WebPage::loadFinished, this, [&] {
        reported = true;
        delete page;
    });
    page->load(sim.httpUrl(QStringLiteral("/script")));
    QTRY_VERIFY_WITH_TIMEOUT(reported, LoadWait);
    QVERIFY(!guard);

    // Other pages still work.
    WebPage other;
    QSignalSpy spy(&other, &WebPage::loadFinished);
    other.load(sim.httpUrl(QStringLiteral("/script")));
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestPlatform::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file") << "link" << true;
    QTest::newRow("empty file") << "empty" << true;
    QTest::newRow("as large as allowed") << "full" << true;
    QTest::newRow("one byte too large") << "large" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("dangling link") << "dangling" << false;
}

// A FIFO would block the read for ever and /dev/zero would never end it: neither is opened.
void TestPlatform::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    const qint64 cap = 8;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("data"));
    QByteArray content;
    auto writeFile = [](const QString& name, const QByteArray& bytes) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (kind == QLatin1String("file") || kind == QLatin1String("link")) {
        content = "feed";
        const QString target = kind == QLatin1String("link") ? folder.filePath(QStringLiteral("target")) : path;
        QVERIFY(writeFile(target, content));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(path, content));
    } else if (kind == QLatin1String("full") || kind == QLatin1String("large")) {
        content = QByteArray(kind == QLatin1String("full") ? cap : cap + 1, 'x');
        QVERIFY(writeFile(path, content));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), path));
    }

    QCOMPARE(WholeFile::isRegular(path), read || kind == QLatin1String("large"));
    const std::optional<QByteArray> got = WholeFile::read(path, cap);
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(*got, content);
}

void TestPlatform::writesInPlaceOfNonFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("fifo") << "fifo" << true;
    QTest::newRow("link to a fifo") << "link" << true;
    QTest::newRow("folder") << "folder" << false;
}

// The content takes the place of a FIFO (or of the link to it), never goes into it; a folder
// stays as it is and the write fails.
void TestPlatform::writesInPlaceOfNonFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("data"));
    const QString fifo = kind == QLatin1String("link") ? folder.filePath(QStringLiteral("fifo")) : path;
    int reader = -1;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(fifo, path));
        // Held open so that a write into the FIFO goes through instead of waiting for a reader.
        reader = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(reader >= 0);
    }

    QCOMPARE(WholeFile::write(path, "content"), written);
    if (reader >= 0)
        ::close(reader);
    const QFileInfo info(path);
    if (written) {
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(WholeFile::read(path, 100), std::optional<QByteArray>("content"));
    } else {
        QVERIFY(info.isDir());
    }
}

void TestPlatform::navigationRule_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<bool>("allowed");
    const QStringList sim = {QStringLiteral("127.0.0.1:8080")};
    const QStringList edu = {QStringLiteral("www.example.edu")};
    QTest::newRow("same host and port") << QUrl("http://127.0.0.1:8080/mobile.php?x=1") << sim << true;
    QTest::newRow("https on the same host and port") << QUrl("https://127.0.0.1:8080/") << sim << true;
    QTest::newRow("another port") << QUrl("http://127.0.0.1:8081/") << sim << false;
    QTest::newRow("another name of the same address") << QUrl("http://localhost:8080/") << sim << false;
    QTest::newRow("no port: http's own") << QUrl("http://www.example.edu/a") << edu << true;
    QTest::newRow("no port: https's own") << QUrl("https://www.example.edu/a") << edu << true;
    QTest::newRow("no port: its own written out") << QUrl("http://www.example.edu:80/") << edu << true;
    QTest::newRow("no port: any other") << QUrl("http://www.example.edu:8080/") << edu << false;
    QTest::newRow("no port: the other scheme's") << QUrl("http://www.example.edu:443/") << edu << false;
    QTest::newRow("host in capitals") << QUrl("http://WWW.Example.EDU/") << edu << true;
    QTest::newRow("entry in capitals") << QUrl("http://www.example.edu/") << QStringList{"WWW.EXAMPLE.EDU"} << true;
    QTest::newRow("second entry") << QUrl("http://www.example.edu/") << QStringList{"127.0.0.1:8080", "www.example.edu"}
                                  << true;
    QTest::newRow("a host below") << QUrl("http://evil.www.example.edu/") << edu << false;
    QTest::newRow("a host that starts alike") << QUrl("http://www.example.edu.evil.test/") << edu << false;
    QTest::newRow("IPv6") << QUrl("http://[::1]:8080/") << QStringList{"[::1]:8080"} << true;
    QTest::newRow("local file") << QUrl("file:///etc/hostname") << edu << false;
    QTest::newRow("local file named after the host") << QUrl("file://www.example.edu/etc/hostname") << edu << false;
    QTest::newRow("program's resources") << QUrl("qrc:/images/warning.png") << edu << false;
    QTest::newRow("data") << QUrl("data:text/html,<p>x</p>") << edu << false;
    QTest::newRow("about:blank") << QUrl("about:blank") << edu << false;
    QTest::newRow("javascript") << QUrl("javascript:alert(1)") << edu << false;
    QTest::newRow("ftp") << QUrl("ftp://www.example.edu/") << edu << false;
    QTest::newRow("no hosts") << QUrl("http://www.example.edu/") << QStringList() << false;
    QTest::newRow("empty entry") << QUrl("http://www.example.edu/") << QStringList{""} << false;
    QTest::newRow("entry with a path") << QUrl("http://www.example.edu/x") << QStringList{"www.example.edu/x"} << false;
    QTest::newRow("entry with credentials") << QUrl("http://www.example.edu/") << QStringList{"me@www.example.edu"}
                                            << false;
}

void TestPlatform::navigationRule()
{
    QFETCH(QUrl, url);
    QFETCH(QStringList, hosts);
    QFETCH(bool, allowed);
    QCOMPARE(NavigationRule::allows(url, hosts), allowed);
}

void TestPlatform::hostOfUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("with a port") << QUrl("http://127.0.0.1:8080/x?y") << "127.0.0.1:8080";
    QTest::newRow("without one") << QUrl("https://www.example.edu/") << "www.example.edu";
    QTest::newRow("IPv6") << QUrl("http://[::1]:81/") << "[::1]:81";
    QTest::newRow("credentials left out") << QUrl("http://me:secret@www.example.edu/") << "www.example.edu";
    QTest::newRow("no host") << QUrl("file:///etc/hostname") << "";
}

void TestPlatform::hostOfUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, host);
    QCOMPARE(NavigationRule::hostOf(url), host);
    if (!host.isEmpty())
        QVERIFY(NavigationRule::allows(url, {host}));
}

void TestPlatform::pagesGoOnlyWhereAllowed_data()
{
    // How the page sets off: "load" (the URL given to load()), "page" (a script while it loads),
    // "later" (a script once it has loaded), "redirect", "frame", "document" (setHtml()'s
    // document while it loads) and "document later".
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("added");  // given to allowHosts()
    QTest::addColumn<bool>("allowed");
    int row = 0;
    // Each target's query is its own, so the request log tells whether it was asked for.
    const auto script = [&row](const QString& host) { return QStringLiteral("http://%1/script?t=%2").arg(host).arg(++row); };
    const QString own = sim.httpHost();
    const QString otherName = QStringLiteral("localhost:%1").arg(sim.httpPort());
    const QString otherPort = QStringLiteral("127.0.0.1:%1").arg(sim.httpsPort());
    const QString file = QStringLiteral("file:///etc/hostname");
    const QString resource = QStringLiteral("qrc:/images/warning.png");

    QTest::newRow("load of a local file") << "load" << file << QString() << false;
    QTest::newRow("load of the program's resources") << "load" << resource << QString() << false;
    QTest::newRow("page to its own host") << "page" << script(own) << QString() << true;
    QTest::newRow("page to another name of its host") << "page" << script(otherName) << QString() << false;
    QTest::newRow("page to another port") << "page" << script(otherPort) << QString() << false;
    QTest::newRow("page to an added host") << "page" << script(otherName) << otherName << true;
    QTest::newRow("page to the program's resources") << "page" << resource << QString() << false;
    QTest::newRow("page once loaded, to its own host") << "later" << script(own) << QString() << true;
    QTest::newRow("page once loaded, to another host") << "later" << script(otherName) << QString() << false;
    QTest::newRow("redirect to its own host") << "redirect" << script(own) << QString() << true;
    QTest::newRow("redirect to another host") << "redirect" << script(otherName) << QString() << false;
    QTest::newRow("frame of its own host") << "frame" << script(own) << QString() << true;
    QTest::newRow("frame of another host") << "frame" << script(otherName) << QString() << false;
    QTest::newRow("document to its own host") << "document" << script(own) << QString() << true;
    QTest::newRow("document to another host") << "document" << script(otherName) << QString() << false;
    QTest::newRow("document to a local file") << "document" << file << QString() << false;
    QTest::newRow("document to the program's resources") << "document" << resource << QString() << false;
    QTest::newRow("document once loaded, to a local file") << "document later" << file << QString() << false;
}

void TestPlatform::pagesGoOnlyWhereAllowed()
{
    QFETCH(QString, start);
    QFETCH(QString, to);
    QFETCH(QString, added);
    QFETCH(bool, allowed);
    const bool later = start.endsWith(QLatin1String("later"));
    const bool frame = start == QLatin1String("frame");
    sim.clearRequestLog();

    WebPage page;
    if (!added.isEmpty())
        page.allowHosts({added});
    QSignalSpy spy(&page, &WebPage::loadFinished);
    if (start.startsWith(QLatin1String("document"))) {
        const QString go = QStringLiteral("location.href = ") + WebPage::scriptString(to) + QLatin1Char(';');
        page.setHtml(QStringLiteral("<html><head><title>document</title></head><body><p>document</p><script>")
                         + (later ? QStringLiteral("window.onload = function () { setTimeout(function () { %1 }, 100); };").arg(go)
                                  : go)
                         + QStringLiteral("</script></body></html>"),
                     sim.httpUrl(QStringLiteral("/document/")));
    } else if (start == QLatin1String("load")) {
        page.load(QUrl(to));
    } else {
        QUrl url = sim.httpUrl(start == QLatin1String("redirect") ? QStringLiteral("/redirect")
                               : frame                           ? QStringLiteral("/frame")
                                                                 : QStringLiteral("/wander"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("to"), to);
        if (later)
            query.addQueryItem(QStringLiteral("when"), QStringLiteral("later"));
        url.setQuery(query);
        page.load(url);
    }
    // One report, and one more for a navigation the loaded page starts by itself.
    const int reports = later ? 2 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), reports, LoadWait);
    QVERIFY(!spy.wait(1000));
    qDebug() << spy << sim.requestLog();
    QCOMPARE(spy.count(), reports);
    if (later)
        QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.last().at(0).toBool(), allowed || frame);
    QCOMPARE(spy.last().at(1).toString().contains(QLatin1String("scripted")), allowed && !frame);

    const QUrl target(to);
    if (target.scheme() == QLatin1String("http"))
        QCOMPARE(sim.requestLog().contains(QStringLiteral("GET /script?") + target.query()), allowed);
    // What the page shows: the target's document only when it may go there, and never a local one.
    const QString title = runAndWait(&page, QStringLiteral("document.title")).toString();
    QCOMPARE(title == QLatin1String("script"), allowed && !frame);
    const QString protocol = runAndWait(&page, QStringLiteral("location.protocol")).toString();
    qDebug() << title << protocol << page.url();
    QVERIFY(protocol != QLatin1String("file:") && protocol != QLatin1String("qrc:"));
    QCOMPARE(page.url() == target, allowed && !frame);
}

void TestPlatform::closeStopsThePage_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("once loaded") << true;
    QTest::newRow("while loading") << false;
}

void TestPlatform::closeStopsThePage()
{
    QFETCH(bool, loaded);
    int pings = 0;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&pings](const QString& line) {
        if (line.startsWith(QLatin1String("GET /ping")))
            ++pings;
    });
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(loaded ? QStringLiteral("/busy") : QStringLiteral("/busy?hold=1")));
    if (loaded) {
        QVERIFY(spy.wait(LoadWait));
        QCOMPARE(spy.at(0).at(0).toBool(), true);
    }
    // Its script works: the first request, and at least one of those that follow.
    QTRY_VERIFY_WITH_TIMEOUT(pings >= 2, LoadWait);
    QCOMPARE(page.isLoading(), !loaded);

    page.close();
    QVERIFY(!page.isLoading());
    QVERIFY(page.url().isEmpty());
    QVERIFY2(TestSupport::fallsQuiet([&pings] { return pings; }), qPrintable(QString::number(pings)));
    QCOMPARE(spy.count(), loaded ? 1 : 0);

    // A script has no document to run in any more: it is answered with nothing.
    bool answered = false;
    QVariant value = QStringLiteral("untouched");
    page.runJavaScript(QStringLiteral("document.title"), [&](const QVariant& v) {
        answered = true;
        value = v;
    });
    QTRY_VERIFY(answered);
    QVERIFY(!value.isValid());

    // The next load gets a document of its own.
    page.load(sim.httpUrl(QStringLiteral("/script")));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), loaded ? 2 : 1, LoadWait);
    QCOMPARE(spy.last().at(0).toBool(), true);
    QVERIFY(spy.last().at(1).toString().contains(QLatin1String("scripted")));
    disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr);
}

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
