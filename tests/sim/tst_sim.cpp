/*
 * Runs the campus simulator and checks it from the outside, over HTTP and HTTPS, through a raw
 * socket, in the web engine and as a separate process that reads commands from a pipe. Timetable
 * pages are taken apart by the scan functions and readWeek(), and the result is compared with the
 * tables that TimetableService hands out directly. One Server on the test's own thread serves
 * nearly all the tests, so waiting for it has to keep the event loop running. init() resets the
 * faults, the certificate and the request log before each test and data row, but not the services'
 * options; tests that change the timetable or the transit clock put those back with scope guards.
 * EchoService adds answers of known content for timing, forms, cookies and redirects.
 */
#include "testsupport.h"

#include "campussim.h"
#include "metro/departurepage.h"
#include "platform/webpage.h"
#include "request.h"
#include "response.h"
#include "service.h"
#include "simevent.h"
#include "timetableservice.h"
#include "transitservice.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using CampusSim::Fault;
using CampusSim::Server;
using CampusSim::SimEvent;
using CampusSim::TimetableService;
using CampusSim::TransitService;

// Lets a Fault stand in a column of test data and be fetched from it. The macro has to be used
// outside any namespace.
Q_DECLARE_METATYPE(CampusSim::Fault)

namespace {

// The readers of the program take pages apart with plain substring searches; these scans do the
// same, so that a page the simulator serves is checked the way it will be read.

// "<option value=" ... value between the next two quotes ... text from two characters after the
// closing quote up to the next "<"; empty texts left out. In page order.
QVector<QPair<QString, int>> scanOptions(const QString& html)
{
    // A list, not a map, because startPage() finds the semesters by their place at the end.
    QVector<QPair<QString, int>> options;
    const QString marker = QStringLiteral("<option value=");
    int pos = html.indexOf(marker);
    while (pos >= 0) {
        const int open = html.indexOf(QLatin1Char('"'), pos);
        const int close = html.indexOf(QLatin1Char('"'), open + 1);
        const int end = html.indexOf(QLatin1Char('<'), close + 2);
        // A search that fails gives -1, and the next one then starts near the front of the text,
        // so all three positions are checked before any is used.
        if (open < 0 || close < 0 || end < 0)
            break;
        // In <option value="7">Info</option> the quotes are at 14 and 16 and the next "<" at 22:
        // the text is the 4 characters from 18, "Info", and the value the one character from 15.
        const QString text = html.mid(close + 2, end - close - 2);
        if (!text.isEmpty())
            options.append({text, html.mid(open + 1, close - open - 1).toInt()});
        pos = html.indexOf(marker, end);
    }
    return options;
}

// "ww_x_GPS=" value up to the next "'", text after the next ">" up to the next "<".
QMap<QString, int> scanClasses(const QString& html)
{
    // Keyed by the text: a name that occurs twice keeps its last value. From ww_x_GPS=71'>Info,
    // MA1< comes "Info, MA1" with 71; a value that is not a number becomes 0.
    QMap<QString, int> classes;
    const QString marker = QStringLiteral("ww_x_GPS=");
    int pos = html.indexOf(marker);
    while (pos >= 0) {
        const int quote = html.indexOf(QLatin1Char('\''), pos);
        const int gt = html.indexOf(QLatin1Char('>'), quote);
        const int lt = html.indexOf(QLatin1Char('<'), gt);
        if (quote < 0 || gt < 0 || lt < 0)
            break;
        classes.insert(html.mid(gt + 1, lt - gt - 1),
                       html.mid(pos + marker.size(), quote - pos - marker.size()).toInt());
        pos = html.indexOf(marker, lt);
    }
    return classes;
}

// Rows from "<tr" (4 characters skipped) to the first "</tr>", the last one to the end of the text.
QStringList rowsOf(const QString& html)
{
    QStringList rows;
    int pos = html.indexOf(QLatin1String("<tr"));
    while (pos >= 0) {
        const int start = pos + 4;
        const int end = html.indexOf(QLatin1String("</tr>"), start);
        // A row is the last if it is not closed or if no "<tr" follows its end. From
        // <tr>a</tr><tr>b</tr>z come "a" and "b</tr>z", so the last row carries the tail of the
        // page, which readWeek() has to expect.
        const bool last = end < 0 || html.indexOf(QLatin1String("<tr"), end) < 0;
        rows.append(last ? html.mid(start) : html.mid(start, end - start));
        pos = last ? -1 : html.indexOf(QLatin1String("<tr"), end);
    }
    return rows;
}

// Plain "<td>" cells only.
QStringList cellsOf(const QString& row)
{
    QStringList cells;
    int pos = row.indexOf(QLatin1String("<td>"));
    while (pos >= 0) {
        const int end = row.indexOf(QLatin1String("</td>"), pos + 4);
        if (end < 0)
            break;
        // Goes back from the closing tag to the nearest opening one, so a cell left open is
        // skipped: <td>a<td>b</td> gives just "b".
        const int start = row.lastIndexOf(QLatin1String("<td>"), end) + 4;
        cells.append(row.mid(start, end - start));
        pos = row.indexOf(QLatin1String("<td>"), start);
    }
    return cells;
}

// What readWeek() found: the Monday stays invalid if the page has no readable heading, and the
// events keep the order of the page.
struct ReadWeek
{
    QDate monday;
    QVector<SimEvent> events;
};

// Goes through the rows once. A row with a day's name sets the day for the event rows after it, so
// the order of the rows matters.
ReadWeek readWeek(const QString& html)
{
    static const QStringList Days = {QStringLiteral("LUNDI"), QStringLiteral("MARDI"),
                                     QStringLiteral("MERCREDI"), QStringLiteral("JEUDI"),
                                     QStringLiteral("VENDREDI")};
    static const QRegularExpression Tag(QStringLiteral("<[^>]*>"));
    ReadWeek week;
    int dayIndex = -1;
    for (const QString& row : rowsOf(html)) {
        if (row.contains(QLatin1String("pour la semaine du"))) {
            // "pour la semaine du 14.12.2026" splits at its dots into a part ending in "14", "12"
            // and a part starting with "2026". The date's dots must be the first in the row, since
            // the parts are taken by position.
            const QStringList parts = row.split(QLatin1Char('.'));
            if (parts.size() >= 3)
                week.monday = QDate(parts[2].left(4).toInt(), parts[1].toInt(), parts[0].right(2).toInt());
            continue;
        }
        const auto day = std::find_if(Days.begin(), Days.end(),
                                      [&row](const QString& d) { return row.contains(d); });
        if (day != Days.end()) {
            dayIndex = int(day - Days.begin());
            continue;
        }
        // The last row runs on to the end of the page, so the closing "</table>" marks it as the
        // tail. It is kept if it holds "SHS".
        if (row.contains(QLatin1String("</table>")) && !row.contains(QLatin1String("SHS")))
            continue;
        // An event row is known by the colon in its times. Before the first day's heading there is
        // no day to give an event, so such rows are passed over.
        if (!row.contains(QLatin1Char(':')) || dayIndex < 0)
            continue;
        const QStringList cells = cellsOf(row);
        // The cells are times, rooms, kind, option, title and lecturer. A row of another shape
        // still adds an empty event, so the comparison with the expected week fails instead of the
        // row going missing unnoticed.
        if (cells.size() != 6) {
            qWarning() << "unexpected row" << row;
            week.events.append(SimEvent());
            continue;
        }
        SimEvent e;
        // "10:15-12:00" gives two times. value() returns an empty text for a missing part, which
        // makes an invalid time rather than an access past the end of the list.
        const QStringList times = cells[0].split(QLatin1Char('-'));
        e.start = QTime::fromString(times.value(0), QStringLiteral("hh:mm"));
        e.end = QTime::fromString(times.value(1), QStringLiteral("hh:mm"));
        // One room for each part between line breaks, with the markup around its name taken off.
        for (QString room : cells[1].split(QLatin1String("<br>")))
            e.rooms.append(room.remove(Tag));
        e.kind = cells[2];
        e.optional = cells[3] == QLatin1String("OPT");
        QStringList title = cells[4].split(QLatin1String("<br>"));
        // The first line of the title is the name and the rest are remarks. split() returns at
        // least one part, so there is something to take even from an empty cell.
        e.name = title.takeFirst();
        e.remarks = title;
        e.lecturer = cells[5];
        e.dayIndex = dayIndex;
        week.events.append(e);
    }
    return week;
}

// A service of the test's own that shows what arrived and answers the way a path asks for.
class EchoService : public CampusSim::Service
{
public:
    // The name under which the tests reach this service through setFault(), setOption() and
    // service().
    QString name() const override { return QStringLiteral("echo"); }
    bool handles(const CampusSim::Request& request) const override { return request.path.startsWith("/echo/"); }

    CampusSim::Response respond(const CampusSim::Request& request) override
    {
        using CampusSim::Response;
        // Cuts off "/echo/", six characters; this relies on a path that handles() accepts.
        const QByteArray what = request.path.mid(6);
        // Answers with three fields in a fixed order, parted by "|", so that one text shows a
        // filled, an empty and a missing field.
        if (what == "form")
            return Response::bytes(describe(request.formValue(QStringLiteral("a"))) + '|'
                                           + describe(request.formValue(QStringLiteral("b c"))) + '|'
                                           + describe(request.formValue(QStringLiteral("missing"))),
                                   "text/plain; charset=UTF-8");
        if (what == "cookie")
            return Response::bytes(request.cookie("session") + '|' + request.cookie("other"), "text/plain");
        if (what == "set-cookie") {
            Response r = Response::html(QStringLiteral("<p>set</p>"));
            r.setCookie("session=abc123");
            return r;
        }
        if (what == "redirect")
            return Response::redirect("/echo/cookie");
        // The 300 ms are the lower bound that answersTravel() measures against; change both
        // together.
        if (what == "delay") {
            Response r = Response::bytes("late", "text/plain");
            r.delayMs = 300;
            return r;
        }
        if (what == "hang") {
            Response r = Response::bytes("never", "text/plain");
            r.hang = true;
            return r;
        }
        // 100 bytes in pieces of 10 make ten pieces with nine pauses of 20 ms between them, hence
        // the 180 ms in answersTravel_data().
        if (what == "trickle") {
            Response r = Response::bytes(QByteArray(100, 'x'), "text/plain");
            r.trickleBytes = 10;
            r.trickleIntervalMs = 20;
            return r;
        }
        // A body that is not text: a byte above 127 and both kinds of line end characters show
        // whether the bytes arrive unchanged.
        if (what == "png")
            return Response::bytes(QByteArray("\x89PNG\r\n\x1a\n", 8), "image/png");
        return Response::notFound();
    }

    // False for an unknown key; options() checks that the server hands this result on to its
    // caller.
    bool setOption(const QString& key, const QString& value) override
    {
        if (key != QLatin1String("greeting"))
            return false;
        greeting = value;
        return true;
    }

    QString greeting;

private:
    static QByteArray describe(const QString& value)
    {
        // An empty field and a missing one are both empty texts; isNull() is what tells them
        // apart.
        return value.isNull() ? QByteArray("(null)") : value.toUtf8();
    }
};

QString describe(const QVector<SimEvent>& events)
{
    QStringList lines;
    // One line for each event, for the warnings printed when two weeks differ. The texts go into
    // one arg() call, which fills their places in a single pass, so a "%1" inside a name would not
    // be replaced.
    for (const SimEvent& e : events)
        lines.append(QStringLiteral("%1 %2-%3 %4 [%5] %6 %7 (%8) {%9}")
                             .arg(e.dayIndex)
                             .arg(e.start.toString(), e.end.toString(), e.kind,
                                  e.rooms.join(QLatin1Char(',')),
                                  e.optional ? QStringLiteral("OPT") : QStringLiteral("OBL"), e.name,
                                  e.lecturer, e.remarks.join(QLatin1Char('|'))));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startPage();
    void classList_data();
    void classList();
    void weeklyReport_data();
    void weeklyReport();
    void movedRoom_data();
    void movedRoom();
    void notFound_data();
    void notFound();
    void faults_data();
    void faults();
    void https();
    void persistentConnection();
    void requestLog();
    void applyToSettings();
    void faultPerService();
    void newFaultModes_data();
    void newFaultModes();
    void answersTravel_data();
    void answersTravel();
    void departurePageAsRead_data();
    void departurePageAsRead();
    void formsAndCookies();
    void options();
    void otherCertificate();
    void commandsThroughNamedPipe();

private:
    // Sends a GET and waits for its end; the reply is finished when this returns.
    std::unique_ptr<QNetworkReply> get(const QUrl& url, int timeoutMs = 0);
    QString page(const QString& pathAndQuery);

    // Declared ahead of the server and the network manager, so it is destroyed after both, and the
    // manager goes before the server it talks to.
    QTemporaryDir dataDir;
    Server server;
    // Shared by the tests, with its cookies and open connections. The cookie set in
    // formsAndCookies() stays for the rest of the run; the first check there needs a manager that
    // has none yet.
    QNetworkAccessManager network;
    // Set in initTestCase() and not deleted here; options() reads the service's state through it.
    EchoService* echo = nullptr;
};

void TestSim::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    echo = new EchoService;
    // The service is added before the server starts, so it is there from the first request on.
    server.addService(echo);
    QVERIFY(server.start());
    QVERIFY(server.httpPort() != 0);
    QVERIFY(server.httpsPort() != 0);
    QVERIFY(server.httpPort() != server.httpsPort());
    QVERIFY(QFile::exists(server.certificateFile()));
}

// A test that fails returns at once, before its own clearing up. Resetting here keeps its fault
// from reaching the next one.
void TestSim::init()
{
    server.setFault(Fault::None);
    // A service's own fault wins over the global one, so clearing the global one is not enough.
    // The list has the services these tests give a fault on this server; a test that uses another
    // must add its name.
    for (const char* name : {"timetable", "echo"})
        server.setFault(QLatin1String(name), Fault::None);
    // Two empty names bring back the server's own certificate.
    server.setCertificate(QString(), QString());
    server.clearRequestLog();
}

std::unique_ptr<QNetworkReply> TestSim::get(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    // A timeout of 0 leaves the request without a limit of its own. Past a limit Qt aborts the
    // transfer, which the tests see as OperationCanceledError.
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    // A reply may have ended already; a spy made after the signal would then wait its full 20
    // seconds for nothing.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        finished.wait(20000);
    }
    return reply;
}

QString TestSim::page(const QString& pathAndQuery)
{
    const auto reply = get(server.httpUrl(pathAndQuery));
    // An error gives a null text and a warning with the path. The caller goes on with an empty
    // page, so it has to check for something the page must contain.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << pathAndQuery << reply->errorString();
        return QString();
    }
    return QString::fromUtf8(reply->readAll());
}

void TestSim::startPage()
{
    const QString html = page(TimetableService::startPath());
    QVERIFY(html.contains(QLatin1String("<title>")));
    const QVector<QPair<QString, int>> options = scanOptions(html);
    // Needed before the options are taken by position: two semesters at the end and at least two
    // sections before them.
    QVERIFY2(options.size() >= 4, qPrintable(QString::number(options.size())));

    // The semesters are the last two options; every other one is a section.
    const auto autumn = options[options.size() - 2];
    const auto spring = options.last();
    qDebug() << autumn << spring;
    QVERIFY(autumn.first.contains(QLatin1String("automne")));
    QVERIFY(spring.first.contains(QLatin1String("printemps")));
    QCOMPARE(autumn.second, TimetableService::AutumnSemester);
    QCOMPARE(spring.second, TimetableService::SpringSemester);

    QMap<QString, int> sections;
    for (int i = 0; i < options.size() - 2; ++i)
        sections.insert(options[i].first, options[i].second);
    qDebug() << sections;
    // Compared as maps, by name and value, so the order of the sections on the page does not
    // matter.
    QCOMPARE(sections, TimetableService::sections());
}

void TestSim::classList_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("semester");
    QTest::addColumn<int>("expectedCount");

    QTest::newRow("autumn") << QStringLiteral("Informatique") << int(TimetableService::AutumnSemester) << 5;
    QTest::newRow("spring, accented name") << QStringLiteral("Génie civil")
                                           << int(TimetableService::SpringSemester) << 4;
    QTest::newRow("unknown semester") << QStringLiteral("Informatique") << 0 << 0;
    QTest::newRow("unknown section") << QString() << int(TimetableService::AutumnSemester) << 0;
}

void TestSim::classList()
{
    QFETCH(QString, section);
    QFETCH(int, semester);
    QFETCH(int, expectedCount);

    // The row "unknown section" has an empty name, which is not found, so the request goes out
    // with 12345 and the page must list no classes.
    const int sectionValue = TimetableService::sections().value(section, 12345);
    const QString html = page(TimetableService::classListPath(sectionValue, semester, QDate(2026, 10, 5)));
    // Rows that expect no classes would also pass on a page that never arrived; the closing tag
    // shows that it did.
    QVERIFY(html.contains(QLatin1String("</html>")));
    const QMap<QString, int> classes = scanClasses(html);
    qDebug() << classes;
    QCOMPARE(classes.size(), expectedCount);
    QCOMPARE(classes, TimetableService::classes(sectionValue, semester));
    // Checks the way back as well: className() must turn each value into the name it was listed
    // under.
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        QVERIFY2(it.key().startsWith(section + QLatin1String(", ")), qPrintable(it.key()));
        QCOMPARE(TimetableService::className(it.value()), it.key());
    }
}

void TestSim::weeklyReport_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QDate>("monday");
    // Whether the week has events of kind "T". In these rows the odd ISO weeks 51, 53 and 1 have
    // them, the even weeks 36 and 52 do not.
    QTest::addColumn<bool>("practical");

    // 2026-12-14 starts ISO week 51, 2026-12-28 week 53, 2027-01-04 week 1.
    QTest::newRow("a Monday") << QStringLiteral("14.12.2026") << QDate(2026, 12, 14) << true;
    QTest::newRow("a Wednesday") << QStringLiteral("16.12.2026") << QDate(2026, 12, 14) << true;
    QTest::newRow("a Sunday") << QStringLiteral("20.12.2026") << QDate(2026, 12, 14) << true;
    QTest::newRow("even week") << QStringLiteral("23.12.2026") << QDate(2026, 12, 21) << false;
    // 1 January 2027 is a Friday, so its week starts in the old year. Week 53 is followed by week
    // 1, two odd weeks in a row.
    QTest::newRow("week across the new year") << QStringLiteral("1.1.2027") << QDate(2026, 12, 28) << true;
    QTest::newRow("leading zeros") << QStringLiteral("05.01.2027") << QDate(2027, 1, 4) << true;
    // 5 September 2026 is a Saturday; its Monday, 31 August, lies in the month before and starts
    // week 36.
    QTest::newRow("single digits") << QStringLiteral("5.9.2026") << QDate(2026, 8, 31) << false;
}

void TestSim::weeklyReport()
{
    QFETCH(QString, date);
    QFETCH(QDate, monday);
    QFETCH(bool, practical);

    const QMap<QString, int> classes = TimetableService::classes(
            TimetableService::sections().value(QStringLiteral("Informatique")), TimetableService::SpringSemester);
    const int classValue = classes.value(QStringLiteral("Informatique, Bachelor semestre 2"));
    // value() gives 0 for a name that is not in the table, and the report would then be asked for
    // no class at all.
    QVERIFY(classValue != 0);
    // The path is built with a date that is then replaced by the row's text, so spellings such as
    // "05.01.2027" reach the server as they stand. This works as long as reportPath() writes 1
    // January 2000 as "1.1.2000".
    const QString path = TimetableService::reportPath(classValue, 249847, TimetableService::SpringSemester,
                                                      QDate(2000, 1, 1))
                                 .replace(QLatin1String("1.1.2000"), date);
    const QString html = page(path);

    const ReadWeek week = readWeek(html);
    qDebug() << week.monday;
    QCOMPARE(week.monday, monday);

    const QVector<SimEvent> expected = TimetableService::timetableWeek(classValue, monday);
    // The tables must give the same week for any day in it, not just for its Monday.
    QCOMPARE(TimetableService::timetableWeek(classValue, QDate::fromString(date, QStringLiteral("d.M.yyyy"))),
             expected);
    if (week.events != expected)
        qWarning().noquote() << "read:\n" << describe(week.events) << "\nexpected:\n" << describe(expected);
    // Compared ahead of the events because a failure here shows both numbers.
    QCOMPARE(week.events.size(), expected.size());
    QVERIFY(week.events == expected);

    // From here on the tables themselves are checked. They must hold optional events, events in
    // several rooms and events on all five days, or the comparison above would leave parts of the
    // page format untested.
    QVERIFY(expected.size() >= 10);
    const bool hasPractical = std::any_of(expected.begin(), expected.end(),
                                          [](const SimEvent& e) { return e.kind == QLatin1String("T"); });
    QCOMPARE(hasPractical, practical);
    QVERIFY(std::any_of(expected.begin(), expected.end(), [](const SimEvent& e) { return e.optional; }));
    QVERIFY(std::any_of(expected.begin(), expected.end(), [](const SimEvent& e) { return e.rooms.size() > 1; }));
    for (int d = 0; d < 5; ++d)
        QVERIFY(std::any_of(expected.begin(), expected.end(), [d](const SimEvent& e) { return e.dayIndex == d; }));
}

void TestSim::movedRoom_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("holidays");
    // The event given in the other room; null: the next one from the present moment.
    QTest::addColumn<QDateTime>("moved");

    // 2026-12-14 starts ISO week 51; the week's last event ends on Friday at 12:00.
    QTest::newRow("a Tuesday morning") << "2026-12-15T09:00" << QString() << QDateTime(QDate(2026, 12, 15), QTime(10, 15));
    // The event has to start later than the moment given: at 10:15 the one starting at 10:15 no
    // longer counts, and the one at 14:15 is moved.
    QTest::newRow("at an event's very start: the one after")
        << "2026-12-15T10:15" << QString() << QDateTime(QDate(2026, 12, 15), QTime(14, 15));
    QTest::newRow("after the week's last event") << "2026-12-18T13:00" << QString()
                                                 << QDateTime(QDate(2026, 12, 21), QTime(8, 15));
    // 23 December is a Wednesday, and the whole week from the 21st drops out: the next event is on
    // Monday the 28th, not on the 21st as in the row above.
    QTest::newRow("across a week of holidays") << "2026-12-18T13:00" << "2026-12-23"
                                               << QDateTime(QDate(2026, 12, 28), QTime(8, 15));
    QTest::newRow("the present moment") << QString() << QString() << QDateTime();
}

// The switch that moves one event to another room between two imports: the next event after a
// moment, in its week's report only, in that room alone.
void TestSim::movedRoom()
{
    QFETCH(QString, after);
    QFETCH(QString, holidays);
    QFETCH(QDateTime, moved);

    const int classValue = TimetableService::classes(TimetableService::sections().value(QStringLiteral("Informatique")),
                                                     TimetableService::SpringSemester)
                               .value(QStringLiteral("Informatique, Bachelor semestre 2"));
    QVERIFY(classValue != 0);
    // Set up before the options are changed, so that a check failing halfway still clears them;
    // the later tests would otherwise read moved rooms.
    auto reset = qScopeGuard([this] {
        for (const char* key : {"room", "room_after", "holidays"})
            server.setOption(QStringLiteral("timetable"), QLatin1String(key), QString());
    });
    QVERIFY(server.setOption(QStringLiteral("timetable"), QStringLiteral("holidays"), holidays));
    QVERIFY(server.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"), after));
    QVERIFY(server.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QStringLiteral("CO 9")));
    if (moved.isNull()) {
        // The first event of the tables to start after now, found the plain way.
        const QDateTime now = QDateTime::currentDateTime();
        // Goes on day by day until one has an event still to come, and takes the earliest of that
        // day. Saturday and Sunday give the indexes 5 and 6, which no event has, so from a Friday
        // evening the search ends on Monday.
        for (QDate day = now.date(); !moved.isValid(); day = day.addDays(1)) {
            for (const SimEvent& e : TimetableService::timetableWeek(classValue, day)) {
                const QDateTime start(day, e.start);
                if (e.dayIndex == day.dayOfWeek() - 1 && start > now && (!moved.isValid() || start < moved))
                    moved = start;
            }
        }
    }

    // dayOfWeek() counts from 1 on Monday: for Tuesday 15 December it is 2, and 1 - 2 goes back
    // one day to the 14th.
    const QDate monday = moved.date().addDays(1 - moved.date().dayOfWeek());
    // The week after is read too, because a move that was applied by weekday and time alone would
    // show up there.
    for (const QDate& week : {monday, monday.addDays(7)}) {
        const QString path = TimetableService::reportPath(classValue, 249847, TimetableService::SpringSemester, week);
        const QVector<SimEvent> read = readWeek(page(path)).events;
        QVector<SimEvent> expected = TimetableService::timetableWeek(classValue, week);
        // The expected week is the plain table with the rooms replaced where the start matches; a
        // single room must remain, also for an event that had several.
        for (SimEvent& e : expected) {
            if (week.addDays(e.dayIndex) == moved.date() && e.start == moved.time())
                e.rooms = QStringList{QStringLiteral("CO 9")};
        }
        if (read != expected)
            qWarning().noquote() << "read:\n" << describe(read) << "\nexpected:\n" << describe(expected);
        QVERIFY(read == expected);
        // Were the event in "CO 9" already, the comparison above would pass without any move. The
        // page must therefore differ from the plain table in the moved week, and in that week
        // alone.
        QCOMPARE(read != TimetableService::timetableWeek(classValue, week), week == monday);
    }

    // A text that is not a moment is refused.
    QVERIFY(!server.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"), QStringLiteral("Tuesday")));
    // Emptying the room is enough to end the move, although room_after still has its value.
    QVERIFY(server.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QString()));
    const QString path = TimetableService::reportPath(classValue, 249847, TimetableService::SpringSemester, monday);
    QVERIFY(readWeek(page(path)).events == TimetableService::timetableWeek(classValue, monday));
}

void TestSim::notFound_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    // Requests that nothing answers are logged as well; the browser's own request for an icon is
    // not.
    QTest::addColumn<bool>("logged");

    QTest::newRow("root") << QStringLiteral("/") << true;
    QTest::newRow("other report page") << QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.pdf?ww_x_GPS=1") << true;
    QTest::newRow("other service") << QStringLiteral("/nowhere.php?x=1") << true;
    QTest::newRow("favicon") << QStringLiteral("/favicon.ico") << false;
}

void TestSim::notFound()
{
    QFETCH(QString, pathAndQuery);
    QFETCH(bool, logged);

    const auto reply = get(server.httpUrl(pathAndQuery));
    QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // init() has emptied the log, so the count is that of this one request.
    QCOMPARE(server.requestLog().size(), logged ? 1 : 0);
}

void TestSim::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("slowDelayMs");
    QTest::addColumn<int>("clientTimeoutMs");
    QTest::addColumn<QNetworkReply::NetworkError>("expectedError");
    // 0 where no answer arrives: the reply then has no status attribute, and toInt() of nothing is
    // 0.
    QTest::addColumn<int>("expectedStatus");

    QTest::newRow("refuse") << Fault::Refuse << 0 << 0 << QNetworkReply::ConnectionRefusedError << 0;
    // The client stops after 300 ms while the server holds the answer for 5000; the next row turns
    // this round, and the answer arrives whole.
    QTest::newRow("slow beyond the client's patience")
            << Fault::Slow << 5000 << 300 << QNetworkReply::OperationCanceledError << 0;
    QTest::newRow("slow within the client's patience")
            << Fault::Slow << 300 << 10000 << QNetworkReply::NoError << 200;
    QTest::newRow("http500") << Fault::Http500 << 0 << 0 << QNetworkReply::InternalServerError << 500;
    // The status line has arrived before the connection ends, so the reply has both an error and
    // status 200.
    QTest::newRow("cut body") << Fault::CutBody << 0 << 0 << QNetworkReply::RemoteHostClosedError << 200;
    QTest::newRow("garbage") << Fault::Garbage << 0 << 0 << QNetworkReply::NoError << 200;
}

void TestSim::faults()
{
    QFETCH(Fault, fault);
    QFETCH(int, slowDelayMs);
    QFETCH(int, clientTimeoutMs);
    QFETCH(QNetworkReply::NetworkError, expectedError);
    QFETCH(int, expectedStatus);

    const QUrl url = server.httpUrl(TimetableService::startPath());
    // Fetched before the fault is set, as the measure for the cut, the slow and the later answers.
    // It is also the first entry in the request log.
    const QByteArray wholePage = get(url)->readAll();
    QVERIFY(wholePage.contains("<option value="));

    server.setSlowDelayMs(slowDelayMs);
    server.setFault(fault);
    QCOMPARE(server.fault(), fault);
    const auto reply = get(url, clientTimeoutMs);
    qDebug() << reply->error() << reply->errorString();
    QCOMPARE(reply->error(), expectedError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), expectedStatus);
    // A reply the client has given up on can be closed, and a closed one cannot be read.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // One entry for the whole page and one for the request under the fault. A refused connection
    // brings no request, so that case stays at one.
    QCOMPARE(server.requestLog().size(), fault == Fault::Refuse ? 1 : 2);

    switch (fault) {
    case Fault::Slow:
        if (expectedError == QNetworkReply::NoError)
            QCOMPARE(body, wholePage);
        break;
    case Fault::CutBody:
        QVERIFY2(body.size() < wholePage.size(), qPrintable(QString::number(body.size())));
        break;
    case Fault::Garbage:
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QLatin1String("text/html")));
        QVERIFY(!body.isEmpty());
        // Garbage still claims to be HTML with status 200, so a reader can tell it just by what is
        // missing from the body.
        QVERIFY(!body.contains("<option value="));
        break;
    default:
        break;
    }

    // Cleared, the same ports answer again.
    const quint16 port = server.httpPort();
    server.setFault(Fault::None);
    QCOMPARE(server.httpPort(), port);
    const auto again = get(url);
    QCOMPARE(again->error(), QNetworkReply::NoError);
    QCOMPARE(again->readAll(), wholePage);
}

void TestSim::https()
{
    const QUrl url = server.httpsUrl(QStringLiteral("/client/iphone"));
    {
        // A manager of its own, which has not been told of the server's certificate: the handshake
        // must fail, and no request may get as far as the log.
        QNetworkAccessManager untrusting;
        std::unique_ptr<QNetworkReply> reply(untrusting.get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        qDebug() << reply->error() << reply->errorString();
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(server.requestLog().size(), 0);
    }

    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(server.certificateFile());
    QCOMPARE(trusted.size(), 1);
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the list of accepted authorities with the server's one certificate, for this
    // request alone.
    tls.setCaCertificates(trusted);
    request.setSslConfiguration(tls);
    QNetworkAccessManager trusting;
    std::unique_ptr<QNetworkReply> reply(trusting.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    qDebug() << reply->error() << reply->errorString();
    // The handshake passed: the answer is the campus card service's login page.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(reply->readAll().contains("(Gaspar)"));
    QCOMPARE(server.requestLog(), QStringList{QStringLiteral("GET /client/iphone")});
}

void TestSim::persistentConnection()
{
    // The server runs on this thread: wait through the event loop, never with blocking calls.
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    // Made before connecting, so that a connection that ends early is not missed.
    QSignalSpy disconnected(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, server.httpPort());
    const QByteArray start = TimetableService::startPath().toLatin1();
    const QByteArray list = TimetableService::classListPath(249847, TimetableService::AutumnSemester,
                                                            QDate(2026, 10, 5))
                                    .toLatin1();
    // Two requests in one write: answered in order, the first leaves the connection open.
    socket.write("GET " + start + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                 "GET " + list + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The second request asks for the connection to be closed, so its end is the sign that both
    // answers have arrived in full.
    QVERIFY(disconnected.wait(10000));

    const int first = received.indexOf("HTTP/1.1 200 OK\r\n");
    const int second = received.indexOf("HTTP/1.1 200 OK\r\n", first + 1);
    qDebug() << received.size() << first << second;
    QCOMPARE(first, 0);
    QVERIFY(second > 0);
    // Cut at the second status line, so that each header is looked for in the answer it belongs to
    // and not somewhere in the stream.
    const QByteArray one = received.left(second);
    const QByteArray two = received.mid(second);
    QVERIFY(one.contains("Connection: keep-alive\r\n"));
    QVERIFY(one.contains("<option value="));
    QVERIFY(two.contains("Connection: close\r\n"));
    QVERIFY(two.contains("ww_x_GPS="));
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(server.requestLog(), QStringList({QStringLiteral("GET ") + QString::fromLatin1(start),
                                               QStringLiteral("GET ") + QString::fromLatin1(list)}));
}

void TestSim::requestLog()
{
    QSignalSpy received(&server, &Server::requestReceived);
    const QStringList targets = {
        TimetableService::startPath(),
        QStringLiteral("/favicon.ico"),
        QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.html?ww_x_GPS=2040302&ww_x_DATE=1.2.2027&q=%C3%A9t%C3%A9+x"),
        QStringLiteral("/nowhere"),
    };
    // StrictMode takes the escapes as they are written, so the log can be compared with the very
    // text that was sent, "%C3%A9t%C3%A9+x" included.
    for (const QString& target : targets)
        get(QUrl(QStringLiteral("http://") + server.httpHost() + target, QUrl::StrictMode));
    const QStringList expected = {QStringLiteral("GET ") + targets[0], QStringLiteral("GET ") + targets[2],
                                  QStringLiteral("GET ") + targets[3]};
    qDebug() << server.requestLog();
    QCOMPARE(server.requestLog(), expected);
    QCOMPARE(received.size(), 3);
    // The signal carries the line that goes into the log. The icon gives no signal either, so the
    // second one belongs to the third target.
    QCOMPARE(received.at(1).at(0).toString(), expected[1]);

    server.clearRequestLog();
    QCOMPARE(server.requestLog(), QStringList());
}

void TestSim::applyToSettings()
{
    server.applyToSettings();
    QSettings settings;
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants",
                            "hosts/institution"})
        QCOMPARE(settings.value(QLatin1String(key)).toString(), server.httpHost());
    // The campus card service alone gets the HTTPS address; the certificate file set with it is
    // what lets a client accept that server.
    QCOMPARE(settings.value(QStringLiteral("hosts/campuscard")).toString(), server.httpsHost());
    QCOMPARE(settings.value(QStringLiteral("tls/trusted_certificates")).toString(), server.certificateFile());
    QCOMPARE(server.httpHost(), QStringLiteral("127.0.0.1:%1").arg(server.httpPort()));
}

void TestSim::faultPerService()
{
    const QUrl timetable = server.httpUrl(TimetableService::startPath());
    const QUrl echoed = server.httpUrl(QStringLiteral("/echo/cookie"));

    server.setFault(QStringLiteral("timetable"), Fault::Http500);
    QCOMPARE(server.fault(QStringLiteral("timetable")), Fault::Http500);
    QCOMPARE(server.fault(QStringLiteral("echo")), Fault::None);
    QCOMPARE(get(timetable)->error(), QNetworkReply::InternalServerError);
    QCOMPARE(get(echoed)->error(), QNetworkReply::NoError);

    // A service's own mode wins over the global one; a refused service drops its requests only.
    server.setFault(Fault::Garbage);
    server.setFault(QStringLiteral("echo"), Fault::Refuse);
    QCOMPARE(get(timetable)->error(), QNetworkReply::InternalServerError);
    // Which error it is stays open: the port is shared with the other services, so it cannot be
    // closed for one of them, and the connection is dropped under the request.
    QVERIFY(get(echoed)->error() != QNetworkReply::NoError);
    // What no service claims follows the global switch.
    QVERIFY(!get(server.httpUrl(QStringLiteral("/nowhere")))->readAll().contains("Not Found"));

    // Cleared, the service follows the global switch again.
    server.setFault(QStringLiteral("timetable"), Fault::None);
    // None for a service means that it has no mode of its own, not that it has no fault: the
    // global Garbage shows through.
    QCOMPARE(server.fault(QStringLiteral("timetable")), Fault::Garbage);
    server.setFault(Fault::None);
    server.setFault(QStringLiteral("echo"), Fault::None);
    QVERIFY(get(timetable)->readAll().contains("<option value="));
    QCOMPARE(get(echoed)->error(), QNetworkReply::NoError);
}

void TestSim::newFaultModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bodyHolds");
    // A header that must be in the answer; empty means that none is looked for.
    QTest::addColumn<QByteArray>("header");

    // Status 200, as for a good page: a client can tell maintenance, like the hanging script, from
    // the body alone.
    QTest::newRow("maintenance") << "maintenance" << 200 << QByteArray("maintenance") << QByteArray();
    QTest::newRow("hanging script") << "hangscript" << 200 << QByteArray("while (true) {}") << QByteArray();
    QTest::newRow("authentication") << "auth" << 401 << QByteArray("Unauthorized")
                                    << QByteArray("WWW-Authenticate");
}

void TestSim::newFaultModes()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QByteArray, bodyHolds);
    QFETCH(QByteArray, header);

    Fault fault = Fault::None;
    QVERIFY(Server::faultFromName(name, &fault));
    server.setFault(QStringLiteral("timetable"), fault);
    const auto reply = get(server.httpUrl(TimetableService::startPath()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const QByteArray body = reply->readAll();
    QVERIFY2(body.contains(bodyHolds), body.constData());
    // Whatever the mode, nothing of the real page may come through.
    QVERIFY(!body.contains("<option value="));
    if (!header.isEmpty())
        QVERIFY(reply->hasRawHeader(header));
}

void TestSim::answersTravel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Fault>("fault");
    // An empty body stands for an answer that does not come; the test then expects the client's
    // own timeout.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("atLeastMs");

    QTest::newRow("delayed") << "/echo/delay" << Fault::None << QByteArray("late") << 300;
    QTest::newRow("trickled") << "/echo/trickle" << Fault::None << QByteArray(100, 'x') << 180;
    QTest::newRow("never: the client gives up") << "/echo/hang" << Fault::None << QByteArray() << 0;
    QTest::newRow("hang mode: the client gives up") << "/echo/cookie" << Fault::Hang << QByteArray() << 0;
}

void TestSim::answersTravel()
{
    QFETCH(QString, path);
    QFETCH(Fault, fault);
    QFETCH(QByteArray, expected);
    QFETCH(int, atLeastMs);

    server.setFault(QStringLiteral("echo"), fault);
    // Started before the request goes out, so the time measured includes the whole of the delay.
    QElapsedTimer clock;
    clock.start();
    // 500 ms are enough where no answer will come and keep those rows short; the others get 20
    // seconds.
    const auto reply = get(server.httpUrl(path), expected.isEmpty() ? 500 : 20000);
    if (expected.isEmpty()) {
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        return;
    }
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), expected);
    // A lower bound only: the answer cannot have come sooner than it was held back.
    QVERIFY2(clock.elapsed() >= atLeastMs, qPrintable(QString::number(clock.elapsed())));
}

void TestSim::departurePageAsRead_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QVector<QTime>>("expected");

    const int renens = 0;
    const int zide = 5;
    // A train leaving in the very minute of the page still counts; the next is the first of the
    // morning.
    QTest::newRow("the last train leaving") << "00:30" << renens << int(TransitService::TowardsFlon)
                                            << QVector<QTime>{QTime(0, 30), QTime(5, 0)};
    QTest::newRow("after the last train") << "00:45" << renens << int(TransitService::TowardsFlon)
                                          << QVector<QTime>{QTime(5, 0), QTime(5, 10)};
    // From 04:10 the train at 05:00 is 50 minutes away and the one at 05:10 a full 60, so this row
    // lies on the edge of the hour.
    QTest::newRow("one train within the hour") << "04:10" << renens << int(TransitService::TowardsFlon)
                                               << QVector<QTime>{QTime(5, 0), QTime(5, 10)};
    QTest::newRow("trains running") << "10:00" << zide << int(TransitService::TowardsRenens)
                                    << QVector<QTime>{QTime(10, 3), QTime(10, 8)};
}

// The departure page as the program reads it, serialised by the engine after its script ran:
// the reader takes every clock time on it for a departure once the countdowns run out, so the
// page's own clock, which a person still sees, must not read as one.
void TestSim::departurePageAsRead()
{
    QFETCH(QString, time);
    QFETCH(int, station);
    QFETCH(int, direction);
    QFETCH(QVector<QTime>, expected);

    // Fixes the clock of the service, since the expected departures hold for one time of day. The
    // empty value in the guard below gives it back the real time.
    QVERIFY(server.setOption(QStringLiteral("transit"), QStringLiteral("time"), time));
    const auto realClock = qScopeGuard(
            [this] { server.setOption(QStringLiteral("transit"), QStringLiteral("time"), QString()); });
    WebPage page;
    // The signal brings two values, whether the page loaded and its HTML, which are checked and
    // read below.
    QSignalSpy loaded(&page, &WebPage::loadFinished);
    page.load(server.httpUrl(TransitService::departurePath(station, direction)));
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.at(0).at(0).toBool());
    const QString html = loaded.at(0).at(1).toString();

    // The reader needs the same time the page was made for, because a countdown in minutes becomes
    // a departure only from a known moment.
    const QVector<QTime> read = DeparturePage::readDepartures(html, QTime::fromString(time, QStringLiteral("HH:mm")));
    if (read != expected)
        qWarning().noquote() << html;
    QCOMPARE(read, expected);

    // Outside the list of departures, nothing on the page, script and style sheet included,
    // looks like a clock time to the reader.
    const qsizetype listStart = html.indexOf(QLatin1String("<ul id=\"departs\">"));
    const qsizetype listEnd = html.indexOf(QLatin1String("</ul>"), listStart);
    QVERIFY(listStart >= 0 && listEnd > listStart);
    // The page without its list: what stands before "<ul" and what follows from "</ul>" on.
    const QString outside = html.left(listStart) + html.mid(listEnd);
    const QRegularExpressionMatch clock = QRegularExpression(QStringLiteral("[0-9]{1,2}:[0-9]{1,2}")).match(outside);
    QVERIFY2(!clock.hasMatch(), qPrintable(clock.captured()));

    // A person still sees the time the page was made at.
    bool answered = false;
    QString shown;
    // The engine answers later, through the callback, which writes to local variables; the test
    // has to wait for it before reading them.
    page.runJavaScript(QStringLiteral("document.querySelector('.etat').textContent"), [&](const QVariant& value) {
        shown = value.toString();
        answered = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    // textContent leaves the tags out, so the time can read as "10:00" here although the page's
    // source above holds no such run of characters.
    QCOMPARE(shown, QStringLiteral("Prochains d\u00e9parts, \u00e9tat \u00e0 ") + time);
    page.close();
}

void TestSim::formsAndCookies()
{
    QNetworkRequest post(server.httpUrl(QStringLiteral("/echo/form")));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // In a form "+" is a space and %26, %3D and %C3%A9 are "&", "=" and "é". Field "b c" is sent
    // empty and "missing" not at all, so the answer ends in "||(null)".
    std::unique_ptr<QNetworkReply> reply(network.post(post, "a=one+two%26%3D%C3%A9&b+c=&x=1"));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(QString::fromUtf8(reply->readAll()), QStringLiteral("one two&=\u00e9||(null)"));

    // A cookie set by one answer comes back with the next request, also across a redirect.
    QCOMPARE(get(server.httpUrl(QStringLiteral("/echo/cookie")))->readAll(), QByteArray("|"));
    const auto set = get(server.httpUrl(QStringLiteral("/echo/set-cookie")));
    QVERIFY(set->rawHeader("Set-Cookie").startsWith("session=abc123"));
    QCOMPARE(get(server.httpUrl(QStringLiteral("/echo/cookie")))->readAll(), QByteArray("abc123|"));
    const auto redirected = get(server.httpUrl(QStringLiteral("/echo/redirect")));
    // url() is the address the reply ended at, so this shows that the redirect was followed.
    QCOMPARE(redirected->url().path(), QStringLiteral("/echo/cookie"));
    QCOMPARE(redirected->readAll(), QByteArray("abc123|"));

    const auto png = get(server.httpUrl(QStringLiteral("/echo/png")));
    QCOMPARE(png->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
    QCOMPARE(png->readAll(), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

void TestSim::options()
{
    QVERIFY(server.setOption(QStringLiteral("echo"), QStringLiteral("greeting"), QStringLiteral("hi")));
    QCOMPARE(echo->greeting, QStringLiteral("hi"));
    // An unknown key and an unknown service give the same answer, false.
    QVERIFY(!server.setOption(QStringLiteral("echo"), QStringLiteral("nothing"), QStringLiteral("1")));
    QVERIFY(!server.setOption(QStringLiteral("nobody"), QStringLiteral("greeting"), QStringLiteral("1")));
    QCOMPARE(server.service(QStringLiteral("echo")), echo);
    QVERIFY(server.service(QStringLiteral("timetable")) != nullptr);
    QCOMPARE(server.service(QStringLiteral("nobody")), nullptr);
}

void TestSim::otherCertificate()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY(!openssl.isEmpty());
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("other.pem"));
    const QString key = dir.filePath(QStringLiteral("other.key"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Makes a self-signed certificate and its key without a password, with a name of its own by
    // which it is recognised below.
    process.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                            QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=elsewhere.example"),
                            QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);

    // A key file that does not exist must be refused before the matching pair is set.
    QVERIFY(!server.setCertificate(cert, dir.filePath(QStringLiteral("missing.key"))));
    QVERIFY(server.setCertificate(cert, key));
    // Returns the certificate the server shows. Neither of the two is known to the shared manager,
    // so the handshake fails, and sslErrors is the moment at which the certificate can be read.
    // Without that signal the result is a null certificate and the comparison fails.
    const auto served = [this] {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.httpsUrl(QStringLiteral("/echo/cookie")))));
        QSslCertificate peer;
        connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [&peer, &reply](const QList<QSslError>&) {
            peer = reply->sslConfiguration().peerCertificate();
        });
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        finished.wait(20000);
        return peer;
    };
    QCOMPARE(served().subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("elsewhere.example")});
    QVERIFY(server.setCertificate(QString(), QString()));
    QCOMPARE(served(), QSslCertificate::fromPath(server.certificateFile()).value(0));
}

// The simulator's program started as scripts/demo starts it: standard input from a named pipe
// that another process holds open for writing. Each command comes from a writer of its own that
// opens the pipe, writes one line and closes it, as "echo ... > PIPE" does; the holder keeps the
// simulator from reading the end of its input in between.
void TestSim::commandsThroughNamedPipe()
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("campus-sim.commands"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // On Linux opening both ends at once does not wait for another process, and it lets the
    // writers below open the pipe without waiting too. O_CLOEXEC keeps the started programs from
    // inheriting the descriptor.
    const int holder = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(holder >= 0);
    // Declared before the simulator's own guard, so it runs after that one: the pipe stays open
    // until the simulator has ended.
    const auto closeHolder = qScopeGuard([holder] { ::close(holder); });

    QProcess sim;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.setStandardInputFile(pipe);
    sim.start(QStringLiteral(CAMPUS_SIM), QStringList());
    QVERIFY(sim.waitForStarted());
    const auto stop = qScopeGuard([&sim] {
        sim.terminate();
        sim.waitForFinished(20000);
    });
    QByteArray log;
    const auto logHolds = [&](const QByteArray& text) {
        // readAll() gives just what is new since the last call. The log keeps it all, so a text
        // that arrives in two pieces is still found.
        log += sim.readAll();
        return log.contains(text);
    };
    QTRY_VERIFY_WITH_TIMEOUT(logHolds("\ncertificate "), 20000);
    // With MultilineOption "^" and "$" match at each line, so the address is found amid the other
    // output.
    const QRegularExpression httpLine(QStringLiteral("^http (\\S+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch http = httpLine.match(QString::fromUtf8(log));
    QVERIFY2(http.hasMatch(), log.constData());
    const QUrl departures(QStringLiteral("http://") + http.captured(1)
                          + TransitService::departurePath(5, TransitService::TowardsRenens));
    const QUrl timetable(QStringLiteral("http://") + http.captured(1) + TimetableService::startPath());
    QCOMPARE(get(departures)->error(), QNetworkReply::NoError);

    // The command and the path are handed over as $1 and $2, the extra "sh" being $0, so neither
    // needs quoting inside the script.
    const auto send = [&pipe](const QString& command) {
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo \"$1\" > \"$2\""),
                                                        QStringLiteral("sh"), command, pipe});
    };
    QCOMPARE(send(QStringLiteral("fault transit=refuse")), 0);
    // Exit code 0 from the writer says that the line is in the pipe, not that it was carried out.
    // The request must wait for the "done" line, or it could arrive before the fault is set.
    QTRY_VERIFY2_WITH_TIMEOUT(logHolds("campus-sim: done: fault transit=refuse\n"), log.constData(), 20000);
    QVERIFY(get(departures)->error() != QNetworkReply::NoError);
    QCOMPARE(get(timetable)->error(), QNetworkReply::NoError);

    // The first writer has gone; the next one is read all the same.
    QCOMPARE(send(QStringLiteral("fault transit=none")), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(logHolds("campus-sim: done: fault transit=none\n"), log.constData(), 20000);
    QCOMPARE(get(departures)->error(), QNetworkReply::NoError);
    // A simulator that had met the end of its input when a writer closed the pipe could have
    // stopped by now.
    QCOMPARE(sim.state(), QProcess::Running);
}

// The departure pages are read in the real engine, which needs the application's windowing side.
VELMORA_TEST_MAIN(TestSim)
#include "tst_sim.moc"
