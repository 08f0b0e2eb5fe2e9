/*
 * Drives the metro departures card, its page loader, its kept file and its station picker against
 * a simulated transit server, from the first request down to the label texts. The usual path is: a
 * fault, a page script or stored settings are put in place, a TsolWidget or TsolInternetLoader is
 * built, a signal spy waits for loadFinished, and labels, request log and kept file are compared
 * with what the simulator's own timetable gives. The server, the settings and the kept file are
 * shared by all tests, so init() and cleanup() put them back around each data row. Helpers first
 * collect the card's labels into one Card, which has to be found complete before it is read. The
 * reading and counting rules are also checked without a network, on fixed pages and fixed clock
 * times.
 */
#include "fakereachability.h"
#include "testsupport.h"

#include "campussim.h"
#include "transitservice.h"

#include "app/homewidget.h"
#include "app/window.h"
#include "metro/departurepage.h"
#include "metro/departuresfile.h"
#include "metro/favoritestations.h"
#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/networkwatcher.h"
#include "schedule/schedule.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

// Lets a Fault be stored in a QVariant, which the "fault" column of faults_data() needs.
Q_DECLARE_METATYPE(CampusSim::Fault)

using CampusSim::Fault;
using CampusSim::TransitService;

namespace {

// Every page load ends within the bounded wait the tests set, and a fetch has two pages.
constexpr int FetchTimeoutMs = 20000;
// The simulator's clock for the tests: trains every five minutes.
const QTime SimTime(10, 0);

// Gives a request the way the simulator logs it: method, a space, path with query, and no protocol
// version. Tests compare it with requestLog() as exact text, so a change in either form breaks
// them together.
QString request(int station, int direction)
{
    return QStringLiteral("GET ") + TransitService::departurePath(station, direction);
}

// The minutes the card shows for a departure page of the simulator at SimTime.
QStringList simulatedMinutes(int station, int direction)
{
    // The expected minutes come from the simulator's timetable and not from the app's code, so an
    // error in the card's counting cannot hide in the expectation. At station 5 towards Renens the
    // next trains at 10:00 are 10:03 and 10:08, which gives "3 min" and "8 min".
    QStringList texts;
    for (const QTime& departure : TransitService::departures(station, direction, SimTime, 2))
        texts << QString::number(TransitService::minutesUntil(departure, SimTime)) + QStringLiteral(" min");
    // The card has two places for each direction and fills an unused one with "---"; the padding
    // makes the list match the labels one to one.
    while (texts.size() < 2)
        texts << QStringLiteral("---");
    return texts;
}

// As the card shows them right after the fetch: counted from when its pages were read.
QStringList minutesOf(const QVector<QTime>& departures, const QDateTime& readAt)
{
    // Unlike simulatedMinutes(), this list is not padded: no departures give an empty list, which
    // is how a terminus is told from a side whose places are blank.
    QStringList texts;
    // The fetch time and "now" are the same moment here, so the result is the countdown as it
    // stood on the page. The campus is passed for every station's list, since the lists and the
    // time are what is being counted.
    for (int minutes : Departures{CAMPUS_STATION, readAt, departures, {}}.minutesLeft(departures, readAt))
        texts << QString::number(minutes) + QStringLiteral(" min");
    return texts;
}

// Builds a stored favoriteList value: one byte per station, the count at the station's index and
// zero elsewhere. A count of 255 becomes the byte 0xff. Each index must be below size; a size
// other than STATION_COUNT makes the short and overlong values that favorites_data() feeds in.
QByteArray counts(std::initializer_list<std::pair<int, int>> nonZero, int size = STATION_COUNT)
{
    QByteArray bytes(size, '\0');
    for (const auto& [station, count] : nonZero)
        bytes[station] = char(count);
    return bytes;
}

// Borrowed pointers to the parts of one TsolWidget, valid while that widget lives. They stay null
// until partsOf() finds them, and the methods below dereference them unchecked, so test complete()
// first.
struct Card
{
    QLabel* caption = nullptr;
    QLabel* error = nullptr;
    QPushButton* button = nullptr;
    QLabel* bigRenens = nullptr;
    QLabel* smallRenens = nullptr;
    QLabel* bigFlon = nullptr;
    QLabel* smallFlon = nullptr;
    QLabel* renensArrow = nullptr;
    QLabel* lausanneArrow = nullptr;
    QLabel* strip = nullptr;
    QLabel* marker = nullptr;
    QLabel* icon = nullptr;
    QLabel* age = nullptr;
    QTimer* timer = nullptr;
    QPropertyAnimation* animation = nullptr;

    // Renens before Flon, and in each the big label before the small one. The order matches
    // simulatedMinutes(s, 0) + simulatedMinutes(s, 1), which many tests compare it with.
    QStringList times() const
    {
        return {bigRenens->text(), smallRenens->text(), bigFlon->text(), smallFlon->text()};
    }
    // Asks isHidden() and not isVisible(): a child of a window that was never shown is not
    // visible, yet counts as hidden just when it was hidden explicitly. That lets tests read the
    // card without showing it.
    bool timesShown() const
    {
        return !bigRenens->isHidden() && !smallRenens->isHidden() && !bigFlon->isHidden() && !smallFlon->isHidden()
                && !renensArrow->isHidden() && !lausanneArrow->isHidden();
    }
    // One label serves as busy sign and as warning. A running movie means a fetch is under way, a
    // pixmap without a movie means the last attempt failed, and a hidden icon means neither.
    bool loading() const { return !icon->isHidden() && icon->movie() && icon->movie()->state() == QMovie::Running; }
    bool warning() const { return !icon->isHidden() && !icon->movie() && !icon->pixmap().isNull(); }
    // Error state: warning, failure text, no times nor arrows.
    bool inError() const
    {
        // The failure text alone would not do: it stays up while a reload runs over an error, as
        // states() checks. The warning icon is what tells a finished failure from a retry in
        // progress.
        return warning() && !error->isHidden() && bigRenens->isHidden() && smallFlon->isHidden()
                && renensArrow->isHidden() && lausanneArrow->isHidden();
    }
};

// The time labels are told apart by their side of the grid.
Card partsOf(TsolWidget& widget)
{
    Card card;
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    // A card without a grid comes back with all pointers null, so complete() reports it and
    // nothing is dereferenced.
    if (!grid)
        return card;
    card.caption = widget.findChild<QLabel*>(QStringLiteral("caption"));
    card.error = widget.findChild<QLabel*>(QStringLiteral("errorlabel"));
    card.button = widget.findChild<QPushButton*>(QStringLiteral("bluebutton"));
    card.renensArrow = widget.findChild<QLabel*>(QStringLiteral("renensarrow"));
    card.lausanneArrow = widget.findChild<QLabel*>(QStringLiteral("lausannearrow"));
    card.strip = widget.findChild<QLabel*>(QStringLiteral("strip"));
    card.marker = widget.findChild<QLabel*>(QStringLiteral("marker"));
    card.icon = widget.findChild<QLabel*>(QStringLiteral("statusicon"));
    card.age = widget.findChild<QLabel*>(QStringLiteral("agelabel"));
    // The big labels of both directions share one object name, and so do the small ones. The grid
    // column settles which is which: "bigtime" in column 0 is bigRenens, "bigtime" in any other
    // column is bigFlon.
    for (const QString& name : {QStringLiteral("bigtime"), QStringLiteral("smalltime")}) {
        for (QLabel* label : widget.findChildren<QLabel*>(name)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            // The reference is bound to the Card's own pointer, so the assignment after it fills
            // the field and not a copy.
            QLabel*& slot = name == QLatin1String("bigtime") ? (column == 0 ? card.bigRenens : card.bigFlon)
                                                            : (column == 0 ? card.smallRenens : card.smallFlon);
            slot = label;
        }
    }
    // The search stops at direct children, so a timer or animation that belongs to an object
    // nested in the card is not picked up instead.
    card.timer = widget.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    card.animation = widget.findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    return card;
}

// Turns a renamed or missing part into a plain test failure; without it the next access would go
// through a null pointer.
bool complete(const Card& c)
{
    return c.caption && c.error && c.button && c.bigRenens && c.smallRenens && c.bigFlon && c.smallFlon
            && c.renensArrow && c.lausanneArrow && c.strip && c.marker && c.icon && c.age && c.timer && c.animation;
}

// Finds a station's button by its place, which holds while the picker has four columns: station 10
// is in row 2, column 2. A picker laid out at another width needs the division by its
// columnCount(), as pickerColumnsFollowWidth() does. Null when there is no grid or the cell is
// empty.
QPushButton* pickerButton(StationDialog* picker, int station)
{
    auto* grid = qobject_cast<QGridLayout*>(picker->layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(station / 4, station % 4) : nullptr;
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

// A missing button is passed over silently here; the caller sees it from the station that did not
// change.
void pressStation(StationDialog* picker, int station)
{
    if (QPushButton* button = pickerButton(picker, station))
        QTest::mouseClick(button, Qt::LeftButton);
}

// What a loader held when it reported, read at that moment as the card reads it.
struct Results
{
    // The lambda keeps this object's address, so a Results has to stay where it was built for as
    // long as the loader can report. The loader is also the context object, which ends the
    // connection with the loader.
    explicit Results(TsolInternetLoader* loader)
    {
        QObject::connect(loader, &TsolInternetLoader::loadFinished, loader, [this, loader](bool ok) {
            oks.append(ok);
            renens = minutesOf(loader->towardsRenens(), loader->readAt());
            flon = minutesOf(loader->towardsFlon(), loader->readAt());
        });
    }
    // One entry for each report, so a comparison with a list of one value also proves that there
    // was no second result. The two text lists below hold the latest report.
    QList<bool> oks;
    QStringList renens;
    QStringList flon;
};

// Waits until the spy has seen count signals in total since it was made, not count new ones: a
// second refresh is awaited with 2. A signal already recorded returns at once. Otherwise it runs
// the event loop in up to 100 slices of 200 ms, 20 seconds at most.
bool waitForResult(QSignalSpy& finished, int count = 1)
{
    for (int i = 0; i < 100 && finished.count() < count; ++i)
        finished.wait(FetchTimeoutMs / 100);
    return finished.count() >= count;
}

// One fetch of a loader of its own for the station, as a card runs it.
Results fetchOnce(int station)
{
    // The parent is declared before the loader, so the loader is destroyed first and takes itself
    // off the parent. The other way round the parent would delete an object that lives on the
    // stack.
    QWidget card;
    TsolInternetLoader loader(&card);
    loader.setStation(station);
    // Spy and recorder are both connected before load(), so a result cannot slip past them.
    QSignalSpy finished(&loader, &TsolInternetLoader::loadFinished);
    Results results(&loader);
    loader.load();
    waitForResult(finished);
    return results;
}


// Departures as a good refresh at the campus keeps them.
Departures keptAt(const QDateTime& fetched, const QVector<QTime>& renens, const QVector<QTime>& flon,
                  int station = CAMPUS_STATION)
{
    return Departures{station, fetched, renens, flon};
}

QString clock(const QDateTime& time)
{
    // The age label shows local time to the minute, so the expected text is formed the same way
    // whatever zone the kept time is in.
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

// The kept file's JSON with one field changed, or taken away for an undefined value.
QByteArray keptJsonWith(const QString& key, const QJsonValue& value)
{
    // Starts from content that the reader accepts, so when a row is refused the one changed field
    // is the reason.
    const Departures sample = keptAt(QDateTime(QDate(2024, 3, 7), QTime(9, 41, 7)), {QTime(9, 43)}, {QTime(9, 44)});
    QJsonObject object = QJsonDocument::fromJson(DeparturesFile::toJson(sample)).object();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(object).toJson();
}

// Set in the child that writes the kept file under a file-size limit, and the file it writes.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";
const QByteArray ChildFile = "VELMORA_TEST_KEPT_FILE";

} // namespace

// Qt Test finds the tests by their slots: they run in order of declaration, and a slot ending in
// _data supplies the rows of the slot named before that ending. initTestCase() runs once at the
// start wherever it is declared, and init() and cleanup() run around each single data row.
class TestMetro : public QObject
{
    Q_OBJECT

private slots:
    void pickerColumnsFollowWidth_data();
    void pickerColumnsFollowWidth();
    void pickerFitsPhone_data();
    void pickerFitsPhone();
    void initTestCase();
    void init();
    void cleanup();

    void readDepartures_data();
    void readDepartures();
    void departurePath_data();
    void departurePath();
    void stationFunctions();

    void simulatedTimetable_data();
    void simulatedTimetable();
    void simulatorUnknownStop_data();
    void simulatorUnknownStop();
    void requestSequence_data();
    void requestSequence();
    void departuresNeedThePageScript();
    void failedPage_data();
    void failedPage();
    void restartReplacesFetch();
    void pageSentElsewhereFails();
    void pageStopsOnceRead();

    void upcoming_data();
    void upcoming();
    void labelsFill_data();
    void labelsFill();
    void construction_data();
    void construction();
    void states();
    void faults_data();
    void faults();
    void geometry_data();
    void geometry();
    void periodicRefresh();

    void countsDownFromClockTimes_data();
    void countsDownFromClockTimes();
    void msToNextMinute_data();
    void msToNextMinute();
    void keptFileReader_data();
    void keptFileReader();
    void keptAcrossRestart_data();
    void keptAcrossRestart();
    void unreadableKeptFileIsReplaced_data();
    void unreadableKeptFileIsReplaced();
    void keptFileWrittenWhole_data();
    void keptFileWrittenWhole();
    void pausesOffline_data();
    void pausesOffline();

    void picker_data();
    void picker();
    void pickerChoice();
    void favorites_data();
    void favorites();
    void changeStation_data();
    void changeStation();
    void stationKeptAcrossRestart();

    void startsAtCampus_data();
    void startsAtCampus();
    void dashboardAndMenu();
    void frenchTexts();

private:
    // Handed to pinEnvironment() and deleted with the test object. Members are destroyed in
    // reverse order, so the folder is still there while the server below is taken down.
    QTemporaryDir dataDir;
    // One server serves the whole run. Its faults, page script and request log carry over from
    // test to test unless they are reset.
    CampusSim::Server sim;
};

void TestMetro::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The metro card's debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.metro.debug=true"));
    // When a check fails in initTestCase(), Qt Test runs none of the tests, so they never meet a
    // server that did not start.
    QVERIFY(sim.start());
    // Stops the simulator's transit clock at the time from which simulatedMinutes() counts. With a
    // running clock the expected minutes would depend on when the tests are run.
    QVERIFY(sim.setOption(QStringLiteral("transit"), QStringLiteral("time"), SimTime.toString(QStringLiteral("HH:mm"))));
}

// Resets what an earlier row may have left behind. The order counts for the settings: clearing
// them after applyToSettings() would wipe what the simulator had just written there.
void TestMetro::init()
{
    QSettings().clear();
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    // Bounds a page load at three seconds. Two pages that both run into it take about six, well
    // inside FetchTimeoutMs, so a waiting test sees the loader's own failure and does not time out
    // first.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 3000);
    // The simulator takes a fault for all of its services and one for a single service; both are
    // cleared.
    sim.setFault(Fault::None);
    sim.setFault(QStringLiteral("transit"), Fault::None);
    // Tests compare the whole log with exact lists, so it must hold the requests of this row
    // alone.
    sim.clearRequestLog();
    // Each test starts with no departures kept from another.
    QFile::remove(DeparturesFile::path());
}

// Qt Test also calls this after a failed check has left the test function early, so a hanging
// server or a page script does not reach the next test. The page script is cleared here and not in
// init().
void TestMetro::cleanup()
{
    sim.setFault(QStringLiteral("transit"), Fault::None);
    sim.setPageScript(QStringLiteral("transit"), QString());
}

void TestMetro::readDepartures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QVector<QTime>>("expected");

    // The twelve seconds are there on purpose: a countdown is added to the exact reading time, so
    // "3 min" becomes 10:03:12, while a clock time printed on the page has no seconds.
    const QTime now(10, 0, 12);
    const auto in = [&now](int minutes) { return now.addSecs(minutes * 60); };
    QTest::newRow("three countdowns: the first two")
            << "<li><span>3</span> min</li><li><span>9</span> min</li><li><span>15</span> min</li>" << now
            << QVector<QTime>{in(3), in(9)};
    // Countdowns come before clock times in the result, whatever their order on the page. With one
    // countdown, one place is left for the first clock time, 12:47, and 13:02 no longer fits.
    QTest::newRow("one countdown, clock times before it")
            << "<p>12:47</p><li><span>4</span> min</li><li>13:02</li>" << now << QVector<QTime>{in(4), QTime(12, 47)};
    // Two countdowns fill both places, so clock times are not used at all.
    QTest::newRow("two countdowns leave the clock times out")
            << "<p>12:47</p><span>1</span> min <span>6</span> min 13:02" << now << QVector<QTime>{in(1), in(6)};
    QTest::newRow("clock times only") << "<li>5:07</li><li>05:22</li><li>05:37</li>" << now
                                      << QVector<QTime>{QTime(5, 7), QTime(5, 22)};
    QTest::newRow("nothing") << "<html><body><ul id=\"departs\"></ul></body></html>" << now << QVector<QTime>{};
    QTest::newRow("empty page") << QString() << now << QVector<QTime>{};
    // Twelve minutes after 23:55 is 00:07. A QTime holds no date; which day is meant is settled
    // later, when the minutes are counted.
    QTest::newRow("countdown past midnight wraps") << "<span>12</span> min" << QTime(23, 55)
                                                  << QVector<QTime>{QTime(0, 7)};
    // Text that looks like a time but names no hour or minute of the day is skipped, and the
    // search goes on to 14:05.
    QTest::newRow("no time of day is passed over") << "<p>99:99</p><p>24:00</p><p>7:60</p><li>14:05</li>" << now
                                                   << QVector<QTime>{QTime(14, 5)};
    // A countdown is recognised by its exact markup: lower-case tags, one space after the closing
    // tag, then "min" in lower case. Each of the four pieces here breaks one of these.
    QTest::newRow("spacing and case are exact")
            << "<span>3</span>min <span>4</span>  min <SPAN>5</SPAN> min <span>6</span> Min" << now
            << QVector<QTime>{};
    // What was complete before the cut still counts; the second countdown lacks the end of "min"
    // and is left out.
    QTest::newRow("page cut inside a countdown") << "<li><span>2</span> min</li><li><span>7</span> m" << now
                                                 << QVector<QTime>{in(2)};
    // At most three digits are read, the ones next to the closing tag: "1005" is taken as 005,
    // five minutes.
    QTest::newRow("more than three digits: the last three")
            << "<span>1005</span> min" << now << QVector<QTime>{in(5)};

    // A very long list still gives its first two entries, here 1 and 2 minutes.
    QString many = QStringLiteral("<ul>");
    for (int i = 0; i < 5000; ++i)
        many += QStringLiteral("<li><span>%1</span> min</li>").arg(i % 60 + 1);
    QTest::newRow("thousands of countdowns") << many << now << QVector<QTime>{in(1), in(2)};
    // Pages of the simulator as the engine gives them once their script ran.
    const QString day = QString::fromUtf8(TestSupport::readAll(TEST_DATA_DIR "/transit/zide-towards-renens-day.html"));
    const QString night = QString::fromUtf8(TestSupport::readAll(TEST_DATA_DIR "/transit/zide-towards-renens-night.html"));
    // An unreadable data file would come back as an empty page, and the rows below would then fail
    // for a misleading reason. This check names the real one.
    QVERIFY(!day.isEmpty() && !night.isEmpty());
    QTest::newRow("page by day") << day << QTime(10, 0) << QVector<QTime>{QTime(10, 3), QTime(10, 8)};
    // The last train's countdown, then the first clock time of the page: the time in its header.
    QTest::newRow("page by night") << night << QTime(0, 41) << QVector<QTime>{QTime(0, 48), QTime(0, 41)};
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary garbage") << QString::fromLatin1(QByteArray("\x00\xff\x01:\x02<span>\xfe", 12)) << now
                                    << QVector<QTime>{};
}

void TestMetro::readDepartures()
{
    QFETCH(QString, html);
    QFETCH(QTime, now);
    QFETCH(QVector<QTime>, expected);
    const QVector<QTime> actual = DeparturePage::readDepartures(html, now);
    qDebug() << actual;
    QCOMPARE(actual, expected);
}

void TestMetro::departurePath_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("path");
    // The stop code carries the direction a second time: "_R" towards Renens and "_F" towards
    // Lausanne-Flon, with "_L" in place of "_F" at ZIDE.
    QTest::newRow("Renens towards Lausanne-Flon") << 0 << 1 << "/htr.php?ligne=70&sens=A&arret=R-CFF_F";
    QTest::newRow("ZIDE towards Renens") << 5 << 0 << "/htr.php?ligne=70&sens=R&arret=ZIDE_R";
    QTest::newRow("ZIDE towards Lausanne-Flon") << 5 << 1 << "/htr.php?ligne=70&sens=A&arret=ZIDE_L";
    QTest::newRow("Lausanne-Flon towards Renens") << 14 << 0 << "/htr.php?ligne=70&sens=R&arret=FLON_R";
    // The last valid index is 14. An index outside the line, above or below, falls back to the
    // stop codes of the campus.
    QTest::newRow("no station: the campus codes") << 15 << 1 << "/htr.php?ligne=70&sens=A&arret=ZIDE_L";
    QTest::newRow("negative station: the campus codes") << -1 << 0 << "/htr.php?ligne=70&sens=R&arret=ZIDE_R";
    // For a direction other than 0 and 1 the path ends right after "sens=", with neither direction
    // letter nor stop.
    QTest::newRow("no direction: no stop") << 7 << 2 << "/htr.php?ligne=70&sens=";
}

void TestMetro::departurePath()
{
    QFETCH(int, station);
    QFETCH(int, direction);
    QFETCH(QString, path);
    QCOMPARE(TsolInternetLoader::departurePath(station, direction), path);
}

void TestMetro::stationFunctions()
{
    const QStringList names = TsolInternetLoader::stationList();
    QCOMPARE(names.size(), STATION_COUNT);
    QCOMPARE(names.first(), QStringLiteral("Renens"));
    QCOMPARE(names.at(CAMPUS_STATION), QStringLiteral("ZIDE"));
    QCOMPARE(names.last(), QStringLiteral("Lausanne-Flon"));
    // Name and index have to lead back to each other for each station, and the simulator has to
    // agree, or its pages would belong to a different stop than the one the card names.
    for (int i = 0; i < STATION_COUNT; ++i) {
        QCOMPARE(TsolInternetLoader::stationName(i), names.at(i));
        QCOMPARE(TsolInternetLoader::stationIndex(names.at(i)), i);
        // The simulator knows the stations by the same names.
        QCOMPARE(TransitService::stationName(i), names.at(i));
    }
    // The lookup respects case and gives -1 for no match. The card's button shows names in upper
    // case, so its text cannot simply be looked up again.
    QCOMPARE(TsolInternetLoader::stationIndex(QStringLiteral("zide")), -1);
    QCOMPARE(TsolInternetLoader::stationIndex(QString()), -1);
}

// Pins the simulator's own timetable. The other tests derive their expected minutes from it, so a
// mistake there would show up as failures of the card.
void TestMetro::simulatedTimetable_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QVector<QTime>>("next");
    QTest::newRow("ZIDE by day, every five minutes") << 5 << 0 << QTime(10, 0) << QVector<QTime>{QTime(10, 3), QTime(10, 8)};
    // The comparison includes "now": at 10:03 the 10:03 train is still listed.
    QTest::newRow("a train leaving now is listed") << 5 << 0 << QTime(10, 3) << QVector<QTime>{QTime(10, 3), QTime(10, 8)};
    // After the last train at 00:48 the list runs on into the morning, so a night query also gives
    // two entries.
    QTest::newRow("last train, then the morning") << 5 << 0 << QTime(0, 41) << QVector<QTime>{QTime(0, 48), QTime(5, 18)};
    QTest::newRow("across midnight") << 0 << 1 << QTime(23, 59) << QVector<QTime>{QTime(0, 0), QTime(0, 15)};
    QTest::newRow("none in the night") << 0 << 1 << QTime(2, 0) << QVector<QTime>{QTime(5, 0), QTime(5, 10)};
    // The simulator has an answer even for a terminus towards itself. Leaving that request out is
    // the loader's decision, which requestSequence() checks.
    QTest::newRow("the far end of the line later") << 14 << 1 << QTime(10, 0) << QVector<QTime>{QTime(10, 3), QTime(10, 8)};
}

void TestMetro::simulatedTimetable()
{
    QFETCH(int, station);
    QFETCH(int, direction);
    QFETCH(QTime, now);
    QFETCH(QVector<QTime>, next);
    QCOMPARE(TransitService::departures(station, direction, now, 2), next);
}

void TestMetro::simulatorUnknownStop_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("no such stop") << "ligne=70&sens=R&arret=NOWHERE_R";
    QTest::newRow("stop of the other direction") << "ligne=70&sens=A&arret=ZIDE_R";
    QTest::newRow("another line") << "ligne=71&sens=R&arret=ZIDE_R";
    QTest::newRow("no query") << "";
}

void TestMetro::simulatorUnknownStop()
{
    QFETCH(QString, query);
    // Declared before the reply so that the reply is deleted first; a manager deletes the replies
    // it still owns when it goes.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(sim.httpUrl(QStringLiteral("/htr.php?") + query))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(FetchTimeoutMs));
    // An unknown stop is answered with an ordinary success status. The status therefore cannot
    // warn the loader, and the page has to read as one without departures.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QString page = QString::fromUtf8(reply->readAll());
    QVERIFY(page.contains(QStringLiteral("Arr\u00eat inconnu")));
    // Without a script nothing can be written into the page later, so the text checked here is all
    // there will be.
    QVERIFY(!page.contains(QLatin1String("<script")));
    QCOMPARE(DeparturePage::readDepartures(page, SimTime), QVector<QTime>{});
}

void TestMetro::requestSequence_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<QStringList>("requests");

    const QString prefix = QStringLiteral("GET /htr.php?ligne=70&sens=");
    // The stop codes are spelled out, the side towards Renens first, and not taken from
    // departurePath(): a wrong code in the app would otherwise agree with itself.
    const char* const codes[][2] = {
        {"R-CFF_R", "R-CFF_F"}, {"EPNEX_R", "EPNEX_F"}, {"CROCH_R", "CROCH_F"}, {"CERIS_R", "CERIS_F"},
        {"BASS_R", "BASS_F"},   {"ZIDE_R", "ZIDE_L"},   {"SORGE_R", "SORGE_F"}, {"MLINE_R", "MLINE_F"},
        {"DOGNY_R", "DOGNY_F"}, {"BNETT_R", "BNETT_F"}, {"MALEY_R", "MALEY_F"}, {"PROV_R", "PROV_F"},
        {"MTELY_R", "MTELY_F"}, {"VIGIE_R", "VIGIE_F"}, {"FLON_R", "FLON_F"},
    };
    for (int i = 0; i < STATION_COUNT; ++i) {
        QStringList requests;
        // The request towards Renens comes first. Renens itself has none, and the other terminus
        // has none towards Lausanne-Flon, so the two ends of the line make one request and the
        // stations between them make two.
        if (i != 0)
            requests << prefix + QStringLiteral("R&arret=") + QLatin1String(codes[i][0]);
        if (i != STATION_COUNT - 1)
            requests << prefix + QStringLiteral("A&arret=") + QLatin1String(codes[i][1]);
        QTest::addRow("%d %s", i, STATIONS[i]) << i << requests;
    }
}

void TestMetro::requestSequence()
{
    QFETCH(int, station);
    QFETCH(QStringList, requests);

    const Results results = fetchOnce(station);
    qDebug() << sim.requestLog() << results.renens << results.flon;
    // A single true: two pages lead to one report, not to one each.
    QCOMPARE(results.oks, QList<bool>{true});
    QCOMPARE(sim.requestLog(), requests);

    // A terminus has no departures towards itself; the other side holds the page's first two.
    const QStringList renens = station == 0 ? QStringList() : simulatedMinutes(station, TransitService::TowardsRenens);
    const QStringList flon = station == STATION_COUNT - 1 ? QStringList()
                                                          : simulatedMinutes(station, TransitService::TowardsFlon);
    QCOMPARE(results.renens, renens);
    QCOMPARE(results.flon, flon);
}

void TestMetro::departuresNeedThePageScript()
{
    // The page as sent holds no departure at all ...
    QNetworkAccessManager manager;
    // Fetched with a plain network request, which runs no script, so this is the page just as the
    // server sends it.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(
            sim.httpUrl(TransitService::departurePath(CAMPUS_STATION, TransitService::TowardsRenens)))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    QVERIFY(done.wait(FetchTimeoutMs));
    const QString sent = QString::fromUtf8(reply->readAll());
    // The list exists but is empty, which shows that the times are not merely written in a form
    // the reader misses.
    QVERIFY(sent.contains(QLatin1String("<ul id=\"departs\"></ul>")));
    QCOMPARE(DeparturePage::readDepartures(sent, SimTime), QVector<QTime>{});

    // ... and the loader reads the ones the page's script wrote into it.
    const Results results = fetchOnce(CAMPUS_STATION);
    QCOMPARE(results.oks, QList<bool>{true});
    // Checked before the texts, because simulatedMinutes() pads with "---": this makes sure that
    // two real departures were read.
    QCOMPARE(results.renens.size(), 2);
    QCOMPARE(results.renens, simulatedMinutes(CAMPUS_STATION, TransitService::TowardsRenens));
}

void TestMetro::failedPage_data()
{
    QTest::addColumn<int>("failingPage");
    QTest::newRow("first page") << 1;
    QTest::newRow("second page") << 2;
}

void TestMetro::failedPage()
{
    QFETCH(int, failingPage);
    int pages = 0;
    // Counts requests and switches the fault on as the chosen one arrives. This relies on the
    // simulator announcing a request before it picks the answer, so that the fault already hits
    // the request being counted.
    const QMetaObject::Connection breaker = connect(&sim, &CampusSim::Server::requestReceived, this, [&] {
        if (++pages == failingPage)
            sim.setFault(QStringLiteral("transit"), Fault::Http500);
    });

    QWidget card;
    TsolInternetLoader loader(&card);
    loader.setStation(CAMPUS_STATION);
    QSignalSpy finished(&loader, &TsolInternetLoader::loadFinished);
    loader.load();
    QVERIFY(waitForResult(finished));
    // The lambda refers to local variables while the server outlives this function, so the
    // connection has to go.
    disconnect(breaker);
    qDebug() << sim.requestLog();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Nothing is asked for after a failure.
    QCOMPARE(sim.requestLog().size(), failingPage);
    // A one-second watch for late traffic: no retry, and after a failed first page no request for
    // the second.
    QSignalSpy later(&sim, &CampusSim::Server::requestReceived);
    QVERIFY(!later.wait(1000));
    QCOMPARE(finished.count(), 1);
    // The first page's times stay when the second one fails.
    QCOMPARE(loader.towardsRenens().size(), failingPage == 2 ? 2 : 0);
    QVERIFY(loader.towardsFlon().isEmpty());
}

void TestMetro::restartReplacesFetch()
{
    // A second fetch while the first one's page is on its way: one result, of the second.
    sim.setFault(QStringLiteral("transit"), Fault::Hang);
    QWidget card;
    TsolInternetLoader loader(&card);
    loader.setStation(CAMPUS_STATION);
    QSignalSpy finished(&loader, &TsolInternetLoader::loadFinished);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    const Results results(&loader);
    loader.load();
    // Waits until the first page's request has reached the server. Otherwise the second load()
    // could replace a fetch that had not yet asked for anything, and the case would not be tested.
    QVERIFY(requests.wait(FetchTimeoutMs));
    // Lifting the fault helps the requests that come after it; the one already hanging stays
    // unanswered.
    sim.setFault(QStringLiteral("transit"), Fault::None);
    // Renens needs one page, so one more request in the log shows both that the new fetch ran and
    // that the old one did not go on to its second page.
    loader.setStation(0);
    loader.load();
    QVERIFY(waitForResult(finished));
    // The replaced fetch must stay silent too; a late failure from it would put a fresh card into
    // its error state.
    QVERIFY(!finished.wait(1000));
    QCOMPARE(results.oks, QList<bool>{true});
    QCOMPARE(sim.requestLog(), (QStringList{request(CAMPUS_STATION, 0), request(0, 1)}));
    // Renens has no side towards itself, so entries here could have come from the abandoned campus
    // fetch.
    QVERIFY(results.renens.isEmpty());
    QCOMPARE(results.flon, simulatedMinutes(0, TransitService::TowardsFlon));
}

void TestMetro::pageSentElsewhereFails()
{
    // The page goes on to the same departures under another name of the operator's host: what
    // it shows there is another host's, and the card is configured with the address alone.
    sim.setPageScript(QStringLiteral("transit"),
                      QStringLiteral("if (location.hostname == '127.0.0.1')"
                                     " location.replace('http://localhost:' + location.port + location.pathname"
                                     " + location.search);"));
    // The script changes the host name and keeps port, path and query, and its condition stops it
    // from moving on again once it is there. The host is thus the one difference for which the
    // fetch can be refused.
    const Results results = fetchOnce(CAMPUS_STATION);
    qDebug() << results.oks << results.renens << results.flon;
    QCOMPARE(results.oks, QList<bool>{false});
    QVERIFY(results.renens.isEmpty());
    QVERIFY(results.flon.isEmpty());
}

void TestMetro::pageStopsOnceRead()
{
    // Counts the requests that the running page scripts send back to the server. They are the
    // sign, visible from outside, that a page is still alive.
    int pings = 0;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&pings](const QString& line) {
        if (line.startsWith(QLatin1String("GET /ping")))
            ++pings;
    });
    sim.setPageScript(QStringLiteral("transit"), TestSupport::pingingScript());
    QWidget card;
    TsolInternetLoader loader(&card);
    loader.setStation(CAMPUS_STATION);
    QSignalSpy finished(&loader, &TsolInternetLoader::loadFinished);
    const Results results(&loader);
    loader.load();
    QVERIFY(waitForResult(finished));
    QCOMPARE(results.oks, QList<bool>{true});
    QCOMPARE(results.flon, simulatedMinutes(CAMPUS_STATION, TransitService::TowardsFlon));
    // Both pages' scripts ran; once the times are read, neither runs on.
    QVERIFY(pings >= 2);
    // The counter is handed over as a function so that it can be sampled again while the event
    // loop runs; a plain number would freeze the count at the time of the call.
    QVERIFY2(TestSupport::fallsQuiet([&pings] { return pings; }), qPrintable(QString::number(pings)));
    // Drops this signal's connections to the test object, since the lambda counts in a variable
    // that ends with this function.
    disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr);
}

void TestMetro::upcoming_data()
{
    QTest::addColumn<QDateTime>("fetched");
    QTest::addColumn<QVector<QTime>>("departures");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("expected");  // "day HH:mm, N min" of each departure to come

    const QDate day(2024, 3, 7);  // a Thursday
    const auto at = [](const QDate& date, const QTime& time) { return QDateTime(date, time); };
    const QDateTime morning = at(day, QTime(9, 56, 40));
    // Minutes are counted from clock minute to clock minute and not from the seconds left: 09:58
    // less 09:56 is 2, although the train is just 80 seconds away.
    QTest::newRow("09:56:40, a train at 09:58") << morning << QVector<QTime>{QTime(9, 58)} << morning
                                                << QStringList{"Thu 09:58, 2 min"};
    // The seconds of a departure are dropped as well: 09:58:40 counts as 09:58, which is 1 minute
    // from 09:57.
    QTest::newRow("a countdown read with seconds") << morning << QVector<QTime>{QTime(9, 58, 40)}
                                                   << at(day, QTime(9, 57, 10)) << QStringList{"Thu 09:58, 1 min"};
    // A train stays on the list for the whole of its minute, here up to the last millisecond of
    // 10:00.
    QTest::newRow("a train of this minute shows 0 to its end")
        << morning << QVector<QTime>{QTime(10, 0), QTime(10, 5)} << at(day, QTime(10, 0, 59, 999))
        << QStringList{"Thu 10:00, 0 min", "Thu 10:05, 5 min"};
    // Passed trains are dropped, and the rest keep the order of the page; nothing is sorted.
    QTest::newRow("passed at the next minute, in list order")
        << morning << QVector<QTime>{QTime(10, 5), QTime(10, 0)} << at(day, QTime(10, 1))
        << QStringList{"Thu 10:05, 4 min"};
    QTest::newRow("an invalid time is no departure") << morning << QVector<QTime>{QTime(), QTime(10, 3)} << morning
                                                     << QStringList{"Thu 10:03, 7 min"};
    QTest::newRow("noon: 11:59:30 to 12:01") << at(day, QTime(11, 59, 30)) << QVector<QTime>{QTime(12, 1)}
                                             << at(day, QTime(11, 59, 30)) << QStringList{"Thu 12:01, 2 min"};
    // A page read at 23:58:40 counts "2 min" from then: the train leaves in the minute 00:00.
    const QDateTime lateEvening = at(day, QTime(23, 58, 40));
    // Fetched on Thursday at 23:58, a time of 00:00 lies nearest on Friday, so it is placed after
    // midnight and not at the start of the day already gone.
    QTest::newRow("midnight: a countdown past it") << lateEvening << QVector<QTime>{QTime(0, 0, 40)}
                                                   << at(day, QTime(23, 59)) << QStringList{"Fri 00:00, 1 min"};
    QTest::newRow("midnight: clock times on both sides")
        << lateEvening << QVector<QTime>{QTime(23, 59), QTime(0, 4)} << at(day.addDays(1), QTime(0, 0, 20))
        << QStringList{"Fri 00:04, 4 min"};
    QTest::newRow("midnight: seen after it, 23:58 is past") << at(day, QTime(23, 57)) << QVector<QTime>{QTime(23, 58)}
                                                            << at(day.addDays(1), QTime(0, 3)) << QStringList();
    // From 00:40 to 05:07 is 4 hours 27 minutes, or 267 minutes; a long wait is counted in full.
    QTest::newRow("first train, seen at night") << at(day, QTime(0, 40)) << QVector<QTime>{QTime(5, 7)}
                                                << at(day, QTime(0, 40, 59)) << QStringList{"Thu 05:07, 267 min"};
    // A time of day belongs to the day that puts it within twelve hours of the fetch.
    const QDateTime ten = at(day, QTime(10, 0));
    QTest::newRow("twelve hours ahead is today's")
        << ten << QVector<QTime>{QTime(21, 59), QTime(22, 0)} << ten
        << QStringList{"Thu 21:59, 719 min", "Thu 22:00, 720 min"};
    // 22:01 lies 721 minutes after the fetch, past the limit of 720, so it is taken as 22:01 of
    // the day before and has gone. One minute earlier, in the row above, it is still tonight's
    // train.
    QTest::newRow("a minute more than twelve hours ahead is yesterday's")
        << ten << QVector<QTime>{QTime(22, 1)} << ten << QStringList();
    const QDateTime night = at(day, QTime(22, 0));
    // 10:00 lies exactly 720 minutes before the fetch at 22:00, which still counts as today, so
    // the train has left. At 09:59 the row below moves it to tomorrow, 719 minutes ahead.
    QTest::newRow("twelve hours back is today's, and past") << night << QVector<QTime>{QTime(10, 0)} << night
                                                           << QStringList();
    QTest::newRow("a minute more than twelve hours back is tomorrow's")
        << night << QVector<QTime>{QTime(9, 59)} << night << QStringList{"Fri 09:59, 719 min"};
}

// What the card counts, and what the reminders say: each departure's minute and the minutes to
// it agree, whatever the seconds of "now" and of the page's countdowns.
void TestMetro::upcoming()
{
    QFETCH(QDateTime, fetched);
    QFETCH(QVector<QTime>, departures);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, expected);

    // The list under test is given as the side towards Renens, and the other side stays empty.
    const Departures kept{CAMPUS_STATION, fetched, departures, {}};
    QStringList actual;
    QVector<int> minutes;
    for (const Departures::Upcoming& next : kept.upcoming(departures, now)) {
        // The C locale keeps day names such as "Thu" the same on any system language.
        actual << QLocale::c().toString(next.at, QStringLiteral("ddd HH:mm, ")) + QString::number(next.minutes)
                + QStringLiteral(" min");
        minutes << next.minutes;
        // The clock time said is the minute of "now" and the count, always.
        const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
        // Ties the two numbers together: the minute of "now" plus the count must land on the
        // departure's own minute. A count rounded from seconds would break this at some second of
        // the minute.
        QCOMPARE(next.at, thisMinute.addSecs(60 * next.minutes));
    }
    QCOMPARE(actual, expected);
    // The short form has to give the same numbers as the full list, since the card and other users
    // may take either.
    QCOMPARE(kept.minutesLeft(departures, now), minutes);
}

void TestMetro::labelsFill_data()
{
    QTest::addColumn<QVector<QTime>>("renens");
    QTest::addColumn<QVector<QTime>>("flon");
    QTest::addColumn<QStringList>("texts");

    // The extra half minute shows that seconds do not round up: 10:09:30 seen from 10:00 reads "9
    // min".
    const QTime a(10, 3), b(10, 9, 30), c(10, 15);
    QTest::newRow("none either side") << QVector<QTime>{} << QVector<QTime>{}
                                      << QStringList{"---", "---", "---", "---"};
    QTest::newRow("one towards Renens") << QVector<QTime>{a} << QVector<QTime>{}
                                        << QStringList{"3 min", "---", "---", "---"};
    QTest::newRow("one towards Lausanne") << QVector<QTime>{} << QVector<QTime>{b}
                                          << QStringList{"---", "---", "9 min", "---"};
    QTest::newRow("two and one") << QVector<QTime>{a, b} << QVector<QTime>{c}
                                 << QStringList{"3 min", "9 min", "15 min", "---"};
    // The first entry of the list goes to the big label even when it leaves later, because the
    // labels follow the list and not the clock.
    QTest::newRow("two each, in list order") << QVector<QTime>{c, a} << QVector<QTime>{b, c}
                                             << QStringList{"15 min", "3 min", "9 min", "15 min"};
    // With three departures the third is dropped, as each side has two places.
    QTest::newRow("three: the first two") << QVector<QTime>{a, b, c} << QVector<QTime>{a, b, c}
                                          << QStringList{"3 min", "9 min", "3 min", "9 min"};
}

void TestMetro::labelsFill()
{
    QFETCH(QVector<QTime>, renens);
    QFETCH(QVector<QTime>, flon);
    QFETCH(QStringList, texts);
    TsolWidget widget(nullptr, true);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    // What was shown before is replaced in full.
    widget.showTimes({QTime(10, 1), QTime(10, 2)}, {QTime(10, 1), QTime(10, 2)}, QTime(10, 0));
    widget.showTimes(renens, flon, QTime(10, 0));
    QCOMPARE(card.times(), texts);
}

void TestMetro::construction_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("auto update off") << false;
    QTest::newRow("auto update on") << true;
}

void TestMetro::construction()
{
    QFETCH(bool, autoUpdate);
    // The dashboard tells the card whether it refreshes by itself: the setting is not the card's
    // to read.
    QSettings().setValue(QStringLiteral("auto_update"), !autoUpdate);
    // Made before the card, because a card with auto update starts its fetch in its constructor.
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);

    TsolWidget widget(nullptr, true, autoUpdate);
    widget.resize(492, 236);
    widget.show();
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QCOMPARE(widget.objectName(), QStringLiteral("tsolwidget"));
    QCOMPARE(card.caption->text(), QStringLiteral("M1 metro"));
    QCOMPARE(card.button->text(), QStringLiteral("ZIDE"));
    QCOMPARE(card.times(), (QStringList{"---", "---", "---", "---"}));
    QVERIFY(card.timesShown());
    QVERIFY(card.error->isHidden());
    // The interval is set whether or not the timer runs, so that switching auto update on later
    // needs nothing but a start.
    QCOMPARE(card.timer->interval(), TsolWidget::RefreshIntervalMs);
    QCOMPARE(card.timer->isSingleShot(), false);
    QCOMPARE(card.timer->isActive(), autoUpdate);
    QCOMPARE(card.loading(), autoUpdate);

    if (!autoUpdate) {
        QVERIFY(card.icon->isHidden());
        // wait() gives false when nothing arrives, so the full second has to pass without a
        // request.
        QVERIFY(!requests.wait(1000));
        QCOMPARE(sim.requestLog(), QStringList());
        return;
    }
    // The fetch began in the constructor, but its result can come only through the event loop,
    // which has not been waited on yet. A spy connected at this point therefore still sees it.
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    QVERIFY(waitForResult(finished));
    QCOMPARE(sim.requestLog(), (QStringList{request(5, 0), request(5, 1)}));
    QVERIFY(card.icon->isHidden());
    QCOMPARE(card.times(), simulatedMinutes(5, 0) + simulatedMinutes(5, 1));
}

void TestMetro::states()
{
    TsolWidget widget(nullptr, true);
    widget.resize(492, 236);
    widget.show();
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);

    // Empty.
    QVERIFY(card.timesShown() && card.icon->isHidden() && card.error->isHidden());

    // Loading, over what was shown: a page that does not come.
    sim.setFault(QStringLiteral("transit"), Fault::Hang);
    // The busy sign appears within this call, so it can be checked before any event is handled;
    // the old times stay up under it.
    widget.reloadData();
    QVERIFY(card.loading());
    QVERIFY(card.timesShown());

    // Error, once the bounded wait is over.
    QVERIFY(waitForResult(finished));
    QVERIFY(card.inError());
    QCOMPARE(card.error->text(), QStringLiteral("Download failed. Please check your connection and retry."));
    QCOMPARE(card.error->wordWrap(), true);
    QCOMPARE(card.times(), (QStringList{"---", "---", "---", "---"}));

    // Loading over the error, then the times.
    sim.setFault(QStringLiteral("transit"), Fault::None);
    widget.reloadData();
    QVERIFY(card.loading());
    // The failure text is left in place until the retry has a result, so the card does not go
    // blank in between.
    QVERIFY(!card.error->isHidden());
    // The spy still holds the failure from before, so the success is the second signal.
    QVERIFY(waitForResult(finished, 2));
    QVERIFY(card.timesShown());
    QVERIFY(card.icon->isHidden());
    QVERIFY(card.error->isHidden());
    QCOMPARE(card.times(), simulatedMinutes(5, 0) + simulatedMinutes(5, 1));
}

void TestMetro::faults_data()
{
    QTest::addColumn<Fault>("fault");
    // Whether loadFinished reports false. A page that loads but holds no departures is a success
    // with blank places, which is why the maintenance page and the garbage are not failures.
    QTest::addColumn<bool>("fails");
    QTest::newRow("connection refused") << Fault::Refuse << true;
    QTest::newRow("slower than the bounded wait") << Fault::Slow << true;
    QTest::newRow("HTTP 500") << Fault::Http500 << true;
    QTest::newRow("credentials asked for") << Fault::Auth << true;
    QTest::newRow("no answer") << Fault::Hang << true;
    // The page reader replaces a renderer stuck in a script, so the next refresh recovers too.
    QTest::newRow("script that never returns") << Fault::HangScript << true;
    QTest::newRow("maintenance page") << Fault::Maintenance << false;
    // A page cut short counts as failed, since what is missing from it could have been departures.
    QTest::newRow("body cut short") << Fault::CutBody << true;
    QTest::newRow("garbage") << Fault::Garbage << false;
}

void TestMetro::faults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, fails);
    // Twenty seconds is far beyond the three-second limit that init() sets, so Fault::Slow ends as
    // a timeout and never as a late success.
    sim.setSlowDelayMs(20000);
    sim.setFault(QStringLiteral("transit"), fault);

    TsolWidget widget(nullptr, true);
    widget.resize(492, 236);
    widget.show();
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    widget.reloadData();
    QVERIFY(waitForResult(finished));
    // loadFinished carries success, the opposite of the column.
    QCOMPARE(finished.at(0).at(0).toBool(), !fails);
    QVERIFY(!card.loading());
    if (fails) {
        QVERIFY(card.inError());
    } else if (fault == Fault::Garbage) {
        // Random bytes may happen to hold something like a clock time.
        QVERIFY(card.timesShown());
        // The texts cannot be foretold here, so their form is checked: blank, or a number of
        // minutes.
        static const QRegularExpression shown(QStringLiteral("^(---|[0-9]+ min)$"));
        for (const QString& text : card.times())
            QVERIFY2(shown.match(text).hasMatch(), qPrintable(text));
    } else {
        QVERIFY(card.timesShown());
        QCOMPARE(card.times(), (QStringList{"---", "---", "---", "---"}));
    }
    // The next refresh recovers.
    sim.setFault(QStringLiteral("transit"), Fault::None);
    // The same card and loader are used again, which proves that a fault leaves nothing behind
    // that blocks the next fetch.
    widget.reloadData();
    QVERIFY(waitForResult(finished, 2));
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QVERIFY(card.timesShown());
    QCOMPARE(card.times(), simulatedMinutes(5, 0) + simulatedMinutes(5, 1));
}

void TestMetro::geometry_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Renens, 400 x 240") << 0 << QSize(400, 240);
    QTest::newRow("Lausanne-Flon, 400 x 240") << 14 << QSize(400, 240);
    QTest::newRow("ZIDE on the dashboard at 800 x 424") << 5 << QSize(492, 236);
}

void TestMetro::geometry()
{
    QFETCH(int, station);
    QFETCH(QSize, size);
    // A card that does not start at the campus starts at the favourite, so a single count for the
    // station is enough to open the card there.
    if (station != CAMPUS_STATION)
        QSettings().setValue(QStringLiteral("favoriteList"), counts({{station, 1}}));
    TsolWidget widget(nullptr, station == CAMPUS_STATION);
    QCOMPARE(widget.currentStation(), station);
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const Card card = partsOf(widget);
    QVERIFY(complete(card));

    QCOMPARE(card.strip->size(), QSize(918, 60));
    QCOMPARE(card.marker->size(), QSize(54, 64));
    QCOMPARE(card.icon->size(), QSize(40, 40));
    QCOMPARE(card.button->width(), 180);
    // A quarter of the card's height in whole pixels: 60 for a height of 240, and 59 for 236.
    QCOMPARE(card.button->height(), size.height() / 4);
    // The marker is 54 pixels wide, so 27 less than the button's middle centres it under the
    // button, with its top at a quarter of the card's height.
    QCOMPARE(card.marker->pos(),
             QPoint(card.button->x() + card.button->width() / 2 - 27, size.height() / 4));
    // The status icon floats in the top right corner, or just left of the button when the button
    // reaches into the corner.
    const QRect corner(size.width() - 50, 5, 40, 40);
    // In the corner the 40-pixel icon keeps 10 pixels from the right edge and 5 from the top.
    // Beside the button it stands 42 pixels to the left, which is its own width and a gap of 2.
    const QPoint iconPlace = corner.intersects(card.button->geometry()) ? QPoint(card.button->x() - 42, 5) : corner.topLeft();
    QCOMPARE(card.icon->pos(), iconPlace);
    QVERIFY(!card.icon->geometry().intersects(card.button->geometry()));
    // The strip slides in from its right end at x 400 and puts the station under the marker.
    QTRY_COMPARE_WITH_TIMEOUT(card.strip->pos(), QPoint(card.marker->x() - 62 * station, card.marker->y()), 10000);
    // Stations are 62 pixels apart on the strip, so the last one shifts it by 14 times 62, or 868.
    if (station == 14)
        QCOMPARE(card.strip->x(), card.marker->x() - 868);
    if (size == QSize(400, 240)) {
        QCOMPARE(card.marker->y(), 60);
        QCOMPARE(card.button->height(), 60);
    }
}

void TestMetro::periodicRefresh()
{
    // No favourite is stored, so a card that is not told to start at the campus still opens at
    // ZIDE; the requests checked below depend on this.
    TsolWidget widget(nullptr, false);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    QSignalSpy ticks(card.timer, &QTimer::timeout);
    QVERIFY(!card.timer->isActive());

    // Switching on does not fetch at once.
    widget.setAutoUpdate(true);
    QVERIFY(card.timer->isActive());
    QCOMPARE(card.timer->interval(), TsolWidget::RefreshIntervalMs);
    QVERIFY(card.icon->isHidden());
    QVERIFY(!requests.wait(500));

    // Each tick fetches; the ticks are brought closer for the test, still far enough apart for
    // a fetch to end before the next one.
    card.timer->setInterval(2000);
    QVERIFY(waitForResult(finished, 2));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QVERIFY(ticks.count() >= 2);
    // Compares the first four requests, because a third tick may already have begun to fetch by
    // the time the log is read.
    QCOMPARE(sim.requestLog().mid(0, 4), (QStringList{request(5, 0), request(5, 1), request(5, 0), request(5, 1)}));

    widget.setAutoUpdate(false);
    QVERIFY(!card.timer->isActive());
    // Waits longer than the shortened two-second interval, so a timer that was still running would
    // be caught.
    QVERIFY(!ticks.wait(3000));
}

void TestMetro::countsDownFromClockTimes_data()
{
    QTest::addColumn<QDateTime>("fetched");
    QTest::addColumn<QVector<QTime>>("renens");
    QTest::addColumn<QVector<QTime>>("flon");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("age");

    const QDate day(2024, 3, 7);
    const QDateTime fetched(day, QTime(10, 0, 10));
    const QVector<QTime> renens{QTime(10, 3), QTime(10, 8)};
    const QVector<QTime> flon{QTime(10, 5)};
    // At 10:00:59 no minute has been taken off yet; one second later, in the next row, every count
    // is one lower.
    QTest::newRow("10:00:59, in the minute of the fetch") << fetched << renens << flon << QDateTime(day, QTime(10, 0, 59))
        << QStringList{"3 min", "8 min", "5 min", "---"} << "as of 10:00";
    QTest::newRow("10:01:00 takes a minute off each") << fetched << renens << flon << QDateTime(day, QTime(10, 1))
        << QStringList{"2 min", "7 min", "4 min", "---"} << "as of 10:00";
    QTest::newRow("a train of this minute shows 0") << fetched << renens << flon << QDateTime(day, QTime(10, 3, 40))
        << QStringList{"0 min", "5 min", "2 min", "---"} << "as of 10:00";
    // At 10:04 the 10:03 train is gone, so 10:08 moves into the big label with 4 minutes and the
    // small one goes blank.
    QTest::newRow("a passed train drops and the next moves up") << fetched << renens << flon
        << QDateTime(day, QTime(10, 4)) << QStringList{"4 min", "---", "1 min", "---"} << "as of 10:00";
    // With no departure left there is nothing whose age could matter, so the age text disappears
    // too.
    QTest::newRow("none left") << fetched << renens << flon << QDateTime(day, QTime(10, 9))
        << QStringList{"---", "---", "---", "---"} << "";
    // At 00:01 the 23:58 train has left, while 00:03 and 00:08, read before midnight, belong to
    // the new day and are 2 and 7 minutes away.
    QTest::newRow("fetched before midnight, seen after") << QDateTime(day, QTime(23, 55, 30))
        << QVector<QTime>{QTime(23, 58), QTime(0, 3)} << QVector<QTime>{QTime(0, 8)}
        << QDateTime(day.addDays(1), QTime(0, 1)) << QStringList{"2 min", "---", "7 min", "---"} << "as of 23:55";
    // Fetched at 00:02, the time 23:59 is three minutes back and not almost a day ahead, so the
    // 00:04 train is the first one shown.
    QTest::newRow("fetched after midnight: 23:59 is yesterday's") << QDateTime(day, QTime(0, 2))
        << QVector<QTime>{QTime(23, 59), QTime(0, 4)} << QVector<QTime>{} << QDateTime(day, QTime(0, 2, 30))
        << QStringList{"2 min", "---", "---", "---"} << "as of 00:02";
    QTest::newRow("first train of the morning") << QDateTime(day, QTime(0, 40))
        << QVector<QTime>{QTime(5, 7)} << QVector<QTime>{} << QDateTime(day, QTime(0, 41))
        << QStringList{"266 min", "---", "---", "---"} << "as of 00:40";
    // Exactly two hours after the fetch the departures still count. One second later, in the next
    // row, they are too old and both sides go blank, even with the 12:30 train still to come.
    QTest::newRow("two hours old") << fetched << QVector<QTime>{QTime(12, 30)} << flon << QDateTime(day, QTime(12, 0, 10))
        << QStringList{"30 min", "---", "---", "---"} << "as of 10:00";
    QTest::newRow("older than two hours") << fetched << QVector<QTime>{QTime(12, 30)} << flon
        << QDateTime(day, QTime(12, 0, 11)) << QStringList{"---", "---", "---", "---"} << "";
    // A fetch time after "now", as when the clock was set back, makes the kept departures
    // unusable, so nothing is shown.
    QTest::newRow("fetched later than now") << fetched << renens << flon << QDateTime(day, QTime(9, 59))
        << QStringList{"---", "---", "---", "---"} << "";
}

// The card started on departures of an earlier run counts down from them at each "now".
void TestMetro::countsDownFromClockTimes()
{
    QFETCH(QDateTime, fetched);
    QFETCH(QVector<QTime>, renens);
    QFETCH(QVector<QTime>, flon);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, texts);
    QFETCH(QString, age);
    // Has to be written before the card is built, as the card takes up kept departures when it
    // starts.
    QVERIFY(DeparturesFile::write(DeparturesFile::path(), keptAt(fetched, renens, flon)));

    TsolWidget widget(nullptr, true);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    // Gives the card a fixed "now", so the result does not depend on the real date and time.
    widget.showAt(now);
    QCOMPARE(card.times(), texts);
    // Blank places are still shown places: having no departures is not an error.
    QVERIFY(card.timesShown());
    QCOMPARE(card.age->isHidden(), age.isEmpty());
    QCOMPARE(card.age->text(), age);
}

void TestMetro::msToNextMinute_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("ms");
    QTest::newRow("half a second before the minute") << QTime(10, 0, 59, 500) << 500;
    // On the minute itself the wait is a whole minute and not 0. The results run from 1 to 60000
    // ms, so a timer set with them never fires again at once within the same minute.
    QTest::newRow("right on the minute: the next one") << QTime(10, 1) << 60000;
    QTest::newRow("just after it") << QTime(10, 1, 0, 1) << 59999;
    QTest::newRow("the last moment of the day") << QTime(23, 59, 59, 999) << 1;
}

void TestMetro::msToNextMinute()
{
    QFETCH(QTime, now);
    QFETCH(int, ms);
    QCOMPARE(TsolWidget::msToNextMinute(now), ms);
}

void TestMetro::keptFileReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ours");

    // One time carries seconds, so the comparison with the written bytes would notice if they were
    // lost on the way.
    const QByteArray written = DeparturesFile::toJson(
            keptAt(QDateTime(QDate(2024, 3, 7), QTime(9, 41, 7)), {QTime(9, 43), QTime(9, 48, 30)}, {QTime(9, 44)}));
    QTest::newRow("as written") << written << true;
    // Empty lists are valid content: a fetch can succeed and find no trains.
    QTest::newRow("as written, no departure") << DeparturesFile::toJson(keptAt(QDateTime(QDate(2024, 3, 7), QTime(1, 0)), {}, {}))
                                              << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut short") << written.left(written.size() / 2) << false;
    QTest::newRow("not JSON") << QByteArray("<departures station=\"ZIDE\"/>") << false;
    QTest::newRow("a JSON array") << QByteArray("[\"09:43:00\"]") << false;
    QTest::newRow("another program's") << keptJsonWith("format", QStringLiteral("timetable")) << false;
    // A version other than the known one is refused as a whole and not read as far as it can be
    // understood.
    QTest::newRow("a later version") << keptJsonWith("version", 2) << false;
    QTest::newRow("no station") << keptJsonWith("station", QJsonValue::Undefined) << false;
    QTest::newRow("a station off the line") << keptJsonWith("station", QStringLiteral("Ouchy")) << false;
    // The file names the station by its text, so the index 5 is refused although it would be valid
    // inside the program.
    QTest::newRow("a station by number") << keptJsonWith("station", 5) << false;
    // Without a zone the moment of the fetch would be ambiguous, and the age of the departures
    // with it.
    QTest::newRow("fetched without a zone") << keptJsonWith("fetched", QStringLiteral("2024-03-07T09:41:07")) << false;
    // Ends like a UTC time but holds no date, so looking at the last letter alone would let it
    // through.
    QTest::newRow("fetched no date") << keptJsonWith("fetched", QStringLiteral("yesterdayZ")) << false;
    // A side holds at most two departures; a longer list is refused and not shortened.
    QTest::newRow("three departures on a side")
        << keptJsonWith("towardsFlon", QJsonArray{"09:44:00", "09:49:00", "09:54:00"}) << false;
    QTest::newRow("no time of day") << keptJsonWith("towardsFlon", QJsonArray{"24:00:00"}) << false;
    QTest::newRow("a time as a number") << keptJsonWith("towardsFlon", QJsonArray{944}) << false;
    QTest::newRow("a side that is no list") << keptJsonWith("towardsRenens", QStringLiteral("09:43:00")) << false;
    QTest::newRow("binary garbage") << QByteArray("\x00\xff{\"format\"\x01", 13) << false;
}

void TestMetro::keptFileReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ours);
    const std::optional<Departures> read = DeparturesFile::fromJson(bytes);
    QCOMPARE(read.has_value(), ours);
    // Read back as they were written, to the millisecond and in local time.
    if (ours)
        QCOMPARE(DeparturesFile::toJson(*read), bytes);
}

void TestMetro::keptAcrossRestart_data()
{
    QTest::addColumn<bool>("otherStation");
    QTest::newRow("the same station") << false;
    QTest::newRow("another station") << true;
}

// A good refresh keeps its departures; the next start shows them at once with their age, and a
// failed refresh leaves them on the card and on disk.
void TestMetro::keptAcrossRestart()
{
    QFETCH(bool, otherStation);
    Departures fetched;
    QStringList shown;
    {
        // The first run of the program: the card fetches by itself, keeps the result on disk, and
        // is destroyed at the end of this block, before the second one is built.
        TsolWidget widget(nullptr, true, true);
        QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
        QVERIFY(waitForResult(finished));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        fetched = widget.departures();
        shown = partsOf(widget).times();
        // Departures fresh from the page need no age; it appears once they come from an earlier
        // fetch.
        QVERIFY(partsOf(widget).age->isHidden());
    }
    QCOMPARE(shown, simulatedMinutes(5, 0) + simulatedMinutes(5, 1));
    QCOMPARE(DeparturesFile::read(DeparturesFile::path()), std::optional<Departures>(fetched));
    const QFileInfo file(DeparturesFile::path());
    // Neither group nor others may read or write the kept file.
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    const QByteArray bytes = TestSupport::readAll(DeparturesFile::path());

    // Set before the second card exists, because that card starts fetching in its constructor.
    sim.setFault(QStringLiteral("transit"), Fault::Refuse);
    // Malley becomes the favourite, so the second card opens at station 10, while the file holds
    // departures of ZIDE.
    if (otherStation)
        QSettings().setValue(QStringLiteral("favoriteList"), counts({{10, 1}}));
    TsolWidget widget(nullptr, !otherStation, true);
    widget.resize(492, 236);
    widget.show();
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    // Built, before any event: what was kept, with the time it was fetched.
    QVERIFY(card.loading());
    if (otherStation) {
        QCOMPARE(card.times(), (QStringList{"---", "---", "---", "---"}));
        QVERIFY(card.age->isHidden());
    } else {
        // Checks the unit and not the number, since the real clock may have passed a minute since
        // the fetch.
        QVERIFY2(card.times().at(0).endsWith(QStringLiteral(" min")), qPrintable(card.times().join(", ")));
        QVERIFY(!card.age->isHidden());
        QCOMPARE(card.age->text(), QStringLiteral("as of ") + clock(fetched.fetched));
        QVERIFY2(widget.accessibleDescription().endsWith(QStringLiteral("Departures as of ") + clock(fetched.fetched)
                                                        + QLatin1Char('.')),
                 qPrintable(widget.accessibleDescription()));
    }

    QVERIFY(waitForResult(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(card.warning());
    if (otherStation) {
        QVERIFY(card.inError());
    } else {
        // The failure keeps the departures up, and says their age; the warning says it failed.
        QVERIFY(card.timesShown());
        QVERIFY(card.error->isHidden());
        QVERIFY(!card.age->isHidden());
        // Sets the card back to the moment of the fetch, where the counts must again equal those
        // noted by the first card.
        widget.showAt(fetched.fetched);
        QCOMPARE(card.times(), shown);
    }
    // Holds for the other station too: the card keeps ZIDE's departures without showing them, and
    // the failed fetch does not overwrite the file.
    QCOMPARE(widget.departures(), fetched);
    QCOMPARE(TestSupport::readAll(DeparturesFile::path()), bytes);
}

void TestMetro::unreadableKeptFileIsReplaced_data()
{
    QTest::addColumn<QByteArray>("bytes");  // null: a FIFO
    QTest::newRow("damaged") << QByteArray("{\"format\": \"velmora-departures\", \"version\": 1, \"sta");
    QTest::newRow("another program's") << QByteArray("{\"format\": \"timetable\"}");
    QTest::newRow("a FIFO") << QByteArray();
}

void TestMetro::unreadableKeptFileIsReplaced()
{
    QFETCH(QByteArray, bytes);
    const QString path = DeparturesFile::path();
    if (bytes.isNull()) {
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here. A
        // card that opened it like a plain file would hang at its start.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Announced before the card is built, which is when the message comes. Qt Test fails the test
    // if an announced message never appears, so this also proves that the debug line is written.
    QTest::ignoreMessage(QtDebugMsg, "The kept departures are damaged or not ours; they are ignored.");
    TsolWidget widget(nullptr, true);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QCOMPARE(card.times(), (QStringList{"---", "---", "---", "---"}));
    QVERIFY(card.age->isHidden());

    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    widget.reloadData();
    QVERIFY(waitForResult(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The good fetch must have put a regular file at the path, also where a FIFO was.
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(DeparturesFile::read(path), std::optional<Departures>(widget.departures()));
}

void TestMetro::keptFileWrittenWhole_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("a write beyond the file-size limit fails") << false;
    QTest::newRow("killed by the limit in the middle of the write") << true;
}

// In a process of its own, which the file-size limit stops writing or kills; the departures kept
// before stay whole.
void TestMetro::keptFileWrittenWhole()
{
    QFETCH(bool, killed);
    const Departures next = keptAt(QDateTime::currentDateTime(), {QTime(10, 3), QTime(10, 8)}, {QTime(10, 5)});
    // The same function runs in two roles. With the variable set it is the child, which tries the
    // write under the limit and leaves; without it, it is the parent, which prepares the file and
    // starts the child.
    if (qEnvironmentVariableIsSet(ChildMode)) {
        const QString path = qEnvironmentVariable(ChildFile);
        if (killed) {
            // SIGXFSZ is raised when a write passes the file-size limit, and its default action
            // ends the process. Setting the default here makes sure of that even if the signal was
            // being ignored.
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
            // Sixteen bytes is less than the content to be written, so the limit strikes in the
            // middle of it. The soft limit is enough, as it is the one the system enforces.
            limit.rlim_cur = 16;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
            DeparturesFile::write(path, next);
            // Reached just when the write returned, that is, when the process was not killed as
            // the row expects.
            QFAIL("the write went past the file-size limit");
        }
        const TestSupport::FileSizeLimit limit(16);
        QVERIFY(limit.isActive());
        // In this row the process survives the limit, and the write has to report its failure to
        // the caller.
        QVERIFY(!DeparturesFile::write(path, next));
        return;
    }

    // A folder of its own keeps the file away from DeparturesFile::path(), which the child's
    // init() empties before the child reaches this test.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("departures.json"));
    const Departures before = keptAt(QDateTime::currentDateTime().addSecs(-60), {QTime(9, 58)}, {});
    QVERIFY(DeparturesFile::write(path, before));
    const QByteArray bytes = TestSupport::readAll(path);
    // Content of 16 bytes or less would fit under the limit, and then neither row would test
    // anything.
    QVERIFY(DeparturesFile::toJson(next).size() > 16);

    QProcess child;
    // Extends the current environment, so the child runs in the same surroundings apart from the
    // two variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), QStringLiteral("1"));
    env.insert(QString::fromLatin1(ChildFile), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs this same program again with "function:tag" as its argument, which limits it to the
    // current row.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("keptFileWrittenWhole:") + QString::fromUtf8(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (killed) {
        // Qt reports a process ended by a signal as a crash, which is the outcome wanted here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    } else {
        if (child.exitCode() != 0)
            qWarning().noquote() << output;
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // An exit code of 0 could also come from a run that never got to this row, so the output
        // must name the function as passed.
        QVERIFY(output.contains("PASS   : TestMetro::keptFileWrittenWhole("));
    }
    // Byte for byte the old file: the new content may replace it once it is complete, and never in
    // part.
    QCOMPARE(TestSupport::readAll(path), bytes);
    QCOMPARE(DeparturesFile::read(path), std::optional<Departures>(before));
}

void TestMetro::pausesOffline_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("departures kept, auto update") << true << true;
    QTest::newRow("nothing kept, auto update") << false << true;
    QTest::newRow("departures kept, no auto update") << true << false;
}

// Out of reach, no page is loaded and a reload says "Offline"; back in reach, a card with auto
// update refreshes at once and keeps its rhythm, but not again when the service comes back
// before the rhythm's next refresh.
void TestMetro::pausesOffline()
{
    QFETCH(bool, kept);
    QFETCH(bool, autoUpdate);
    const QDateTime fetched = QDateTime::currentDateTime().addSecs(-120);
    if (kept) {
        // Twenty minutes after a fetch two minutes ago: still well ahead during the test, so the
        // card has something to show.
        const QTime soon = fetched.time().addSecs(20 * 60);
        QVERIFY(DeparturesFile::write(DeparturesFile::path(), keptAt(fetched, {soon}, {soon})));
    }
    // The network, the watcher and the card are declared in the order in which they depend on each
    // other, so that each is destroyed before what it points to.
    FakeReachability network(false);
    NetworkWatcher watcher(&network, nullptr, 0);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);

    TsolWidget widget(nullptr, true, autoUpdate, &watcher);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);
    // The choice of auto update stays as it was set; being out of reach stops the timer and not
    // the setting.
    QCOMPARE(widget.autoUpdate(), autoUpdate);
    QVERIFY(!card.timer->isActive());
    QVERIFY(card.icon->isHidden());
    QCOMPARE(card.age->isHidden(), !kept);

    // A reload says so, and loads nothing.
    widget.reloadData();
    QVERIFY(card.warning());
    // With departures to show, "Offline" goes in front of their age and the times stay up. With
    // none, it takes the place of the failure text.
    if (kept) {
        QVERIFY(card.timesShown());
        QCOMPARE(card.age->text(), QStringLiteral("Offline, as of ") + clock(fetched));
    } else {
        QVERIFY(card.inError());
        QCOMPARE(card.error->text(), QStringLiteral("Offline"));
    }
    // Setting auto update again while out of reach must not start the timer either.
    widget.setAutoUpdate(autoUpdate);
    QVERIFY(!card.timer->isActive());
    QVERIFY(!requests.wait(1000));

    network.setOnline(true);
    // Checked straight after the change, with no event handled in between, so the card has to
    // react within the call.
    QCOMPARE(card.timer->isActive(), autoUpdate);
    QVERIFY(!card.warning());
    if (!autoUpdate) {
        QVERIFY(card.icon->isHidden());
        // Back in reach, the "Offline" prefix goes but the age stays, since nothing newer was
        // fetched.
        QCOMPARE(card.age->text(), QStringLiteral("as of ") + clock(fetched));
        QVERIFY(!requests.wait(1000));
        return;
    }
    QVERIFY(card.loading());
    QVERIFY(waitForResult(finished));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(sim.requestLog(), (QStringList{request(5, 0), request(5, 1)}));
    QCOMPARE(card.times(), simulatedMinutes(5, 0) + simulatedMinutes(5, 1));
    QVERIFY(card.icon->isHidden());
    QVERIFY(card.age->isHidden());

    // Out of reach again: the refreshes stop, and the departures say their age.
    network.setOnline(false);
    QVERIFY(!card.timer->isActive());
    // No "Offline" this time: that word answers a reload, and none was asked for since the
    // connection was lost.
    const QString age = QStringLiteral("as of ") + clock(widget.departures().fetched);
    QCOMPARE(card.age->text(), age);

    // Back long before the next refresh is due: the rhythm goes on without a fetch, and the
    // departures keep their age until the next one.
    sim.clearRequestLog();
    network.setOnline(true);
    QVERIFY(card.timer->isActive());
    QVERIFY(!card.loading());
    QCOMPARE(card.age->text(), age);
    QVERIFY(!requests.wait(1000));
    QCOMPARE(sim.requestLog(), QStringList());
}

void TestMetro::picker_data()
{
    QTest::addColumn<int>("favorite");
    QTest::addColumn<QList<int>>("marked");
    // ZIDE is marked in each row, with or without a favourite, so the campus stands out in any
    // case.
    QTest::newRow("no favourite") << -1 << QList<int>{5};
    QTest::newRow("favourite is ZIDE") << 5 << QList<int>{5};
    QTest::newRow("favourite Malley") << 10 << QList<int>{5, 10};
    QTest::newRow("favourite Lausanne-Flon") << 14 << QList<int>{5, 14};
}

void TestMetro::picker()
{
    QFETCH(int, favorite);
    QFETCH(QList<int>, marked);
    QWidget parent;
    // A station that is neither the campus nor a favourite in any row, so a stray write to it
    // would be noticed.
    int station = 7;
    StationDialog dialog(&station, &parent, favorite);
    dialog.show();
    QCOMPARE(dialog.parentWidget(), &parent);
    QVERIFY(dialog.styleSheet().contains(QLatin1String("QPushButton#favorite")));

    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), STATION_COUNT);
    for (int i = 0; i < STATION_COUNT; ++i) {
        QPushButton* button = pickerButton(&dialog, i);
        QVERIFY2(button, qPrintable(QString::number(i)));
        QCOMPARE(button->text(), QString::fromLatin1(STATIONS[i]));
        QCOMPARE(button->isCheckable(), false);
        const bool favourite = marked.contains(i);
        // The object name is what the style sheet selects by, so the name decides the look. The
        // font check after it confirms that the sheet really applied.
        QCOMPARE(button->objectName(), favourite ? QStringLiteral("favorite") : QStringLiteral("custom"));
        // The style sheet is what sets them apart.
        QCOMPARE(button->font().bold(), favourite);
    }
    QCOMPARE(pickerButton(&dialog, 14)->text(), QStringLiteral("Lausanne-Flon"));
    // Fifteen stations in four columns and four rows leave the last cell empty.
    QVERIFY(!grid->itemAtPosition(3, 3));
    QCOMPARE(station, 7);

    // An ordinary button turns blue under the finger; a favourite keeps its look.
    auto looksPressed = [](QPushButton* button) {
        // Draws the button in both states and compares the pixels. setDown() changes the look
        // without a click, so the dialog stays open and no station is chosen.
        const QImage up = button->grab().toImage();
        button->setDown(true);
        const QImage down = button->grab().toImage();
        button->setDown(false);
        return up != down;
    };
    QVERIFY(looksPressed(pickerButton(&dialog, 0)));
    QVERIFY(!looksPressed(pickerButton(&dialog, CAMPUS_STATION)));
}

void TestMetro::pickerChoice()
{
    // The dialog reports through this variable: a press writes the new station into it, and
    // closing without a choice leaves it alone.
    int station = 7;
    {
        StationDialog dialog(&station, nullptr, -1);
        dialog.show();
        QTest::mouseClick(pickerButton(&dialog, 10), Qt::LeftButton);
        QCOMPARE(station, 10);
        QVERIFY(!dialog.isVisible());
    }
    {
        StationDialog dialog(&station, nullptr, -1);
        dialog.show();
        dialog.reject();
        QCOMPARE(station, 10);
    }
}

void TestMetro::favorites_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("favorite");

    QTest::newRow("first use") << QVariant() << QList<int>{} << counts({}) << 5;
    QTest::newRow("first choice") << QVariant() << QList<int>{10} << counts({{10, 1}}) << 10;
    // The campus is offered to everyone already, so choosing it adds no count, and it is the
    // favourite anyway while all counts are zero.
    QTest::newRow("ZIDE is not counted") << QVariant() << QList<int>{5, 5} << counts({}) << 5;
    // Of equal counts the lower station index wins; 10 needs one more choice to take the lead, as
    // the next row shows.
    QTest::newRow("a tie goes to the first") << QVariant(counts({{2, 3}, {10, 3}})) << QList<int>{}
                                             << counts({{2, 3}, {10, 3}}) << 2;
    QTest::newRow("a new leader") << QVariant(counts({{2, 3}, {10, 3}})) << QList<int>{10}
                                  << counts({{2, 3}, {10, 4}}) << 10;
    // A count is one byte and stops at 255. Station 4 goes from 254 to 255 and stays there on the
    // second choice; wrapping round to 0 would lose the favourite. The tie then goes to station 3.
    QTest::newRow("a full count stays full") << QVariant(counts({{3, 255}, {4, 254}})) << QList<int>{3, 4, 4}
                                             << counts({{3, 255}, {4, 255}}) << 3;
    // Three stored bytes grow to eleven, just enough to hold index 10, with zeros in the gap.
    QTest::newRow("a short value grows") << QVariant(counts({{0, 1}}, 3)) << QList<int>{10}
                                         << counts({{0, 1}, {10, 1}}, 11) << 0;
    // Indexes 15 and 16 lie beyond the line. Their 9s must not win against the 1 of a real
    // station, but they are written back unchanged.
    QTest::newRow("extra bytes are kept and not read")
            << QVariant(counts({{1, 1}, {15, 9}, {16, 9}}, 17)) << QList<int>{14} << counts({{1, 1}, {14, 1}, {15, 9}, {16, 9}}, 17)
            << 1;
}

void TestMetro::favorites()
{
    QFETCH(QVariant, stored);
    QFETCH(QList<int>, choices);
    QFETCH(QByteArray, expected);
    QFETCH(int, favorite);
    // An invalid variant means that the key is absent, which is a different start from a stored
    // value of zeros.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("favoriteList"), stored);

    FavoriteStations favorites;
    for (int station : choices)
        favorites.increment(station);
    QCOMPARE(favorites.counts(), expected);
    QCOMPARE(favorites.favorite(), favorite);
    // Merely reading the favourite must not create the key. Any choice writes it, even a choice of
    // ZIDE that changes no count.
    QCOMPARE(QSettings().contains(QStringLiteral("favoriteList")), stored.isValid() || !choices.isEmpty());
    if (!choices.isEmpty())
        QCOMPARE(QSettings().value(QStringLiteral("favoriteList")).toByteArray(), expected);
    // What was saved is what the next start reads.
    QCOMPARE(FavoriteStations().favorite(), favorite);
}

void TestMetro::changeStation_data()
{
    QTest::addColumn<QByteArray>("storedCounts");
    QTest::addColumn<bool>("startAtCampus");
    QTest::addColumn<int>("press");  // -1: the picker is closed without a choice
    QTest::addColumn<int>("station");
    QTest::addColumn<QByteArray>("countsAfter");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("Malley chosen at ZIDE") << counts({}) << true << 10 << 10 << counts({{10, 1}})
                                          << QStringList{request(10, 0), request(10, 1)};
    // The card opens at the favourite, station 10. Renens gets its first count, and being a
    // terminus it leads to a single request.
    QTest::newRow("Renens chosen") << counts({{10, 2}}) << false << 0 << 0 << counts({{0, 1}, {10, 2}})
                                   << QStringList{request(0, 1)};
    QTest::newRow("closed at ZIDE") << counts({}) << true << -1 << 5 << counts({})
                                    << QStringList{request(5, 0), request(5, 1)};
    // Closing the picker counts as choosing the station already shown, so 10 goes from 2 to 3 and
    // is fetched again. At ZIDE the same happens without a count.
    QTest::newRow("closed at the favourite counts it") << counts({{10, 2}}) << false << -1 << 10
                                                       << counts({{10, 3}}) << QStringList{request(10, 0), request(10, 1)};
}

void TestMetro::changeStation()
{
    QFETCH(QByteArray, storedCounts);
    QFETCH(bool, startAtCampus);
    QFETCH(int, press);
    QFETCH(int, station);
    QFETCH(QByteArray, countsAfter);
    QFETCH(QStringList, requests);
    QSettings().setValue(QStringLiteral("favoriteList"), storedCounts);

    TsolWidget widget(nullptr, startAtCampus);
    widget.resize(492, 236);
    widget.show();
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    const int before = widget.currentStation();
    // Lets the opening slide finish, so that the start of the next one is an exact, known
    // position.
    QTRY_COMPARE_WITH_TIMEOUT(card.strip->x(), card.marker->x() - 62 * before, 10000);
    QSignalSpy finished(widget.internetLoader(), &TsolInternetLoader::loadFinished);

    // A value that is neither a station nor the picker's -1, so it remains when no favourite was
    // marked.
    int offeredFavorite = -2;
    // The answer is prepared before the click, because the picker is already answered and closed
    // when the click returns.
    TestSupport::DialogAnswerer answers;
    answers.dialog<StationDialog>([press, &offeredFavorite](StationDialog* picker) {
        for (int i = 0; i < STATION_COUNT; ++i) {
            QPushButton* button = pickerButton(picker, i);
            // ZIDE carries the mark in any case, so it says nothing about the favourite and is
            // left out.
            if (button && i != CAMPUS_STATION && button->objectName() == QLatin1String("favorite"))
                offeredFavorite = i;
        }
        if (press >= 0)
            pressStation(picker, press);
        else
            picker->reject();
    });
    QTest::mouseClick(card.button, Qt::LeftButton);
    // Any trouble noted while the picker was being answered ends the test here, before its effects
    // confuse the checks below.
    QCOMPARE(answers.problems(), QString());
    // The picker marks the favourite as it was before this choice.
    QCOMPARE(offeredFavorite, storedCounts == counts({}) ? -2 : 10);

    QCOMPARE(widget.currentStation(), station);
    QCOMPARE(card.button->text(), TsolInternetLoader::stationName(station).toUpper());
    QCOMPARE(QSettings().value(QStringLiteral("tsol_station")).toInt(), station);
    QCOMPARE(QSettings().value(QStringLiteral("favoriteList")).toByteArray(), countsAfter);
    QCOMPARE(widget.internetLoader()->currentStation(), station);

    // The strip slides from where it stood to the new station.
    QCOMPARE(card.animation->duration(), 1000);
    QCOMPARE(card.animation->easingCurve().type(), QEasingCurve::InOutQuart);
    // Each station is 62 pixels along the strip, so the slide begins at the old station's offset
    // from the marker and ends at the new one's.
    QCOMPARE(card.animation->startValue().toPoint(), QPoint(card.marker->x() - 62 * before, card.marker->y()));
    QCOMPARE(card.animation->endValue().toPoint(), QPoint(card.marker->x() - 62 * station, card.marker->y()));

    // And the card fetches the new station's departures.
    QVERIFY(card.loading());
    QVERIFY(waitForResult(finished));
    QCOMPARE(sim.requestLog(), requests);
    QTRY_COMPARE_WITH_TIMEOUT(card.strip->x(), card.marker->x() - 62 * station, 10000);
}

void TestMetro::stationKeptAcrossRestart()
{
    {
        TsolWidget widget(nullptr, true);
        const Card card = partsOf(widget);
        QVERIFY(complete(card));
        TestSupport::DialogAnswerer answers;
        // Station 12 is neither the campus nor a terminus, and no count is stored for another, so
        // finding it again can come from this choice alone.
        answers.dialog<StationDialog>([](StationDialog* picker) { pressStation(picker, 12); });
        widget.changeStation();
        QCOMPARE(answers.problems(), QString());
        QCOMPARE(widget.currentStation(), 12);
    }
    TsolWidget again(nullptr, false);
    QCOMPARE(again.currentStation(), 12);
    QCOMPARE(partsOf(again).button->text(), QStringLiteral("MONTELLY"));
    // Asking for the campus takes precedence over the remembered station.
    QCOMPARE(TsolWidget(nullptr, true).currentStation(), CAMPUS_STATION);
}

void TestMetro::startsAtCampus_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<bool>("atCampus");

    const QDate today(2011, 3, 8);
    // Each event lasts 6300 seconds, an hour and three quarters, so the two that began at 8:00 or
    // on the day before are over by the 10:00 that the test takes as now.
    const auto event = [](const QDateTime& start) {
        return TestSupport::makeEvent(QStringLiteral("Analyse"), start, start.addSecs(6300));
    };
    QTest::newRow("empty timetable") << QVector<Event>{} << true;
    QTest::newRow("next event tomorrow morning")
            << QVector<Event>{event(QDateTime(today.addDays(1), QTime(8, 0)))} << true;
    // An event still ahead today is what makes the card start at the favourite station. With none,
    // with the next one tomorrow, or with past ones only, it starts at the campus.
    QTest::newRow("next event this afternoon")
            << QVector<Event>{event(QDateTime(today, QTime(16, 0)))} << false;
    QTest::newRow("only past events")
            << QVector<Event>{event(QDateTime(today, QTime(8, 0))), event(QDateTime(today.addDays(-1), QTime(16, 0)))}
            << true;
}

void TestMetro::startsAtCampus()
{
    QFETCH(QVector<Event>, events);
    QFETCH(bool, atCampus);
    const Schedule schedule(events, nullptr);
    QCOMPARE(HomeWidget::startsAtCampus(&schedule, QDateTime(QDate(2011, 3, 8), QTime(10, 0))), atCampus);
}

void TestMetro::dashboardAndMenu()
{
    // The favourite is Malley, and the empty timetable sends the card to the campus.
    QSettings().setValue(QStringLiteral("favoriteList"), counts({{10, 4}}));
    Window window;
    window.resize(800, 480);
    window.show();
    auto* tsol = window.dashboard()->findChild<TsolWidget*>();
    QVERIFY(tsol);
    QCOMPARE(tsol->currentStation(), CAMPUS_STATION);
    // Retried, because the layout of the dashboard may settle only after some events have been
    // handled.
    QTRY_COMPARE(tsol->geometry(), HomeWidget::cardGeometry(HomeWidget::Tsol, window.dashboard()->size()));

    QAction* reload = nullptr;
    QAction* autoUpdate = nullptr;
    // The actions are found by their English text, so this works only while no translator is
    // installed.
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == QLatin1String("Reload TSOL"))
            reload = action;
        if (action->text() == QLatin1String("Auto update"))
            autoUpdate = action;
    }
    QVERIFY(reload && autoUpdate);

    QSignalSpy finished(tsol->internetLoader(), &TsolInternetLoader::loadFinished);
    reload->trigger();
    QVERIFY(waitForResult(finished));
    // Exactly one fetch in the log: opening the window did not load departures by itself, as auto
    // update is off in the cleared settings.
    QCOMPARE(sim.requestLog(), (QStringList{request(5, 0), request(5, 1)}));

    QVERIFY(!tsol->autoUpdate());
    // Each trigger has to reach the card as well as the setting, so both are checked after each of
    // the two.
    autoUpdate->trigger();
    QVERIFY(tsol->autoUpdate());
    QCOMPARE(QSettings().value(QStringLiteral("auto_update")).toBool(), true);
    autoUpdate->trigger();
    QVERIFY(!tsol->autoUpdate());
    QCOMPARE(QSettings().value(QStringLiteral("auto_update")).toBool(), false);
}

void TestMetro::frenchTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    // Installed before any widget is built, since a text is translated at the moment it is looked
    // up.
    QCoreApplication::installTranslator(&translator);
    sim.setFault(QStringLiteral("transit"), Fault::Http500);

    TsolWidget widget(nullptr, true);
    const Card card = partsOf(widget);
    QVERIFY(complete(card));
    QCOMPARE(card.caption->text(), QStringLiteral("M\u00e9tro M1"));
    QCOMPARE(card.error->text(), QStringLiteral("Echec du chargement. V\u00e9rifiez votre connection."));
    QCOMPARE(card.bigRenens->text(), QStringLiteral("---"));
    int station = 0;
    StationDialog picker(&station, nullptr, -1);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Choisissez votre station"));

    // The minutes keep their untranslated suffix.
    widget.showTimes({QTime(10, 4)}, {}, QTime(10, 0));
    QCOMPARE(card.bigRenens->text(), QStringLiteral("4 min"));

    // Out of reach, and the age of what was kept.
    FakeReachability network(false);
    NetworkWatcher watcher(&network);
    {
        // Built while no departures are kept, so "Offline" appears as the error text. The file
        // written after this block moves it into the age text.
        TsolWidget none(nullptr, true, false, &watcher);
        none.reloadData();
        QCOMPARE(partsOf(none).error->text(), QStringLiteral("Hors ligne"));
    }
    const QDateTime fetched = QDateTime::currentDateTime();
    QVERIFY(DeparturesFile::write(DeparturesFile::path(), keptAt(fetched, {fetched.time().addSecs(600)}, {})));
    TsolWidget kept(nullptr, true, false, &watcher);
    QCOMPARE(partsOf(kept).age->text(), QStringLiteral("\u00e0 ") + clock(fetched));
    QVERIFY(kept.accessibleDescription().endsWith(QStringLiteral("D\u00e9parts \u00e0 ") + clock(fetched) + QLatin1Char('.')));
    kept.reloadData();
    QCOMPARE(partsOf(kept).age->text(), QStringLiteral("Hors ligne, \u00e0 ") + clock(fetched));
    // Puts the English texts back for whatever runs next.
    QCoreApplication::removeTranslator(&translator);
}

void TestMetro::pickerColumnsFollowWidth_data()
{
    QTest::addColumn<int>("width");
    // A lower bound and not an exact count, because the width of a button depends on the font in
    // use.
    QTest::addColumn<int>("fewest");

    QTest::newRow("360") << 360 << 2;
    QTest::newRow("400") << 400 << 2;
    QTest::newRow("480") << 480 << 3;
    QTest::newRow("599") << 599 << 3;
    QTest::newRow("640, as asked") << 640 << 4;
    QTest::newRow("800") << 800 << 4;
}

// However wide the picker is made, it fills its width with at least so many columns and no
// button cut, at most four, every button a finger's height; it follows each new width.
void TestMetro::pickerColumnsFollowWidth()
{
    QFETCH(int, width);
    QFETCH(int, fewest);
    QWidget screen;
    screen.resize(1000, 700);
    screen.show();
    int station = 7;
    StationDialog dialog(&station, &screen, 12);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A desktop's picker may be made narrower than it asks to be.
    dialog.setMinimumWidth(0);

    // The first pass checks the width as first reached, the second the same width after a detour
    // through another, so a layout that adapts once and then sticks is caught.
    for (int pass = 0; pass < 2; ++pass) {
        dialog.resize(width, dialog.height());
        QTRY_COMPARE(dialog.width(), width);
        const int columns = dialog.columnCount();
        QVERIFY2(columns >= fewest && columns <= 4, qPrintable(QString::number(columns)));
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        for (int i = 0; i < STATION_COUNT; ++i) {
            // The cell follows from the columns in use: with three of them station 14 is in row 4,
            // column 2, and with four in row 3, column 2.
            QLayoutItem* item = grid->itemAtPosition(i / columns, i % columns);
            QVERIFY2(item, qPrintable(QString::number(i)));
            auto* button = qobject_cast<QPushButton*>(item->widget());
            QCOMPARE(button->text(), QString::fromLatin1(STATIONS[i]));
            QVERIFY2(button->height() >= 48, qPrintable(button->text()));
        }
        const QString problems = TestSupport::fitProblems(&dialog, QSize(width, 700));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        if (pass == 1) {
            // A press still picks the station of its button.
            auto* flon = qobject_cast<QPushButton*>(grid->itemAtPosition(14 / columns, 14 % columns)->widget());
            QTest::mouseClick(flon, Qt::LeftButton);
            QCOMPARE(station, 14);
            // The press has closed the picker, so there is nothing left to resize.
            break;
        }
        // Through another width and back.
        dialog.resize(width <= 400 ? 640 : 360, dialog.height());
        // Waits until the buttons really moved to another number of columns; otherwise the second
        // pass could look at a layout that never changed.
        QTRY_VERIFY(dialog.columnCount() != columns);
    }
}

void TestMetro::pickerFitsPhone_data()
{
    TestSupport::addLanguageRows();
}

// On a phone's screen the picker takes its width, in two columns of buttons a finger can hit.
void TestMetro::pickerFitsPhone()
{
    QFETCH(QString, language);
    // Created before the picker, so that its texts and button widths are those of the language in
    // the row.
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    const std::unique_ptr<QWidget> phone = TestSupport::showPhoneWindow();
    // Without a phone-sized screen the checks below would measure something else, so the test
    // stops and says where the screens are set up.
    QVERIFY2(phone, "no phone screen: see tests/data/screens.json");

    int station = 7;
    StationDialog dialog(&station, phone.get(), 3);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), TestSupport::phoneScreen());
    const QString problems = TestSupport::fitProblems(&dialog, QSize(360, 640));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    // The picker has to take the full 360 pixels and not the width it would ask for by itself.
    QCOMPARE(dialog.width(), 360);
    QVERIFY(dialog.columnCount() >= 2);
    // Two or three columns pass: at least two to keep the list short, and fewer than four so that
    // each button stays wide enough for its name.
    QVERIFY(dialog.columnCount() < 4);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        QVERIFY2(button->height() >= 48, qPrintable(button->text()));
}

// The Q_OBJECT class is defined in a source file and not in a header, so its moc code has to be
// included after it.
VELMORA_TEST_MAIN(TestMetro)
#include "tst_metro.moc"
