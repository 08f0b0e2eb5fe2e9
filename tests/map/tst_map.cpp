/*
 * Opens the map view against a simulated campus and checks what it shows, what it sends and what
 * it refuses. A view first loads the service's mobile page, then posts a search for the room in
 * that page's session and shows the cleaned answer; the tests read its progress from the status
 * line, the web view, the window title and the count of finished loads. The pure text functions of
 * MapSearch and the simulator's own answers are tested apart, without a view. One simulator and
 * one settings store serve the whole run, so init() and cleanup() put faults, options, hosts and
 * recorded searches back around each row.
 */
#include "testsupport.h"

#include "campussim.h"
#include "mapservice.h"
#include "timetableservice.h"

#include "app/homewidget.h"
#include "app/process.h"
#include "app/window.h"
#include "map/mapsearch.h"
#include "map/mapwidget.h"
#include "platform/locations.h"
#include "platform/webpage.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using CampusSim::Fault;
using CampusSim::MapService;
using CampusSim::TimetableService;

// Lets a Fault travel inside a QVariant, which the test table needs for its column of that type
// and for QFETCH in faults(). The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Fault)

namespace {

// Upper bound in milliseconds for waits that are expected to succeed. The waits poll or listen for
// a signal, so a passing test ends as soon as its condition holds and does not spend this time.
const int LoadWait = 30000;
// The bounded wait of pages and requests while faults are staged: long enough for a loaded
// machine, short enough that a hanging service ends a row quickly.
const int FaultTimeoutMs = 6000;
// The same wait in a row that runs into it on purpose: still far beyond what the map page takes
// on a loaded machine, which the rows of a search that never ends load first.
const int RunOutTimeoutMs = 2000;

// The fixed fields that follow the room in a search. requestBody() compares byte for byte, so
// their order counts as much as their values.
const QByteArray SearchTail = "&dosearch=Go!&posted=1&selection_type=&selection_coords=&tool=pan";

// The states a map view can be seen in. MapProbe::outcome() returns one of the first four;
// ShownOrReplyError is an expectation in the fault table, for a row whose result depends on random
// bytes.
enum Outcome { Waiting, Shown, Unreachable, ReplyError, ShownOrReplyError };

// Waits in short steps, as QTRY_VERIFY does: QTest::qWaitFor hands the whole timeout to one
// processEvents(), which keeps the web engine's steady stream of events going and looks at the
// condition only seconds later.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is looked at before the clock, so one that already holds returns true without
    // running the event loop, and one that comes true during the last step still counts. A wait
    // can overrun its timeout by about one step of 20 ms.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A map view opened the way the next-course card opens it, and what shows its state: the status
// line, the web view and the page's reports.
struct MapProbe
{
    // Opens the map and looks up its parts from outside, by type. If no map appears the remaining
    // pointers stay null, so a test has to check valid() before it calls outcome() or evaluate(),
    // which dereference them without a test of their own.
    explicit MapProbe(const QString& room, const QSize& size = QSize(800, 480))
    {
        window.resize(size);
        window.show();
        window.dashboard()->displayRoomMap(room);
        map = window.findChild<MapWidget*>();
        if (!map)
            return;
        status = map->findChild<QLabel*>();
        // The view is found by exclusion: the map's direct child that is not the status label. A
        // further direct child widget in MapWidget would make this pick whichever comes last.
        for (QWidget* child : map->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != status)
                view = child;
        }
        page = map->findChild<WebPage*>();
        if (page)
            loads = std::make_unique<QSignalSpy>(page, &WebPage::loadFinished);
        // Records the titles in the order they are set, since windowTitle() alone would show just
        // the latest. The lambda holds the probe's address, so a probe has to stay where it was
        // built.
        QObject::connect(map, &QWidget::windowTitleChanged, map, [this](const QString& title) { titles << title; });
    }

    bool valid() const { return map && status && view && page && loads; }

    // Reads the state from what is visible instead of asking the map. It is a snapshot: settle()
    // polls it until it is no longer Waiting.
    Outcome outcome() const
    {
        // Two finished loads are required because the service's page loads first and the answer
        // second. With one load counted, or with the last one failed, a visible view is not yet
        // taken as Shown.
        if (!view->isHidden() && status->isHidden() && loads->count() >= 2 && loads->last().at(0).toBool())
            return Shown;
        // A hidden status line that did not pass the test above means the answer is still loading.
        // The waiting text goes through the same translation as the view's own, so this comparison
        // also holds with the French translator installed.
        if (status->isHidden() || status->text() == QCoreApplication::translate("MapWidget", "Please wait..."))
            return Waiting;
        // The prefix is the English text. Under the French translator a reply error would
        // therefore be reported as Unreachable, which is why frenchTexts() compares the status
        // text itself and ignores the outcome.
        return status->text().startsWith(QLatin1String("Reply error")) ? ReplyError : Unreachable;
    }

    // The value of a script run in the page shown.
    QVariant evaluate(const QString& script) const
    {
        // Shared: an answer later than the wait must find somewhere to go.
        auto value = std::make_shared<std::optional<QVariant>>();
        // The script's result comes back through a callback, so the event loop has to run until
        // the optional is filled. If no answer comes in time the caller gets an invalid QVariant,
        // which reads as 0 or as an empty string.
        page->runJavaScript(script, [value](const QVariant& v) { *value = v; });
        return waitUntil([value] { return value->has_value(); }, LoadWait) ? value->value() : QVariant();
    }

    // innerText is the text as rendered: tags are gone, entities are decoded and runs of spaces
    // are folded. Expected texts in the tables are written in that form.
    QString bodyText() const { return evaluate(QStringLiteral("document.body.innerText")).toString(); }

    // Declared first and so destroyed last, after the spy. The map is found beneath this window,
    // and the raw pointers below are borrowed from that tree; nothing here deletes them.
    Window window;
    MapWidget* map = nullptr;
    QLabel* status = nullptr;
    QWidget* view = nullptr;
    WebPage* page = nullptr;
    std::unique_ptr<QSignalSpy> loads;
    QStringList titles;
};

// Waits until the view has left "Please wait...", or the time is out.
Outcome settle(const MapProbe& probe, int timeoutMs = LoadWait)
{
    // No events run between the last poll and the second call of outcome(), so both see the same
    // state. A view that never settles is returned as Waiting, which differs from each outcome a
    // table can expect.
    return waitUntil([&] { return probe.outcome() != Waiting; }, timeoutMs) ? probe.outcome() : Waiting;
}

// Whole answer of one plain request to the simulator; `cookie` is sent when not empty.
struct Answer
{
    // If the request gets no HTTP response, the status stays 0 and the header fields stay empty.
    QByteArray body;
    QByteArray contentType;
    QByteArray setCookie;
    int status = 0;
};

Answer fetch(const QUrl& url, const QByteArray& postBody = QByteArray(), const QByteArray& cookie = QByteArray())
{
    // A new manager for each call means an empty cookie jar: the session is carried by the
    // `cookie` argument and by nothing else, so a call without it really arrives as a stranger.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie);
    QNetworkReply* reply = nullptr;
    // Null, not empty, selects GET. An empty but non-null array would be sent as a POST with no
    // fields.
    if (postBody.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager.post(request, postBody);
    }
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that is already finished will not emit the signal again, and waiting for it would
    // use up the whole timeout.
    if (!reply->isFinished())
        finished.wait(LoadWait);
    Answer answer;
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.setCookie = reply->rawHeader("Set-Cookie");
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Everything needed has been copied out by now. The reply belongs to the manager, which is a
    // local, so it is deleted here while the manager is still alive.
    delete reply;
    return answer;
}

// A timetable whose next event lies a few days ahead, whenever the test runs, where the main
// window loads it from.
bool storeTimetable(const QStringList& rooms)
{
    // Three days ahead keeps the event in the future at whatever hour the test runs; today's date
    // with the fixed time of 10:15 would already be past in the afternoon.
    const QDate day = QDate::currentDate().addDays(3);
    Schedule seed(QVector<Event>{TestSupport::makeEvent(QStringLiteral("Analyse II"), QDateTime(day, QTime(10, 15)),
                                                        QDateTime(day, QTime(12, 0)), Event::Course, rooms)},
                  nullptr);
    // A default-constructed Schedule supplies the file name, so the path is not spelled out a
    // second time here. Returns whether the file was written.
    seed.setFileName(Schedule().fileName());
    return seed.save();
}

} // namespace

// Qt Test runs the private slots in the order declared, calling a `_data` slot first to fill its
// table and then init() and cleanup() around each row. Rows share the simulator, including the
// sessions it has handed out, so a test that depends on a new session has to ask for one, as
// knownRoomShowsCleanedMap() does.
class TestMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBody_data();
    void requestBody();
    void answerText_data();
    void answerText();
    void cleanMapPage_data();
    void cleanMapPage();
    void fitToWidth_data();
    void fitToWidth();
    void narrowWindows_data();
    void narrowWindows();

    void serviceSessionAndAnswers();
    void serviceKnowsTheTimetableRooms();

    void knownRoomShowsCleanedMap();
    void roomsReachTheService_data();
    void roomsReachTheService();
    void badAnswers_data();
    void badAnswers();
    void faults_data();
    void faults();
    void laterLoadsIgnored();
    void answerGoesNowhereElse_data();
    void answerGoesNowhereElse();
    void frenchTexts();
    void closesWhileRunning_data();
    void closesWhileRunning();
    void roomButtonOpensMap_data();
    void roomButtonOpensMap();

private:
    // The cast is unchecked: the name has to be that of the map service. initTestCase() tests the
    // result for null once, after the simulator has started, and the other tests rely on that.
    MapService* mapService() const { return static_cast<MapService*>(sim.service(QStringLiteral("map"))); }

    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestMap::initTestCase()
{
    // The environment is pinned before the first QSettings is touched, and the simulator is
    // started before its hosts are applied to the settings.
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(sim.start());
    QVERIFY(mapService());
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
}

void TestMap::init()
{
    // Faults exist for the whole simulator and for one service, so both are cleared.
    sim.setFault(Fault::None);
    sim.setFault(QStringLiteral("map"), Fault::None);
    QVERIFY(sim.setOption(QStringLiteral("map"), QStringLiteral("answer"), QStringLiteral("normal")));
    // Tests compare the searches with an exact list and count lines of the request log, so
    // leftovers from the previous row would make them fail.
    mapService()->clearSearches();
    sim.clearRequestLog();
}

// Runs after a failed row too. A failing QVERIFY or QCOMPARE returns from the test function at
// once, so whatever a test changed is put back here and not at its own end.
void TestMap::cleanup()
{
    sim.setFault(QStringLiteral("map"), Fault::None);
    sim.setPageScript(QStringLiteral("map"), QString());
    QFile::remove(DATA_DIR() + QStringLiteral("resto_0_rss.xml"));
    sim.setSlowDelayMs(10000);
    QSettings().remove(QStringLiteral("network/timeout_ms"));
    // Puts back the institution's host that answerGoesNowhereElse() overwrites. Without this,
    // later rows would treat the wrong host as the institution's.
    sim.applyToSettings();
}

// Each row gives a room as typed and the whole body it must become. The characters with a meaning
// in a form are the ones that matter: left as they are, "a=b&c" would end the value after "b" and
// begin a new field "c".
void TestMap::requestBody_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("plain room, fields in order")
        << "CO1" << QByteArray("search_type=room&search_input=CO1" + SearchTail);
    // A space becomes %20, not the plus sign that form encoding also permits.
    QTest::newRow("space") << "CE 1 4" << QByteArray("search_type=room&search_input=CE%201%204" + SearchTail);
    QTest::newRow("= and & stay inside the value")
        << "a=b&c" << QByteArray("search_type=room&search_input=a%3Db%26c" + SearchTail);
    // A form decoder turns a bare plus into a space, so the room "A+B" would arrive as "A B" if it
    // were not written as %2B.
    QTest::newRow("plus is not a space") << "A+B" << QByteArray("search_type=room&search_input=A%2BB" + SearchTail);
    QTest::newRow("empty room still searches") << "" << QByteArray("search_type=room&search_input=" + SearchTail);
    // The request carries UTF-8, where é is the two bytes C3 A9, while the service's answers are
    // Latin-1, where it is the single byte E9. The two directions must not be given the same
    // codec.
    QTest::newRow("accent from UTF-8")
        << QStringLiteral("Salle é") << QByteArray("search_type=room&search_input=Salle%20%C3%A9" + SearchTail);
    QTest::newRow("percent and hash") << "50%#1" << QByteArray("search_type=room&search_input=50%25%231" + SearchTail);
}

void TestMap::requestBody()
{
    QFETCH(QString, room);
    QFETCH(QByteArray, body);
    const QByteArray actual = MapSearch::requestBody(room);
    // Printed before the comparison because QCOMPARE leaves the function on a mismatch.
    if (actual != body)
        qDebug() << actual;
    QCOMPARE(actual, body);
}

void TestMap::answerText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // A hex escape in a C++ literal takes in every hex digit that follows. These work because the
    // next letter is "t"; text beginning with a letter from a to f would need the literal split in
    // two.
    QTest::newRow("Latin-1 accents") << QByteArray("B\xe2timent, 1er \xe9tage") << QStringLiteral("Bâtiment, 1er étage");
    // The length is given because the constructor would otherwise stop at the zero byte. It is 12
    // for the first paragraph, 1 for the zero and 14 for the second, 27 in all; a change to the
    // text has to change it too.
    QTest::newRow("up to a zero byte") << QByteArray("<p>shown</p>\0<p>dropped</p>", 27) << QStringLiteral("<p>shown</p>");
    // Nothing is left before the zero byte, so the text is empty. In the view this ends as a reply
    // error, which the row "only zero bytes" of badAnswers() checks.
    QTest::newRow("zero byte first") << QByteArray("\0\0\0", 3) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // Each byte becomes the character of the same number, so C3 A9 gives two characters and not é.
    // No input is rejected as malformed.
    QTest::newRow("UTF-8 read byte for byte") << QByteArray("\xc3\xa9") << QStringLiteral("\u00c3\u00a9");
}

void TestMap::answerText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(MapSearch::answerText(body), text);
}

void TestMap::cleanMapPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("institution");
    QTest::addColumn<QString>("cleaned");

    const QString host = QStringLiteral("www.campus.example");
    const QString portal = QStringLiteral("<a href=\"http://www.campus.example/mobile/lang.jsp?fr\">ZIDE mobile</a>");
    // Texts that are removed wherever they stand, written exactly as the service sends them, down
    // to the space at the end of the form tag. The portal link is not in the list because it
    // contains the institution's host and has to be built from it.
    const char* const fragments[] = {
        "[<a href=\"./mobile.php?lang=fr\">fr</a>]",
        "[<a href=\"./mobile.php?lang=en\">en</a>]",
        "<br /><br />",
        "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\"> ",
        "Chercher un lieu ou une personne :<br />",
        "Look for a room or a person:<br />",
        "<input type=\"hidden\" value=\"room\" name=\"search_type\" />",
        "<input type=\"text\" id=\"search_input\" name=\"search_input\"",
        "value=\"\" maxlength=\"40\" />",
        "<input type=\"submit\" name=\"dosearch\" value=\"Go!\" />",
    };

    QTest::newRow("fragment 1, the portal link") << "a" + portal + "b" << host << "ab";
    for (int i = 0; i < int(std::size(fragments)); ++i) {
        // Index 0 is named "fragment 2" because the portal link is number 1, so the ten entries
        // end at "fragment 11". The paragraph around each one shows that the removal stops at the
        // fragment's own ends.
        QTest::addRow("fragment %d", i + 2)
            << QStringLiteral("<p>") + QLatin1String(fragments[i]) + QStringLiteral("</p>") << host << "<p></p>";
    }
    QTest::newRow("every occurrence")
        << "[<a href=\"./mobile.php?lang=fr\">fr</a>]x[<a href=\"./mobile.php?lang=fr\">fr</a>]" << host << "x";
    QTest::newRow("portal link kept without the institution's host") << portal << "" << portal;
    QTest::newRow("portal link of another host kept") << portal << "campus.example" << portal;

    // Near misses: the service changed its page, which is then shown as it came.
    QTest::newRow("form without its final space")
        << "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\">" << host
        << "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\">";
    QTest::newRow("other case") << "<INPUT type=\"submit\" name=\"dosearch\" value=\"Go!\" />" << host
                                << "<INPUT type=\"submit\" name=\"dosearch\" value=\"Go!\" />";
    QTest::newRow("single quotes") << "[<a href='./mobile.php?lang=en'>en</a>]" << host
                                   << "[<a href='./mobile.php?lang=en'>en</a>]";
    // The fragment is a pair of breaks; a single break may be part of the answer's layout.
    QTest::newRow("one line break kept") << "a<br />b" << host << "a<br />b";
    QTest::newRow("result untouched")
        << "<div id=\"result\"><img src=\"./plan.php?room=CO1\" /><h2>Salle CO1</h2></div>" << host
        << "<div id=\"result\"><img src=\"./plan.php?room=CO1\" /><h2>Salle CO1</h2></div>";

    // Shows that only the fragments go, not the white space between them. The blanks before the
    // two language links remain as two spaces, and the six line ends after the breaks, form,
    // hidden field, text field, value and button remain as six newlines. The field "tool" and the
    // closing form tag are no fragments and stay.
    QTest::newRow("whole header and form")
        << "<div id=\"header\">\n" + portal
               + " [<a href=\"./mobile.php?lang=fr\">fr</a>] [<a href=\"./mobile.php?lang=en\">en</a>]<br /><br />\n"
                 "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\"> Look for a room or a person:<br />\n"
                 "<input type=\"hidden\" value=\"room\" name=\"search_type\" />\n"
                 "<input type=\"text\" id=\"search_input\" name=\"search_input\"\n"
                 "value=\"\" maxlength=\"40\" />\n"
                 "<input type=\"submit\" name=\"dosearch\" value=\"Go!\" />\n"
                 "<input type=\"hidden\" name=\"tool\" value=\"pan\" />\n</form>\n</div>"
        << host
        << "<div id=\"header\">\n  \n\n\n\n\n\n<input type=\"hidden\" name=\"tool\" value=\"pan\" />\n</form>\n</div>";
}

void TestMap::cleanMapPage()
{
    QFETCH(QString, html);
    QFETCH(QString, institution);
    QFETCH(QString, cleaned);
    // Works in place, so `html` is the result from here on.
    MapSearch::cleanMapPage(html, institution);
    if (html != cleaned)
        qDebug().noquote() << html;
    QCOMPARE(html, cleaned);
}

// Talks to the simulator by plain requests, with no view involved, and carries the cookie by hand.
// The view tests lean on what is established here: who gets a picture, how rooms are matched and
// which requests count as a search.
void TestMap::serviceSessionAndAnswers()
{
    const QUrl url = sim.httpUrl(QStringLiteral("/mobile.php"));
    const Answer mobile = fetch(url);
    QCOMPARE(mobile.status, 200);
    QCOMPARE(mobile.contentType, QByteArray("text/html; charset=ISO-8859-1"));
    QVERIFY2(mobile.setCookie.startsWith("PHPSESSID="), mobile.setCookie.constData());
    // A Set-Cookie header carries attributes after the first semicolon, while a Cookie header
    // wants the pair alone: "PHPSESSID=x; path=/" is cut to "PHPSESSID=x".
    const QByteArray cookie = mobile.setCookie.left(mobile.setCookie.indexOf(';'));

    // The page holds every part the program takes away, exactly as it looks for them.
    QString html = MapSearch::answerText(mobile.body);
    // The link has to be there before cleaning, or finding it gone afterwards would prove nothing.
    QVERIFY(html.contains(QStringLiteral("ZIDE mobile")));
    MapSearch::cleanMapPage(html, sim.httpHost());
    for (const char* gone : {"ZIDE mobile", "lang=fr", "lang=en", "carto_form", "Chercher un lieu", "search_input",
                             "maxlength", "dosearch", "<br />"})
        QVERIFY2(!html.contains(QLatin1String(gone)), gone);

    // Written in small letters and with a space, yet answered as CO1: the service ignores both
    // when it matches a room, though it records the search as it was typed.
    const QByteArray search = MapSearch::requestBody(QStringLiteral("co 1"));
    const Answer found = fetch(url, search, cookie);
    QCOMPARE(found.contentType, QByteArray("text/html; charset=ISO-8859-1"));
    QVERIFY2(found.body.contains("<img src=\"./plan.php?room=CO1\""), found.body.constData());
    // Latin-1 on the wire, not UTF-8.
    QVERIFY(found.body.contains("B\xe2timent CO, 1er \xe9tage"));

    // The same search without the cookie still names the room but has no picture and reports an
    // expired session. This is how the view tests can tell from the picture whether the view sent
    // its cookie.
    const Answer withoutSession = fetch(url, search);
    QVERIFY(withoutSession.body.contains("Salle CO1"));
    QVERIFY(!withoutSession.body.contains("<img"));
    QVERIFY(withoutSession.body.contains("session a expir\xe9"));

    // The room is repeated in the answer with its markup escaped, so a browser shows the
    // characters and does not build an element from them.
    const Answer unknown = fetch(url, MapSearch::requestBody(QStringLiteral("<b>XY 99</b>")), cookie);
    QVERIFY2(unknown.body.contains("Aucun lieu ne correspond \xe0 \xab &lt;b&gt;XY 99&lt;/b&gt; \xbb"),
             unknown.body.constData());
    QVERIFY(!unknown.body.contains("<img"));

    // A form without all of its fields is no search.
    const Answer partial = fetch(url, "search_type=room&search_input=CO1", cookie);
    QVERIFY(partial.body.contains("carto_form"));
    QVERIFY(!partial.body.contains("Salle CO1"));
    // Three entries for four posts: the search without a session counts, the incomplete form does
    // not. The check stands before the English search below, which adds another entry.
    QCOMPARE(mapService()->searches(), QStringList({"co 1", "co 1", "<b>XY 99</b>"}));

    // The language link switches the session's pages to English.
    const Answer english = fetch(sim.httpUrl(QStringLiteral("/mobile.php?lang=en")), QByteArray(), cookie);
    QVERIFY(english.body.contains("Look for a room or a person:<br />"));
    // The language belongs to the session, not to the request: the very same post now answers in
    // English. Later tests may meet a session in either language for that reason.
    QVERIFY(fetch(url, search, cookie).body.contains("Building CO, 1st floor"));

    const Answer plan = fetch(sim.httpUrl(QStringLiteral("/plan.php?room=CO1")));
    QCOMPARE(plan.contentType, QByteArray("image/png"));
    QImage image;
    QVERIFY(image.loadFromData(plan.body, "PNG"));
    // The picture's size is relied on elsewhere: 480 is the natural width the view tests wait for,
    // and 480 to 320 the proportion checked in narrow windows.
    QCOMPARE(image.size(), QSize(480, 320));
    QCOMPARE(fetch(sim.httpUrl(QStringLiteral("/plan.php?room=NOPE"))).status, 404);
}

// Ties two simulated services together: a room the timetable can offer must be one the map can
// place, or a map opened from a course would find nothing. It gathers the rooms of each class in
// both semesters for one week, as a set, so a repeated room is looked up once.
void TestMap::serviceKnowsTheTimetableRooms()
{
    QSet<QString> rooms;
    const QMap<QString, int> sections = TimetableService::sections();
    for (int section : sections) {
        for (int semester : {TimetableService::AutumnSemester, TimetableService::SpringSemester}) {
            for (int classValue : TimetableService::classes(section, semester)) {
                for (const CampusSim::SimEvent& event : TimetableService::timetableWeek(classValue, QDate(2011, 3, 7)))
                    rooms.unite(QSet<QString>(event.rooms.begin(), event.rooms.end()));
            }
        }
    }
    // Guards the loop below, which would pass without checking anything if the set were empty.
    QVERIFY(rooms.size() > 5);
    for (const QString& room : rooms)
        QVERIFY2(!MapService::roomPlace(room).isEmpty(), qPrintable(room));
    QVERIFY(MapService::rooms().size() >= 30);
    // An unknown room gives an empty string, which is the value the loop above tests against.
    QCOMPARE(MapService::roomPlace(QStringLiteral("ZZ 404")), QString());
}

void TestMap::knownRoomShowsCleanedMap()
{
    // No session from earlier tests counts: the search gets the map only if it carries the cookie
    // this very page load was given.
    QVERIFY(sim.setOption(QStringLiteral("map"), QStringLiteral("sessions"), QStringLiteral("forget")));
    MapProbe probe(QStringLiteral("CO 1"));
    QVERIFY(probe.valid());
    // Looked at before the test first waits: the view stays hidden behind the waiting text until
    // there is an answer to show.
    QVERIFY(probe.view->isHidden());
    QCOMPARE(probe.status->text(), QStringLiteral("Please wait..."));

    QCOMPARE(settle(probe), Shown);
    // Two reports in this order: the service's page has loaded, then the search has been answered.
    // A repeated search or a second page load would add entries.
    QCOMPARE(probe.titles, QStringList({"page loaded", "request finished"}));
    QCOMPARE(mapService()->searches(), QStringList({"CO 1"}));

    const QString text = probe.bodyText();
    QVERIFY2(text.contains(QStringLiteral("Salle CO1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Bâtiment CO, 1er étage")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Chercher un lieu")));
    QVERIFY(!text.contains(QStringLiteral("ZIDE mobile")));
    // Counts what cleaning should have left out of the live document: the search field, the button
    // and each link. The body text alone would not reveal an input element.
    QCOMPARE(probe.evaluate(QStringLiteral("document.querySelectorAll('#search_input, [name=dosearch], a').length")).toInt(), 0);

    // The picture's relative address resolved against the service's page, and it loaded.
    QTRY_VERIFY_WITH_TIMEOUT(sim.requestLog().contains(QStringLiteral("GET /plan.php?room=CO1")), LoadWait);
    // The script gives -1 until there is exactly one picture and it has finished. A picture that
    // failed also counts as complete but has a natural width of 0, so reaching 480 proves that it
    // was fetched and decoded.
    QTRY_COMPARE_WITH_TIMEOUT(
        probe.evaluate(QStringLiteral("document.images.length == 1 && document.images[0].complete "
                                      "? document.images[0].naturalWidth : -1")).toInt(),
        480, LoadWait);
    QCOMPARE(sim.requestLog().filter(QStringLiteral("POST /mobile.php")).size(), 1);

    // A second view, whose page comes with the session the first one started, carries it too.
    MapProbe second(QStringLiteral("CO 2"));
    QVERIFY(second.valid());
    QCOMPARE(settle(second), Shown);
    QTRY_COMPARE_WITH_TIMEOUT(second.evaluate(QStringLiteral("document.images.length")).toInt(), 1, LoadWait);
}

void TestMap::roomsReachTheService_data()
{
    // The simulator has to record each room exactly as it was given, whatever the page then shows
    // for it.
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("shows");

    QTest::newRow("known, other case") << "inm 200" << "Salle INM200";
    // If "&" were sent bare, the room would end at "CO1" and the rest would be read as another
    // value for the field "tool".
    QTest::newRow("= and & inside") << "CO1&tool=x=y" << QStringLiteral("Aucun lieu ne correspond à « CO1&tool=x=y »");
    // innerText folds neighbouring spaces, so an empty room between its two quotation marks reads
    // with a single space.
    QTest::newRow("empty") << "" << QStringLiteral("Aucun lieu ne correspond à « »");
    // Had the tag been taken as markup, the rendered text would be "CM4" without the brackets.
    QTest::newRow("markup stays text") << "<i>CM4</i>" << QStringLiteral("« <i>CM4</i> »");
}

void TestMap::roomsReachTheService()
{
    QFETCH(QString, room);
    QFETCH(QString, shows);
    MapProbe probe(room);
    QVERIFY(probe.valid());
    QCOMPARE(settle(probe), Shown);
    QCOMPARE(mapService()->searches(), QStringList({room}));
    const QString text = probe.bodyText();
    QVERIFY2(text.contains(shows), qPrintable(text));
}

void TestMap::badAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("absent");

    // The first column is a value of the simulator's "answer" option. Here the readable part
    // before the zero byte is shown, and the words after it must not appear.
    QTest::newRow("zero byte inside") << "nul" << int(Shown) << "Salle CO1" << QStringLiteral("octet nul");
    // Read as Latin-1, a UTF-8 answer has its accents garbled but its ASCII intact, so the room is
    // still found and the ASCII fragments are still removed.
    QTest::newRow("other encoding") << "utf8" << int(Shown) << "Salle CO1" << "Chercher un lieu";
    QTest::newRow("only zero bytes") << "zeros" << int(ReplyError) << "" << "";
    QTest::newRow("10 MB") << "huge" << int(ReplyError) << "" << "";
}

void TestMap::badAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, outcome);
    QFETCH(QString, shows);
    QFETCH(QString, absent);
    QVERIFY(sim.setOption(QStringLiteral("map"), QStringLiteral("answer"), answer));

    MapProbe probe(QStringLiteral("CO1"));
    QVERIFY(probe.valid());
    QCOMPARE(int(settle(probe)), outcome);
    if (outcome == Shown) {
        const QString text = probe.bodyText();
        QVERIFY2(text.contains(shows), qPrintable(text));
        QVERIFY2(!text.contains(absent), qPrintable(text));
    } else {
        QCOMPARE(probe.status->text(), QStringLiteral("Reply error with %1/mobile").arg(sim.httpHost()));
        QVERIFY(probe.view->isHidden());
    }
}

// Builds two rows from each fault. A fault on the page ends as Unreachable and no search is sent;
// the same fault on the search alone ends as a reply error, as the page has already loaded. A
// maintenance page is an ordinary page to the view, so it is shown in both cases.
void TestMap::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("onSearch");  // only the search meets the fault, not the page
    QTest::addColumn<int>("slowMs");
    QTest::addColumn<int>("timeoutMs");  // the bounded wait of every load
    QTest::addColumn<int>("outcome");

    const struct
    {
        const char* name;
        Fault fault;
        int page;
        int search;
    } rows[] = {
        {"refuse", Fault::Refuse, Unreachable, ReplyError},
        {"http500", Fault::Http500, Unreachable, ReplyError},
        {"cut", Fault::CutBody, Unreachable, ReplyError},
        {"auth", Fault::Auth, Unreachable, ReplyError},
        {"hang", Fault::Hang, Unreachable, ReplyError},
        {"hangscript", Fault::HangScript, Unreachable, ReplyError},
        {"slow beyond the wait", Fault::Slow, Unreachable, ReplyError},
        // Random bytes may begin with a zero byte, which leaves nothing to show.
        {"garbage", Fault::Garbage, ShownOrReplyError, ShownOrReplyError},
        {"maintenance", Fault::Maintenance, Shown, Shown},
    };
    for (const auto& row : rows) {
        // These three faults end by the view's own wait and not by anything the service does, so
        // they use the shorter timeout to keep the run brief.
        const bool runsOut = row.fault == Fault::Hang || row.fault == Fault::HangScript || row.fault == Fault::Slow;
        const int timeoutMs = runsOut ? RunOutTimeoutMs : FaultTimeoutMs;
        // For "slow beyond the wait" the delay is 3 × 2000 = 6000 ms against a wait of 2000 ms, so
        // the timeout is sure to come first. Zero leaves the simulator's delay alone.
        const int slowMs = row.fault == Fault::Slow ? 3 * timeoutMs : 0;
        QTest::addRow("page: %s", row.name) << row.fault << false << slowMs << timeoutMs << row.page;
        QTest::addRow("search: %s", row.name) << row.fault << true << slowMs << timeoutMs << row.search;
    }
    // The opposite case: 500 ms against a wait of 6000 ms, applied to every request, must still
    // end with the map on screen.
    QTest::newRow("page and search: slow within the wait") << Fault::Slow << false << 500 << FaultTimeoutMs
                                                           << int(Shown);
}

void TestMap::faults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, onSearch);
    QFETCH(int, slowMs);
    QFETCH(int, timeoutMs);
    QFETCH(int, outcome);

    // Set before the view is opened, so that its loads begin with this limit.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), timeoutMs);
    if (slowMs > 0)
        sim.setSlowDelayMs(slowMs);
    // The fault is set as the request arrives, before the simulator answers it.
    QMetaObject::Connection staging = connect(&sim, &CampusSim::Server::requestReceived, this,
                                              [this, fault, onSearch](const QString& line) {
        // For a page row the first request of any kind switches the fault on. For a search row the
        // page is fetched without it and the POST switches it on. In both cases it stays on for
        // the requests that follow, until cleanup().
        if (!onSearch || line.startsWith(QLatin1String("POST /mobile.php")))
            sim.setFault(QStringLiteral("map"), fault);
    });

    MapProbe probe(QStringLiteral("CO1"));
    QVERIFY(probe.valid());
    // The page, the search and the answer run one after another, each within its own wait; four
    // waits cover the three with one to spare. With 2000 ms that is 8000 ms.
    const Outcome reached = settle(probe, 4 * timeoutMs);
    disconnect(staging);
    QVERIFY2(reached != Waiting, qPrintable(probe.status->text()));
    if (outcome == ShownOrReplyError)
        QVERIFY2(reached == Shown || reached == ReplyError, qPrintable(probe.status->text()));
    else
        QCOMPARE(int(reached), outcome);

    const QString host = sim.httpHost();
    if (reached == Unreachable) {
        QCOMPARE(probe.status->text(), QStringLiteral("%1/mobile is unreachable.").arg(host));
        // Without the page there is no session to search in, so the service must not have been
        // asked for a room.
        QVERIFY(mapService()->searches().isEmpty());
    } else if (reached == ReplyError) {
        QCOMPARE(probe.status->text(), QStringLiteral("Reply error with %1/mobile").arg(host));
        // The title reports the end of the request, whether it succeeded or not; the failure is
        // told by the status line.
        QCOMPARE(probe.map->windowTitle(), QStringLiteral("request finished"));
    }
    // Exactly one of the two is visible once the view has settled: the web view for an answer, the
    // status line for an error.
    QCOMPARE(probe.view->isHidden(), reached != Shown);
    QCOMPARE(probe.status->isHidden(), reached == Shown);
}

void TestMap::laterLoadsIgnored()
{
    MapProbe probe(QStringLiteral("CO1"));
    QVERIFY(probe.valid());
    QCOMPARE(settle(probe), Shown);
    // Counted from here because the spy already holds the loads of the page and of the answer.
    const int reports = probe.loads->count();

    // A link followed inside the answer, then one that fails: neither searches again nor shows
    // an error over the page.
    probe.page->runJavaScript(QStringLiteral("location.href = './mobile.php?lang=en'"));
    QTRY_COMPARE_WITH_TIMEOUT(probe.loads->count(), reports + 1, LoadWait);
    QVERIFY(probe.loads->last().at(0).toBool());
    probe.page->runJavaScript(QStringLiteral("location.href = 'http://127.0.0.1:1/'"));
    QTRY_COMPARE_WITH_TIMEOUT(probe.loads->count(), reports + 2, LoadWait);
    QVERIFY(!probe.loads->last().at(0).toBool());

    // The map takes its steps from finished loads, so a later one taken for the service's page
    // would start a second search, and a failed one would bring the status line back.
    QCOMPARE(mapService()->searches(), QStringList({"CO1"}));
    QVERIFY(!probe.view->isHidden());
    QVERIFY(probe.status->isHidden());
    QCOMPARE(probe.map->windowTitle(), QStringLiteral("request finished"));
}

void TestMap::answerGoesNowhereElse_data()
{
    QTest::addColumn<QString>("to");  // "feed" stands for a feed in the data folder
    QTest::addColumn<bool>("later");  // the answer sets off once shown, not while it loads
    QTest::addColumn<bool>("institution");  // the target's host is the institution's
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("goes");  // whether the view shows the target

    // The same server under another host name. The target would answer if it were reached, so the
    // rows that expect a refusal cannot pass just because nothing is listening there.
    const QString otherName = QStringLiteral("http://localhost:%1/mobile.php").arg(sim.httpPort());
    // A navigation that starts while the answer loads spoils that load and ends as a reply error.
    // One that starts afterwards leaves the shown answer in place. The institution's host is the
    // one target that is let through.
    QTest::newRow("to a feed of the data folder") << "feed" << false << false << int(ReplyError) << false;
    QTest::newRow("to a feed, once shown") << "feed" << true << false << int(Shown) << false;
    QTest::newRow("to another host") << otherName << false << false << int(ReplyError) << false;
    QTest::newRow("to another host, once shown") << otherName << true << false << int(Shown) << false;
    QTest::newRow("to the institution, once shown") << otherName << true << true << int(Shown) << true;
}

void TestMap::answerGoesNowhereElse()
{
    QFETCH(QString, to);
    QFETCH(bool, later);
    QFETCH(bool, institution);
    QFETCH(int, outcome);
    QFETCH(bool, goes);

    const QString feedText = QStringLiteral("Menu of the day, kept on this machine");
    if (to == QLatin1String("feed")) {
        const QString feed = DATA_DIR() + QStringLiteral("resto_0_rss.xml");
        QFile file(feed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<rss><channel><title>%1</title></channel></rss>").arg(feedText).toUtf8());
        file.close();
        // From here on `to` holds the file's address in place of the word "feed".
        to = QUrl::fromLocalFile(feed).toString();
    }
    // The authority includes the port, as in "localhost:8080", and that is the form stored in the
    // settings.
    if (institution)
        QSettings().setValue(QStringLiteral("hosts/institution"), QUrl(to).authority());
    // Only the answer carries the script: the page before it has no result.
    const QString go = QStringLiteral("location.href = ") + WebPage::scriptString(to) + QLatin1Char(';');
    // Without `later` the script runs while the answer is being parsed and cuts into its load.
    // With `later` it waits 100 ms past the load event, so the answer can be reported as loaded
    // first. The element "result" is what tells the answer from the page before it.
    sim.setPageScript(QStringLiteral("map"),
                      QStringLiteral("if (document.getElementById('result')) { ")
                          + (later ? QStringLiteral("window.onload = function () { setTimeout(function () { %1 }, 100); };").arg(go)
                                   : go)
                          + QStringLiteral(" }"));

    MapProbe probe(QStringLiteral("CO1"));
    QVERIFY(probe.valid());
    QCOMPARE(int(settle(probe)), outcome);
    if (later) {
        // The answer's own load, then the navigation it set off.
        QTRY_COMPARE_WITH_TIMEOUT(probe.loads->count(), 3, LoadWait);
        // A refused navigation still ends in a finished load, with false as its result, so the
        // count reaches three in both cases.
        QCOMPARE(probe.loads->last().at(0).toBool(), goes);
    }
    const QString text = probe.bodyText();
    const QString place = probe.evaluate(QStringLiteral("location.protocol + '//' + location.host")).toString();
    qDebug() << place << text.left(200);
    // Holds for each row, whatever the outcome: text from a local file must not turn up in the
    // page the service controls.
    QVERIFY2(!text.contains(feedText), qPrintable(text));
    // A refused navigation puts no error over what the view shows.
    QCOMPARE(probe.view->isHidden(), outcome != Shown);
    if (goes) {
        // location.host includes the port, so it compares with the authority of the target.
        QCOMPARE(place, QStringLiteral("http://") + QUrl(to).authority());
    } else {
        // The page still holds the answer (in the language the session has), where the
        // service's page put it.
        QCOMPARE(place, QStringLiteral("http://") + sim.httpHost());
        QVERIFY2(text.contains(QStringLiteral("CO1")), qPrintable(text));
    }
}

// The second column is the text that must come directly after the inserted rules. With a head they
// go in just before its closing tag, whose letter case is kept; without one they go in front of
// everything.
void TestMap::fitToWidth_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("before");

    QTest::newRow("page with a head") << QStringLiteral("<html><head><title>Plan</title></head><body>x</body></html>")
                                      << QStringLiteral("</head>");
    QTest::newRow("head in capitals") << QStringLiteral("<HTML><HEAD></HEAD><BODY>x</BODY></HTML>") << QStringLiteral("</HEAD>");
    QTest::newRow("fragment without a head") << QStringLiteral("<p>Salle CO1</p>") << QStringLiteral("<p>");
}

// The rules go where they apply to the whole page, and the page is otherwise left as it was.
void TestMap::fitToWidth()
{
    QFETCH(QString, html);
    QFETCH(QString, before);
    QString fitted = html;
    MapSearch::fitToWidth(fitted);
    const qsizetype rules = fitted.indexOf(QLatin1String("<style"));
    QVERIFY2(rules >= 0, qPrintable(fitted));
    // The 8 is the length of "</style>", so `end` points just past the inserted block.
    const qsizetype end = fitted.indexOf(QLatin1String("</style>"), rules) + 8;
    QCOMPARE(fitted.mid(end, before.size()), before);
    // Cutting the block out again must give back the input, which shows that nothing else was
    // added, dropped or re-cased.
    QCOMPARE(fitted.left(rules) + fitted.mid(end), html);
    QVERIFY(fitted.contains(QLatin1String("max-width: 100%")));
}

void TestMap::narrowWindows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("320 upright") << QSize(320, 640);
    QTest::newRow("360 upright") << QSize(360, 720);
    QTest::newRow("480 upright") << QSize(480, 800);
    QTest::newRow("600 landscape") << QSize(600, 360);
    QTest::newRow("800 landscape") << QSize(800, 480);
}

// In a window of a phone's width the answer, its picture loaded, needs no sideways scrolling.
void TestMap::narrowWindows()
{
    QFETCH(QSize, size);
    MapProbe probe(QStringLiteral("CO 1"), size);
    QVERIFY(probe.valid());
    // A window cannot be laid out narrower than its contents' minimum, so a larger hint would
    // widen it and the checks below would no longer be about the intended width.
    QVERIFY2(probe.map->minimumSizeHint().width() <= size.width(), qPrintable(QString::number(probe.map->minimumSizeHint().width())));
    QCOMPARE(settle(probe), Shown);
    QTRY_COMPARE(probe.map->width(), size.width());
    // An unloaded picture takes up little room, so the page could pass the width check before the
    // part that might overflow it has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(
        probe.evaluate(QStringLiteral("document.images.length == 1 && document.images[0].complete "
                                      "? document.images[0].naturalWidth : -1")).toInt(),
        480, LoadWait);
    const QString widths = QStringLiteral("document.documentElement.scrollWidth + ' ' + window.innerWidth");
    QTRY_VERIFY_WITH_TIMEOUT(probe.evaluate(QStringLiteral("window.innerWidth")).toInt() > 0, LoadWait);
    QVERIFY2(probe.evaluate(QStringLiteral("document.documentElement.scrollWidth <= window.innerWidth")).toBool(),
             qPrintable(probe.evaluate(widths).toString()));
    // The picture keeps its proportions as it shrinks.
    const QStringList shown = probe.evaluate(QStringLiteral("document.images[0].width + ' ' + document.images[0].height"))
                                  .toString().split(QLatin1Char(' '));
    QCOMPARE(shown.size(), 2);
    // Compares proportions by cross-multiplication, as the browser rounds to whole pixels. A width
    // of 304 calls for a height of 202.67; shown as 203 it gives 304 × 320 = 97280 against 203 ×
    // 480 = 97440, a difference of 160. The tolerance of 480 is one pixel of height.
    QVERIFY2(qAbs(shown.at(0).toInt() * 320 - shown.at(1).toInt() * 480) <= 480, qPrintable(shown.join(QLatin1Char('x'))));
}

void TestMap::frenchTexts()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    // Installed before the views are built, so that their texts are made in French from the start.
    QCoreApplication::installTranslator(&french);
    const QString host = sim.httpHost();

    QSettings().setValue(QStringLiteral("network/timeout_ms"), FaultTimeoutMs);
    // Fails the page itself, for the first of the two error texts. The second part lets the page
    // through and fails the POST.
    sim.setFault(QStringLiteral("map"), Fault::Http500);
    {
        MapProbe probe(QStringLiteral("CO1"));
        QVERIFY(probe.valid());
        settle(probe);
        QCOMPARE(probe.status->text(), QStringLiteral("%1/mobile inatteignable.").arg(host));
    }
    sim.setFault(QStringLiteral("map"), Fault::None);
    connect(&sim, &CampusSim::Server::requestReceived, this, [this](const QString& line) {
        if (line.startsWith(QLatin1String("POST")))
            sim.setFault(QStringLiteral("map"), Fault::Http500);
    });
    {
        MapProbe probe(QStringLiteral("CO1"));
        QVERIFY(probe.valid());
        settle(probe);
        QCOMPARE(probe.status->text(), QStringLiteral("Erreur réponsielle avec %1/mobile").arg(host));
        // The first title shows that the page had loaded, so the error above belongs to the
        // search.
        QCOMPARE(probe.titles, QStringList({QStringLiteral("téléchargement réussi"), QStringLiteral("requête aboutie")}));
    }
    // Ends the staging for this test object; otherwise a later test's search would be failed as
    // well.
    disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr);
    QCoreApplication::removeTranslator(&french);
}

// The first two values are the beginnings of the request line at which the service stops
// answering. The third is a word of its own, handled separately because the moment it means comes
// after the last of those requests.
void TestMap::closesWhileRunning_data()
{
    QTest::addColumn<QString>("stage");
    QTest::newRow("page loading") << "GET";
    QTest::newRow("search running") << "POST";
    QTest::newRow("answer loading") << "answer";
}

void TestMap::closesWhileRunning()
{
    QFETCH(QString, stage);

    // A plain window and not a MapProbe, whose raw pointers would be left dangling once the map is
    // closed halfway.
    Window window;
    window.resize(800, 480);
    window.show();

    bool reached = false;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&](const QString& line) {
        if (stage == QLatin1String("answer")) {
            // The answer arrives, and its script never lets the engine finish it.
            if (line.startsWith(QLatin1String("POST")))
                sim.setFault(QStringLiteral("map"), Fault::HangScript);
            return;
        }
        if (line.startsWith(stage)) {
            sim.setFault(QStringLiteral("map"), Fault::Hang);
            reached = true;
        }
    });

    window.dashboard()->displayRoomMap(QStringLiteral("CO1"));
    // Guarded pointers turn null when their object is destroyed, which is how the checks below see
    // that the map and its window are gone.
    QPointer<MapWidget> map = window.findChild<MapWidget*>();
    QVERIFY(map);
    QPointer<QWidget> mapWindow = map->window();
    if (stage == QLatin1String("answer")) {
        auto* status = map->findChild<QLabel*>();
        // The status line is hidden as soon as the answer is handed to the view, before its load
        // has finished. With a script that never ends, this is the moment when the answer is still
        // loading.
        QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), LoadWait);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(reached, LoadWait);
    }
    // Disconnected before the second map opens, or its requests would be made to hang too. The
    // lambda also refers to locals of this function.
    disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr);

    mapWindow->close();
    // Closing deletes the window through the event loop and not inside close(), so its end has to
    // be waited for. The map goes with it as its child.
    QTRY_VERIFY(!mapWindow);
    QVERIFY(!map);

    // The program carries on: the next map opens and shows its room.
    sim.setFault(QStringLiteral("map"), Fault::None);
    // Forgets the first map's search, if it got that far, so that the list at the end holds the
    // second room alone at each stage.
    mapService()->clearSearches();
    window.dashboard()->displayRoomMap(QStringLiteral("CO2"));
    auto* next = window.findChild<MapWidget*>();
    QVERIFY(next);
    auto* status = next->findChild<QLabel*>();
    QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), LoadWait);
    QCOMPARE(mapService()->searches(), QStringList({"CO2"}));
}

void TestMap::roomButtonOpensMap_data()
{
    QTest::addColumn<QStringList>("rooms");
    // A single room is opened straight away; several make the program ask which one is meant.
    QTest::addColumn<QString>("chosen");  // null: no question expected

    QTest::newRow("one room") << QStringList{"CO 1"} << QString();
    QTest::newRow("chosen among several") << QStringList{"CO 1", "INM 202", "CM 1 221"} << "INM 202";
}

void TestMap::roomButtonOpensMap()
{
    QFETCH(QStringList, rooms);
    QFETCH(QString, chosen);

    // The timetable has to be on disk before the window is created, as this window is not told of
    // it in any other way.
    QVERIFY(storeTimetable(rooms));
    Window window;
    window.resize(800, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* card = window.dashboard()->findChild<CourseWidget*>();
    QVERIFY(card);
    QPushButton* roomButton = nullptr;
    // The button is recognised by its text, the rooms one to a line: "CO 1", "INM 202" and "CM 1
    // 221" with line ends between them.
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->text() == rooms.join(QLatin1Char('\n')))
            roomButton = button;
    }
    QVERIFY(roomButton);

    TestSupport::DialogAnswerer dialogs;
    QStringList offered;
    if (!chosen.isNull()) {
        // The answer is arranged before the click, because the question appears while the click is
        // handled and the test gets no turn until it is closed. The list offered is kept for
        // comparison, order included.
        dialogs.input([&](QInputDialog* question) {
            offered = question->comboBoxItems();
            question->setTextValue(chosen);
            question->accept();
        });
    }
    QTest::mousePress(roomButton, Qt::LeftButton);
    QTest::mouseRelease(roomButton, Qt::LeftButton);
    // No problems reported means that the questions asked were the ones arranged for; with a
    // single room, none was.
    QCOMPARE(dialogs.problems(), QString());
    if (!chosen.isNull())
        QCOMPARE(offered, rooms);

    auto* map = window.findChild<MapWidget*>();
    QVERIFY(map);
    const QString room = chosen.isNull() ? rooms.first() : chosen;
    QCOMPARE(map->currentRoom(), room);
    // The map is the central widget of a window of its own, a child of the main one. It is deleted
    // on close, so maps opened one after another do not pile up, and its menu bar is empty.
    auto* mapWindow = qobject_cast<QMainWindow*>(map->parentWidget());
    QVERIFY(mapWindow);
    QCOMPARE(mapWindow->centralWidget(), map);
    QCOMPARE(mapWindow->parentWidget(), &window);
    QVERIFY(mapWindow->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(mapWindow->testAttribute(Qt::WidgetAttribute(127)));
    QVERIFY(mapWindow->menuBar()->actions().isEmpty());

    auto* status = map->findChild<QLabel*>();
    QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), LoadWait);
    // The room reaches the service as the button names it, with its spaces.
    QCOMPARE(mapService()->searches(), QStringList({room}));
    mapWindow->close();
}

// Written out instead of using QTEST_MAIN because the process has to be prepared before the
// QApplication exists.
int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestMap test;
    // QTEST_MAIN would record the source path itself; a main() of its own has to do so for Qt Test
    // to find files beside the source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_map.moc"
