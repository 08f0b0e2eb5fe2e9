/*
 * Checks the reminders to leave for a course and the notice about favourite dishes, from the pure
 * rules up to the message that reaches a notification service. The rule tests feed made-up events
 * and a fixed "now" straight into the planning and text functions. The others build the real
 * objects with a clock the test moves, let them fetch from a simulated campus server, and read
 * what a test notification service on the session bus received. Settings and that service are made
 * anew for each data row, while the temporary folder and the simulator last for the whole run.
 * Logs are files in that folder, and reading one back stands for a restart.
 */
#include "notificationserver.h"
#include "testsupport.h"

#include "campussim.h"

#include "app/metrodepartures.h"
#include "app/process.h"
#include "app/restaurantdishes.h"
#include "metro/departuresfile.h"
#include "metro/favoritestations.h"
#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "metro/tsolwidget.h"
#include "platform/desktopnotifications.h"
#include "reminders/dishnotice.h"
#include "reminders/leavenow.h"
#include "reminders/leavenowreminders.h"
#include "reminders/reminderlog.h"
#include "reminders/remindersdialog.h"
#include "reminders/remindersettings.h"
#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// Registers the type with QMetaType, by which the test columns carry it from the data functions to
// QFETCH. The macro has to stand outside any namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(QVector<Event>)

namespace {

using TestSupport::makeEvent;

// A station index, counted from Renens at 0 to STATION_COUNT - 1 at Lausanne-Flon. With the campus
// at 5 this home is two stops away, and with the default settings a reminder comes 10 + 2 * 2 + 5
// = 19 minutes before the course. Most expected times below rest on that sum.
constexpr int Mouline = 7;
const QString AppId = QStringLiteral("prod.corvalis.Velmora");

// "2024-03-11 09:56", or with the seconds: "2024-03-11 09:56:40".
QDateTime at(const QString& text)
{
    // The form without seconds is 16 characters long, so anything longer is read with seconds. A
    // text that fits neither form gives an invalid QDateTime and no error, so a typing mistake in
    // a row shows only as a failed comparison.
    return QDateTime::fromString(text, text.size() > 16 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The way to the campus from `station`, as MetroDepartures::commute() makes it for that home
// station (commuteFromHome holds it to that).
LeaveNow::Commute commuteFrom(int station)
{
    // The two values fill the commute in the order of its fields: the name that the messages show,
    // and the number of stops that sets how early to leave.
    return {TsolInternetLoader::stationName(station), stopsToCampus(station)};
}

// The defaults make the course most rows use, in one room. Rows that test the kind of event, or a
// summary with no room or with two, pass their own type and rooms.
Event course(const QString& start, const QString& end, const QString& name = QStringLiteral("Analyse II"),
             Event::Type type = Event::Course, const QStringList& rooms = {QStringLiteral("CO 1")})
{
    // Start and end go through at(), so both carry their own date, and an event can lie on the day
    // after "now".
    return makeEvent(name, at(start), at(end), type, rooms);
}

// "fail", or the departure page's times of day separated by commas, as the metro card would
// count them at `now` had it fetched them then.
std::optional<LeaveNow::Board> departures(const QString& fetched, int home, const QDateTime& now)
{
    // No board at all means that the fetch failed. An empty text gives a board that lists no train
    // instead; the two are different inputs, though the message expected for them is the same.
    if (fetched == QLatin1String("fail"))
        return std::nullopt;
    // Splitting an empty text would yield one empty part, and from it an invalid time. Skipping
    // empty parts leaves the list empty, as for a page that lists nothing. A part longer than the
    // five characters of "10:06" is read with its seconds.
    QVector<QTime> times;
    for (const QString& time : fetched.split(QLatin1Char(','), Qt::SkipEmptyParts))
        times.append(QTime::fromString(time, time.size() > 5 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm")));
    // The same times are given for both directions, so a row holds whichever side of the campus
    // the home station is on. The fetch is dated at `now` itself, which makes the departures
    // fresh.
    return MetroDepartures::boardOf(Departures{home, now, times, times}, now);
}

// The leave-now reminders of one test, over a timetable of its own and a fresh log, with their
// clock fixed.
struct LeaveNowRig
{
    // The initialiser list leaves out departures and door, yet both exist by the time their
    // addresses reach the reminders, since members are built in the order they are declared. That
    // order must stay as it is.
    LeaveNowRig(const QVector<Event>& events, const QString& logFile, const QDateTime& now)
        : schedule(events, nullptr)
        , log(logFile)
        , reminders(&schedule, &departures, &door, &log, nullptr)
    {
        // The clocks read the member at each call, so a test moves the time for the reminders and
        // the departures together by assigning rig.clock. They hold the rig's own address, so a
        // rig must not be copied or moved. Setting the clock after them is fine as long as nothing
        // asks for the time in between.
        reminders.setClock([this] { return clock; });
        departures.setClock([this] { return clock; });
        clock = now;
    }

    Schedule schedule;
    ReminderLog log;
    MetroDepartures departures;
    DesktopNotifications door;
    // Declared after the four objects it points to, so that it is built after them and destroyed
    // before them.
    LeaveNowReminders reminders;
    QDateTime clock;
};

} // namespace

// Qt Test calls the private slots by name: initTestCase once before the rest wherever it is
// declared, a _data slot once before its test, and init and cleanup around each data row. A _data
// slot therefore runs before init has cleared the settings, and its rows must not depend on them.
// The class is declared in a .cpp file, so its moc output has to be included at the end.
class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void dialogFitsPhone_data();
    void dialogFitsPhone();
    void homeStation_data();
    void homeStation();
    void initTestCase();
    void init();
    void cleanup();

    void rule_data();
    void rule();
    void nextMoment_data();
    void nextMoment();
    void commuteFromHome_data();
    void commuteFromHome();
    void dishMoment_data();
    void dishMoment();
    void settingsKeys();
    void logSurvivesARestart();
    void hostileNamesAreRemindedOnce();
    void failedNotificationIsRemindedAgain_data();
    void failedNotificationIsRemindedAgain();
    void failedDishNoticeIsMadeAgain();
    void logWriteFailureIsRetried_data();
    void logWriteFailureIsRetried();

    void leaveNowAgainstSimulator_data();
    void leaveNowAgainstSimulator();
    void keptDeparturesStandIn_data();
    void keptDeparturesStandIn();
    void cardAndReminderAgree_data();
    void cardAndReminderAgree();
    void leaveNowOnceOnly();
    void leaveNowOff();
    void removedDuringFetchIsNotAnnounced();
    void switchedOffDuringFetch_data();
    void switchedOffDuringFetch();
    void dishNoticeNamesTheRestaurant();
    void dishNoticeOff();
    void texts_data();
    void texts();

private:
    // Holds the log files of the tests and is deleted with the test object. Each test uses a file
    // name of its own or removes the file when done, because a key left in a log would silence the
    // same reminder in a later row.
    QTemporaryDir dataDir;
    CampusSim::Server sim;
    // A pointer, since the service is made anew for each row, and once within a test, so that its
    // list of calls starts empty.
    std::unique_ptr<NotificationServer> server;
};

void TestReminders::initTestCase()
{
    // Comes first, so that the settings, files and bus used below are those of the test
    // environment.
    TestSupport::pinEnvironment(&dataDir);
    // The reminders' debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.reminders.debug=true"));
    // The notifications go to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    QGuiApplication::setDesktopFileName(AppId);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(sim.start());
}

void TestReminders::init()
{
    // The order matters: clearing the settings also removes the simulator's addresses, so these
    // are written after it. What a test stored, such as a home station or a switch, is gone before
    // the next row.
    QSettings().clear();
    sim.applyToSettings();
    sim.clearRequestLog();
    sim.setFault(CampusSim::Fault::None);
    // Five seconds, well below the 20 and 30 seconds the tests wait for a fetch, so that a request
    // without an answer ends as a failed fetch before the test gives up.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 5000);
    server = std::make_unique<NotificationServer>();
    // Without its name on the bus the service would receive nothing, and the tests that expect
    // silence would pass for the wrong reason.
    QVERIFY(server->isRegistered());
}

void TestReminders::cleanup()
{
    // Runs after a failed row too, so the next init can take the service's name on the bus again.
    server.reset();
    QFile::remove(ReminderLog::defaultPath());
}

void TestReminders::rule_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QStringList>("made");  // reminders made before, as events
    QTest::addColumn<int>("home");
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("summary");  // empty: nothing due
    QTest::addColumn<QString>("body");

    // The event of most rows. From Mouline the last useful departure is 10:15 less 5 minutes of
    // walking and 4 of metro, 10:06, and the reminder is due 10 minutes before that.
    const Event analyse = course("2024-03-11 10:15", "2024-03-11 12:00");
    const QString summary = QStringLiteral("Analyse II at 10:15 in CO 1");
    // From Mouline, two stops away: 4 minutes of metro and 5 of walking, so the last metro that
    // arrives in time leaves at 10:06, and the reminder comes at 09:56.
    QTest::newRow("Mouline, two departures in time")
        << QVector<Event>{analyse} << QStringList() << Mouline << "09:58,10:03" << at("2024-03-11 09:56") << summary
        << "Leave Mouline by 09:58: the metro at 09:58 (in 2 min) gets you there in time, and so does the next one "
           "at 10:03 (in 7 min).";
    // Of the two trains only 10:03 is named, since 10:08 lies after the limit of 10:06.
    QTest::newRow("Mouline, one departure in time")
        << QVector<Event>{analyse} << QStringList() << Mouline << "10:03,10:08" << at("2024-03-11 09:56") << summary
        << "Leave Mouline by 10:03: the metro at 10:03 (in 7 min) gets you there in time.";
    // The train of 09:50 has left and is dropped. The one at 10:06 is exactly on the limit and
    // still counts as in time, so the limit is inclusive.
    QTest::newRow("Mouline, a departure gone already")
        << QVector<Event>{analyse} << QStringList() << Mouline << "09:50,10:06" << at("2024-03-11 09:56") << summary
        << "Leave Mouline by 10:06: the metro at 10:06 (in 10 min) gets you there in time.";
    // The computer woke six minutes after the reminder's moment. The reminder still comes, as the
    // course has not begun, but a metro at 10:08 arrives at 10:08 + 4 + 5 = 10:17, too late for
    // 10:15. The text then offers the earliest train and says so.
    QTest::newRow("Mouline, none in time after a wake")
        << QVector<Event>{analyse} << QStringList() << Mouline << "10:08,10:13" << at("2024-03-11 10:02") << summary
        << "Leave Mouline by 10:08, with the earliest metro (in 6 min): none gets you there in time.";
    QTest::newRow("Mouline, fetch failed")
        << QVector<Event>{analyse} << QStringList() << Mouline << "fail" << at("2024-03-11 09:56") << summary
        << "Leave Mouline by 10:06 at the latest: the departures are unknown.";
    QTest::newRow("Mouline, no departure listed")
        << QVector<Event>{analyse} << QStringList() << Mouline << "" << at("2024-03-11 09:56") << summary
        << "Leave Mouline by 10:06 at the latest: the departures are unknown.";
    // Counted on the clock, as the metro card counts: from the minute "now" is in.
    QTest::newRow("Mouline, at 09:56:40 a train at 09:58")
        << QVector<Event>{analyse} << QStringList() << Mouline << "09:58" << at("2024-03-11 09:56:40") << summary
        << "Leave Mouline by 09:58: the metro at 09:58 (in 2 min) gets you there in time.";
    // Only the minute counts: 10:06:40 is taken as 10:06 and so is within the limit, and from
    // 09:56:40 it is 10 minutes away.
    QTest::newRow("Mouline, a countdown in the last minute in time")
        << QVector<Event>{analyse} << QStringList() << Mouline << "10:06:40" << at("2024-03-11 09:56:40") << summary
        << "Leave Mouline by 10:06: the metro at 10:06 (in 10 min) gets you there in time.";
    // The train's time passed 40 seconds ago, but in the same minute as "now", so it is kept and
    // shown as 0 minutes. The second is counted from 09:57 to 10:02, 5 minutes, not the 4 minutes
    // and 10 seconds that are left.
    QTest::newRow("Mouline, a train of this minute")
        << QVector<Event>{analyse} << QStringList() << Mouline << "09:57:10,10:02" << at("2024-03-11 09:57:50")
        << summary
        << "Leave Mouline by 09:57: the metro at 09:57 (in 0 min) gets you there in time, and so does the next one "
           "at 10:02 (in 5 min).";
    QTest::newRow("Mouline, before the moment")
        << QVector<Event>{analyse} << QStringList() << Mouline << "09:58" << at("2024-03-11 09:55") << QString()
        << QString();
    // At the start itself nothing is due any more: the time in which a late reminder may still
    // come ends before the course begins.
    QTest::newRow("Mouline, the course has begun")
        << QVector<Event>{analyse} << QStringList() << Mouline << "10:18" << at("2024-03-11 10:15") << QString()
        << QString();
    // Three stops on the other side of the campus: the reminder comes at 09:54.
    QTest::newRow("Crochy, on the Renens side")
        << QVector<Event>{analyse} << QStringList() << 2 << "09:57,10:02" << at("2024-03-11 09:54") << summary
        << "Leave Crochy by 09:57: the metro at 09:57 (in 3 min) gets you there in time, and so does the next one at "
           "10:02 (in 8 min).";
    QTest::newRow("Crochy, a minute early") << QVector<Event>{analyse} << QStringList() << 2 << "09:57"
                                            << at("2024-03-11 09:53") << QString() << QString();
    // The termini: five stops from Renens (at 09:50), nine from Lausanne-Flon (at 09:42).
    QTest::newRow("Renens, a terminus")
        << QVector<Event>{analyse} << QStringList() << 0 << "09:55,10:05" << at("2024-03-11 09:50") << summary
        << "Leave Renens by 09:55: the metro at 09:55 (in 5 min) gets you there in time.";
    // Nine stops take 18 minutes, and with 5 of walking the limit is 09:52, so both trains count.
    // From Renens five stops put the limit at 10:00, which is why the train of 10:05 is not named
    // there.
    QTest::newRow("Lausanne-Flon, a terminus")
        << QVector<Event>{analyse} << QStringList() << STATION_COUNT - 1 << "09:45,09:50" << at("2024-03-11 09:42")
        << summary
        << "Leave Lausanne-Flon by 09:45: the metro at 09:45 (in 3 min) gets you there in time, and so does the next "
           "one at 09:50 (in 8 min).";
    // With no stops to travel, the walk is left out as well: the reminder comes 10 minutes before
    // the start, at 10:05 and not at 10:00. The failed fetch has no effect, as the text names no
    // metro.
    QTest::newRow("home at the campus")
        << QVector<Event>{analyse} << QStringList() << CAMPUS_STATION << "fail" << at("2024-03-11 10:05") << summary
        << "Starts in 10 min.";
    QTest::newRow("home at the campus, too early") << QVector<Event>{analyse} << QStringList() << CAMPUS_STATION
                                                   << "fail" << at("2024-03-11 10:04") << QString() << QString();

    // Already on campus: after an event of the same day that ended less than an hour before.
    const Event algebra = course("2024-03-11 08:15", "2024-03-11 10:00", QStringLiteral("Algèbre"));
    // The earlier course ends at 10:00, a quarter of an hour before this one. The student is taken
    // to be on campus, so the reminder comes at 10:05 and speaks of the start, although home is
    // Mouline and the fetch failed.
    QTest::newRow("following another event") << QVector<Event>{algebra, analyse} << QStringList() << Mouline << "fail"
                                             << at("2024-03-11 10:05") << summary << "Starts in 10 min.";
    const Event lab = course("2024-03-11 13:15", "2024-03-11 15:00", QStringLiteral("Physique"), Event::Practical, {});
    // Ends at 09:15, exactly 60 minutes before the next start. That is the first gap that no
    // longer counts as staying on campus, so the reminder is again the one from home at 09:56.
    const Event earlyLab = course("2024-03-11 08:00", "2024-03-11 09:15", QStringLiteral("Physique"),
                                  Event::Practical, {});
    QTest::newRow("another event ended an hour before")
        << QVector<Event>{earlyLab, analyse} << QStringList() << Mouline << "10:03" << at("2024-03-11 09:56")
        << summary << "Leave Mouline by 10:03: the metro at 10:03 (in 7 min) gets you there in time.";
    const Event labAfter = course("2024-03-11 12:45", "2024-03-11 14:00", QStringLiteral("Physique"),
                                  Event::Practical, {});
    // The gap since 12:00 is 45 minutes, so this is a reminder on campus, 10 minutes before 12:45.
    // With no room known, the summary ends after the time.
    QTest::newRow("a practical without rooms, after a course")
        << QVector<Event>{analyse, labAfter} << QStringList() << Mouline << "fail" << at("2024-03-11 12:35")
        << "Physique at 12:45" << "Starts in 10 min.";
    const Event exercise = course("2024-03-11 10:15", "2024-03-11 12:00", QStringLiteral("Analyse II"),
                                  Event::Exercice, {QStringLiteral("CO 1"), QStringLiteral("CO 2")});
    QTest::newRow("an exercise in two rooms")
        << QVector<Event>{exercise} << QStringList() << Mouline << "10:03" << at("2024-03-11 09:56")
        << "Analyse II at 10:15 in CO 1, CO 2" << "Leave Mouline by 10:03: the metro at 10:03 (in 7 min) gets you there in time.";
    const Event other = course("2024-03-11 10:15", "2024-03-11 12:00", QStringLiteral("Réunion"), Event::Other);
    // Same hour and same station as the rows above, so it is only the kind of the event that keeps
    // the reminder away.
    QTest::newRow("an event of another kind") << QVector<Event>{other} << QStringList() << Mouline << "10:03"
                                              << at("2024-03-11 09:56") << QString() << QString();

    // A restart in between: the reminder was made before it.
    QTest::newRow("made before a restart") << QVector<Event>{analyse} << QStringList{LeaveNow::key(analyse)}
                                           << Mouline << "10:03" << at("2024-03-11 10:00") << QString() << QString();
    // The course moved an hour later after its reminder: the new time has one of its own, and
    // the old time none.
    const Event moved = course("2024-03-11 11:15", "2024-03-11 13:00");
    // The key changes with the start time, so the old key says nothing about the moved course.
    // Here nothing is due because its own moment is 11:15 less 19 minutes, 10:56.
    QTest::newRow("moved, at the old time") << QVector<Event>{moved} << QStringList{LeaveNow::key(analyse)}
                                            << Mouline << "09:58" << at("2024-03-11 09:56") << QString() << QString();
    QTest::newRow("moved, at the new time")
        << QVector<Event>{moved} << QStringList{LeaveNow::key(analyse)} << Mouline << "10:58" << at("2024-03-11 10:56")
        << "Analyse II at 11:15 in CO 1" << "Leave Mouline by 10:58: the metro at 10:58 (in 2 min) gets you there in time.";
    QTest::newRow("removed") << QVector<Event>{lab} << QStringList() << Mouline << "09:58" << at("2024-03-11 09:56")
                             << QString() << QString();

    // Past midnight: a course at 00:15 is reminded at 23:56 the evening before, and the
    // departures after midnight are the next day's.
    const Event night = course("2024-03-12 00:15", "2024-03-12 01:00", QStringLiteral("Astronomie"));
    // Ends only half an hour before the course at 00:15, but on the day before. Being on campus is
    // counted within one day, so the row still expects the metro text from home.
    const Event evening = course("2024-03-11 21:00", "2024-03-11 23:45", QStringLiteral("Astrophysique"));
    QTest::newRow("midnight")
        << QVector<Event>{evening, night} << QStringList() << Mouline << "23:58,00:03" << at("2024-03-11 23:56")
        << "Astronomie at 00:15 in CO 1"
        << "Leave Mouline by 23:58: the metro at 23:58 (in 2 min) gets you there in time, and so does the next one at "
           "00:03 (in 7 min).";
    // A countdown read at 23:58:40 for two minutes later, as the page reader gives it: the train
    // leaves in the minute 00:00, one minute from 23:59.
    QTest::newRow("midnight, a countdown with seconds")
        << QVector<Event>{night} << QStringList() << Mouline << "00:00:40" << at("2024-03-11 23:59")
        << "Astronomie at 00:15 in CO 1" << "Leave Mouline by 00:00: the metro at 00:00 (in 1 min) gets you there in time.";
    // Half a minute past midnight, 23:59 must be read as the train that has just left, not as one
    // almost 24 hours ahead. The next, at 00:04:10, is 4 minutes from 00:00.
    QTest::newRow("midnight, seen after it at 00:00:30")
        << QVector<Event>{night} << QStringList() << Mouline << "23:59,00:04:10" << at("2024-03-12 00:00:30")
        << "Astronomie at 00:15 in CO 1" << "Leave Mouline by 00:04: the metro at 00:04 (in 4 min) gets you there in time.";
    // Around noon the clock's hours go on to 12 and 13, never back to 0 or 1.
    const Event lunch = course("2024-03-11 12:15", "2024-03-11 13:00", QStringLiteral("Séminaire"));
    QTest::newRow("noon")
        << QVector<Event>{lunch} << QStringList() << Mouline << "11:59:30,12:04" << at("2024-03-11 11:56:10")
        << "Séminaire at 12:15 in CO 1"
        << "Leave Mouline by 11:59: the metro at 11:59 (in 3 min) gets you there in time, and so does the next one at "
           "12:04 (in 8 min).";
}

// Takes a row through the three steps in the order the reminders need them: plan what is to come,
// pick what is due now, then word it with the departures.
void TestReminders::rule()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QStringList, made);
    QFETCH(int, home);
    QFETCH(QString, fetched);
    QFETCH(QDateTime, now);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    const LeaveNow::Commute commute = commuteFrom(home);
    // Keys in `made` are left out of the plan. The default settings are 10 minutes before, 2 per
    // stop and 5 of walking.
    const QVector<LeaveNow::Reminder> planned =
        LeaveNow::plan(events, QSet<QString>(made.cbegin(), made.cend()), LeaveNow::Settings(), commute, now);
    const QVector<LeaveNow::Reminder> due = LeaveNow::due(planned, now);
    if (summary.isEmpty()) {
        // An empty summary means that nothing may be due, and there is no text left to compare.
        // value(0) gives a default reminder for the empty list, where first() must not be called;
        // the message thus names the wrong reminder if there is one.
        QVERIFY2(due.isEmpty(), qPrintable(due.value(0).key));
        return;
    }
    // One reminder and no more, also in the rows with two events: the second must be neither due
    // nor wrongly made.
    QCOMPARE(due.size(), 1);
    const LeaveNow::Text text = LeaveNow::text(due.first(), commute, departures(fetched, home, now), now);
    QCOMPARE(text.summary, summary);
    QCOMPARE(text.body, body);
}

void TestReminders::nextMoment_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<int>("home");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("next");

    const Event analyse = course("2024-03-11 10:15", "2024-03-11 12:00");
    const Event lab = course("2024-03-11 13:15", "2024-03-11 15:00", QStringLiteral("Physique"), Event::Practical);
    // The events are given in the wrong order on purpose here: the next moment is the earliest of
    // the plan, not that of the first event listed.
    QTest::newRow("the morning's course") << QVector<Event>{lab, analyse} << Mouline << at("2024-03-11 07:00")
                                          << at("2024-03-11 09:56");
    // A moment that has passed is no longer "next", even while its reminder may still be given.
    // The result is the practical's, 13:15 less 19 minutes, 12:56; the course before it ended 75
    // minutes earlier, so the way from home counts again.
    QTest::newRow("due already: the next after it")
        << QVector<Event>{lab, analyse} << Mouline << at("2024-03-11 10:00") << at("2024-03-11 12:56");
    QTest::newRow("from Lausanne-Flon") << QVector<Event>{analyse} << STATION_COUNT - 1 << at("2024-03-11 07:00")
                                        << at("2024-03-11 09:42");
    // An invalid QDateTime stands for "nothing more to wait for".
    QTest::newRow("nothing left") << QVector<Event>{analyse} << Mouline << at("2024-03-11 10:15") << QDateTime();
    QTest::newRow("after midnight") << QVector<Event>{course("2024-03-12 00:15", "2024-03-12 01:00")} << Mouline
                                    << at("2024-03-11 20:00") << at("2024-03-11 23:56");
}

void TestReminders::nextMoment()
{
    QFETCH(QVector<Event>, events);
    QFETCH(int, home);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, next);

    const QVector<LeaveNow::Reminder> planned =
        LeaveNow::plan(events, {}, LeaveNow::Settings(), commuteFrom(home), now);
    QCOMPARE(LeaveNow::nextMoment(planned, now), next);
}

void TestReminders::commuteFromHome_data()
{
    QTest::addColumn<int>("home");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("stops");
    QTest::addColumn<int>("direction");

    // The campus lies at index 5. Stations below it travel towards Flon, those above it towards
    // Renens, and the number of stops is the distance between the indexes: 5 - 0 from Renens, 14 -
    // 5 from Lausanne-Flon.
    QTest::newRow("Renens") << 0 << "Renens" << 5 << int(TsolInternetLoader::TowardsFlon);
    QTest::newRow("Bassenges") << 4 << "Bassenges" << 1 << int(TsolInternetLoader::TowardsFlon);
    QTest::newRow("ZIDE") << CAMPUS_STATION << "ZIDE" << 0 << int(TsolInternetLoader::TowardsRenens);
    QTest::newRow("UNIL-Sorge") << 6 << "UNIL-Sorge" << 1 << int(TsolInternetLoader::TowardsRenens);
    QTest::newRow("Lausanne-Flon") << STATION_COUNT - 1 << "Lausanne-Flon" << 9 << int(TsolInternetLoader::TowardsRenens);
}

void TestReminders::commuteFromHome()
{
    QFETCH(int, home);
    QFETCH(QString, name);
    QFETCH(int, stops);
    QFETCH(int, direction);

    // The home station is stored by its name, not its index, and commute() has to find the index
    // again from it.
    QSettings().setValue(QStringLiteral("reminders/home_station"), name);
    const LeaveNow::Commute commute = MetroDepartures().commute();
    QCOMPARE(commute.homeStation, name);
    QCOMPARE(commute.stops, stops);
    QCOMPARE(commuteFrom(home).homeStation, name);
    QCOMPARE(commuteFrom(home).stops, stops);
    // At the campus itself there is no way to travel, so the direction in that row is a filler and
    // is not compared.
    if (stops > 0)
        QCOMPARE(directionTowardsCampus(home), direction);
}

void TestReminders::dishMoment_data()
{
    QTest::addColumn<QTime>("at");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QDateTime>("next");

    QTest::newRow("in the morning") << QTime(11, 0) << at("2024-03-11 08:00") << false << at("2024-03-11 11:00");
    // The time itself is already due, and the next moment is then a day later. Otherwise a timer
    // set for the next moment would be set for now, over and over.
    QTest::newRow("at the time") << QTime(11, 0) << at("2024-03-11 11:00") << true << at("2024-03-12 11:00");
    QTest::newRow("a start in the afternoon") << QTime(11, 0) << at("2024-03-11 15:30") << true
                                              << at("2024-03-12 11:00");
    QTest::newRow("just before midnight") << QTime(23, 59) << at("2024-03-11 23:58") << false
                                          << at("2024-03-11 23:59");
    // The date has changed, so yesterday's 11:00 no longer counts: nothing is due at 00:00 and the
    // next moment is later the same day.
    QTest::newRow("just after midnight") << QTime(11, 0) << at("2024-03-12 00:00") << false << at("2024-03-12 11:00");
}

void TestReminders::dishMoment()
{
    // This local hides the helper at() for the rest of the function, so dates have to come from
    // the data rows.
    QFETCH(QTime, at);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    QFETCH(QDateTime, next);

    QCOMPARE(DishNotice::isDue(at, now), due);
    QCOMPARE(DishNotice::nextMoment(at, now), next);
}

void TestReminders::settingsKeys()
{
    // init() has cleared the settings, so these are the values a first start uses. The notice
    // about dishes and the start at login are off until the user turns them on.
    const ReminderSettings defaults = ReminderSettings::read();
    QCOMPARE(defaults.leaveNow, true);
    QCOMPARE(defaults.minutesBefore, 10);
    QCOMPARE(defaults.minutesPerStop, 2);
    QCOMPARE(defaults.walkMinutes, 5);
    QCOMPARE(defaults.dishNotice, false);
    QCOMPARE(defaults.dishTime, QTime(11, 0));
    QCOMPARE(defaults.startAtLogin, false);

    // QSettings objects for the same store share their values within one process, so read() sees
    // these without a sync. Each value differs from its default, which shows that the key is
    // really read under this name.
    QSettings settings;
    settings.setValue("reminders/leave_now", false);
    settings.setValue("reminders/minutes_before", 15);
    settings.setValue("reminders/minutes_per_stop", 3);
    settings.setValue("reminders/walk_minutes", 7);
    settings.setValue("reminders/dish_notice", true);
    settings.setValue("reminders/dish_time", "12:30");
    settings.setValue("reminders/start_at_login", true);
    const ReminderSettings read = ReminderSettings::read();
    QCOMPARE(read.leaveNow, false);
    QCOMPARE(read.minutesBefore, 15);
    QCOMPARE(read.minutesPerStop, 3);
    QCOMPARE(read.walkMinutes, 7);
    QCOMPARE(read.dishNotice, true);
    QCOMPARE(read.dishTime, QTime(12, 30));
    QCOMPARE(read.startAtLogin, true);

    // Values written by hand that make no sense count as the defaults.
    settings.setValue("reminders/minutes_before", -5);
    // The first value above the permitted range. It is replaced by the default, 2, and not cut
    // down to the maximum.
    settings.setValue("reminders/minutes_per_stop", ReminderSettings::MaxMinutes + 1);
    settings.setValue("reminders/walk_minutes", "soon");
    settings.setValue("reminders/dish_time", "25:00");
    const ReminderSettings odd = ReminderSettings::read();
    QCOMPARE(odd.minutesBefore, 10);
    QCOMPARE(odd.minutesPerStop, 2);
    QCOMPARE(odd.walkMinutes, 5);
    QCOMPARE(odd.dishTime, QTime(11, 0));
}

void TestReminders::logSurvivesARestart()
{
    const QString path = dataDir.filePath("log.json");
    const QDateTime now = at("2024-03-11 09:56");
    {
        ReminderLog log(path);
        // Two days old when the next key is added, so it goes over the age limit. The quotes and
        // line breaks in both keys have to survive the way into JSON and back.
        QVERIFY(log.add(QStringLiteral("old|\nline"), now.addDays(-2), now.addDays(-2)));
        QVERIFY(log.add(QStringLiteral("today|\"Analyse\"\n"), at("2024-03-11 10:15"), now));
    }
    // What ended more than a day before is left out; a key keeps whatever it holds.
    QCOMPARE(ReminderLog(path).keys(), QSet<QString>{QStringLiteral("today|\"Analyse\"\n")});

    // A file that is not the log's, or a FIFO in its place, reads as an empty log.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    // The text has to be on disk before the log reads the file, and QFile may hold it in a buffer
    // until it is closed.
    file.close();
    QVERIFY(ReminderLog(path).keys().isEmpty());
    QVERIFY(QFile::remove(path));
    // mkfifo fails if the path exists, so the file is removed first. Opening a FIFO for reading
    // normally blocks until something writes to it; a log that did so would hang here, as nothing
    // does.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(ReminderLog(path).keys().isEmpty());
    // ... and the next reminder puts a file in its place.
    ReminderLog replaced(path);
    // The write has to replace what stands at the path. Writing into the FIFO would store nothing
    // that the next line could read back.
    QVERIFY(replaced.add(QStringLiteral("next"), at("2024-03-11 10:15"), now));
    QCOMPARE(ReminderLog(path).keys(), QSet<QString>{QStringLiteral("next")});
}

// Twelve events of a hostile timetable service, each named with 100,000 characters: each is
// reminded once, and a restart reads the log back and repeats none.
void TestReminders::hostileNamesAreRemindedOnce()
{
    const QString logFile = dataDir.filePath("hostile.json");
    const QDateTime now = at("2024-03-11 09:00");
    QVector<Event> events;
    for (int i = 0; i < 12; ++i) {
        // The starts run from 09:05 to 09:16. With 30 minutes' notice all twelve are due at 09:00,
        // and none has begun at 09:01, when the second rig looks, so only the log can keep that
        // one silent.
        const QDateTime start = now.addSecs(60 * (5 + i));
        // The names differ only in their letter, "A" to "L", so each needs a key of its own. Keys
        // that held the names in full would come to 1.2 million characters.
        events << makeEvent(QString(100000, QLatin1Char('A' + i)), start, start.addSecs(3600), Event::Course, {"CO 1"});
    }
    // From the campus station: no departures to fetch.
    const LeaveNow::Settings settings{30, 2, 5};
    {
        LeaveNowRig rig(events, logFile, now);
        rig.reminders.setSettings(true, settings);
        // A key enters the log once the service has taken its notification, so this waits for the
        // answers over the bus.
        QTRY_COMPARE(rig.log.keys().size(), 12);
    }
    // Staying within MaxFileSize matters for the next start, which has to find all twelve keys in
    // the file again.
    QVERIFY2(QFileInfo(logFile).size() <= ReminderLog::MaxFileSize, qPrintable(QString::number(QFileInfo(logFile).size())));
    QCOMPARE(ReminderLog(logFile).keys().size(), 12);
    LeaveNowRig restarted(events, logFile, now.addSecs(60));
    restarted.reminders.setSettings(true, settings);
    // Still the twelve of the first rig: the restarted one has added nothing.
    QCOMPARE(server->summariesUpTo(&restarted.door).size(), 12);
    QFile::remove(logFile);
}

void TestReminders::failedNotificationIsRemindedAgain_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("the service answers an error") << "error";
    QTest::newRow("the service does not answer") << "never";
    QTest::newRow("no service yet, as at a start at login") << "none";
}

// Two reminders due while the notification service fails: neither counts as made, neither is
// lost, and both come once the service takes them, with the minutes of that moment.
void TestReminders::failedNotificationIsRemindedAgain()
{
    QFETCH(QString, fault);
    const QString logFile = dataDir.filePath("failing.json");
    // Due at 10:05 and at 10:10, so at 10:10 both are. No station has been picked and none is
    // stored, and the expected text speaks only of the start, so no departures are needed.
    const QVector<Event> events{course("2024-03-11 10:15", "2024-03-11 12:00"),
                                course("2024-03-11 10:20", "2024-03-11 12:00", QStringLiteral("Physique"))};
    if (fault == QLatin1String("none"))
        QVERIFY(server->setRegistered(false));
    else
        server->setAnswer("Notify", fault == QLatin1String("error") ? NotificationServer::Answer::WithError
                                                                    : NotificationServer::Answer::Never);
    {
        LeaveNowRig rig(events, logFile, at("2024-03-11 10:10"));
        // A service that does not answer is given up after 300 ms, in time for the QTRY checks,
        // which wait 5 seconds by default.
        rig.door.setCallTimeout(300);
        // The retry waits while the service is broken; then it is made short, or the service
        // comes onto the bus, and the reminders go out at that moment.
        rig.reminders.setRetryInterval(600000);
        QSignalSpy failed(&rig.door, &DesktopNotifications::failed);
        rig.reminders.setSettings(true, LeaveNow::Settings());
        QTRY_COMPARE(failed.size(), 2);
        QVERIFY(rig.log.keys().isEmpty());
        // A restart now would remind them both.
        QVERIFY(ReminderLog(logFile).keys().isEmpty());

        // One minute on, so that the text shows when it was worded: 10:15 less 10:11 gives "in 4
        // min", where a text kept from the first attempt would say 5.
        rig.clock = at("2024-03-11 10:11");
        // When the service appears on the bus, that alone has to bring the reminders out, so the
        // retry interval stays at ten minutes. A service that was there all along gives no such
        // sign, and the retry timer has to do it.
        if (fault == QLatin1String("none")) {
            QVERIFY(server->setRegistered(true));
        } else {
            server->setAnswer("Notify", NotificationServer::Answer::Normally);
            rig.reminders.setRetryInterval(200);
        }
        QTRY_COMPARE(rig.log.keys().size(), 2);
        // Each summary once: the attempts that failed are not among them.
        QCOMPARE(server->summaries(), QStringList({"Analyse II at 10:15 in CO 1", "Physique at 10:20 in CO 1"}));
        QCOMPARE(server->calls().first().body, QStringLiteral("Starts in 4 min."));
        // Taken: the next looks repeat neither.
        rig.clock = at("2024-03-11 10:12");
        rig.reminders.replan();
        QCOMPARE(server->summariesUpTo(&rig.door).size(), 2);
    }
    QCOMPARE(ReminderLog(logFile).keys().size(), 2);
    QFile::remove(logFile);
}

// The favourite-dish notice that the service did not take comes again until it does.
void TestReminders::failedDishNoticeIsMadeAgain()
{
    const QDate today = QDate::currentDate();
    // A dish from the simulator's menus of the day and the index of the restaurant expected to be
    // named, negative if there is none. It is worked out at run time because the menus depend on
    // the date.
    const auto [dish, winner] = TestSupport::simulatorFavourite(today);
    QVERIFY(winner >= 0);
    RestoDownloader downloader;
    downloader.storeFavDishes({dish});
    ReminderLog log(dataDir.filePath("dishfail.json"));
    RestaurantDishes dishes(&downloader, nullptr);
    DesktopNotifications door;
    QSignalSpy failed(&door, &DesktopNotifications::failed);
    server->setAnswer("Notify", NotificationServer::Answer::WithError);
    // Declared after the dishes, the door and the log it points to, so that it is destroyed before
    // them.
    DishNotice notice(&dishes, &door, &log, nullptr);
    notice.setRetryInterval(200);
    notice.setClock([today] { return QDateTime(today, QTime(11, 0)); });
    // The stored default is off, and setSettings() below only hands values to this object. Storing
    // the switch too keeps the two in agreement.
    QSettings().setValue("reminders/dish_notice", true);
    notice.setSettings(true, QTime(11, 0));
    // At least one, not exactly one: with a retry every 200 ms more failures can arrive before the
    // check looks. The long limit leaves time to fetch the menus first.
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1, 30000);
    // The day is marked only after the service has taken the notice. Marked earlier, a failed
    // attempt would silence the notice for the whole day.
    QVERIFY(!log.contains(DishNotice::dayKey(today)));
    server->setAnswer("Notify", NotificationServer::Answer::Normally);
    QTRY_VERIFY(log.contains(DishNotice::dayKey(today)));
    QCOMPARE(server->summaries(), QStringList{QString::fromUtf8(RESTO_NAMES[winner]) + " serves your favourite dishes today"});
    QCOMPARE(notice.restaurant(), winner);
    QFile::remove(dataDir.filePath("dishfail.json"));
}

void TestReminders::logWriteFailureIsRetried_data()
{
    QTest::addColumn<bool>("fullDisk");  // else a folder stands where the log goes
    QTest::newRow("a folder in its place") << false;
    QTest::newRow("a full disk") << true;
}

// A log that cannot be written says so, keeps the reminder made for the run, and is written at a
// later look once it can be.
void TestReminders::logWriteFailureIsRetried()
{
    QFETCH(bool, fullDisk);
    const QString logFile = dataDir.filePath("unwritable.json");
    const QDateTime now = at("2024-03-11 10:05");
    const QVector<Event> events{course("2024-03-11 10:15", "2024-03-11 12:00")};
    // An optional, so that the limit on file sizes can be lifted in the middle of the test, and is
    // lifted as well when a check returns early.
    std::optional<TestSupport::FileSizeLimit> full;
    if (fullDisk) {
        full.emplace(1);
        QVERIFY(full->isActive());
    } else {
        QVERIFY(QDir().mkpath(logFile));
    }
    LeaveNowRig rig(events, logFile, now);
    {
        // Starts collecting before the reminders are switched on, since the line it waits for is
        // written during that first look. It depends on the logging rule set in initTestCase.
        const TestSupport::DebugLines debug;
        rig.reminders.setSettings(true, LeaveNow::Settings());
        QTRY_COMPARE(server->calls().size(), 1);
        QTRY_COMPARE(debug.lines().filter("could not be written").size(), 1);
    }
    if (fullDisk)
        full.reset();
    else
        QVERIFY(QDir(logFile).removeRecursively());
    // Once the obstacle is gone there is still nothing on disk, so the key found further down must
    // come from the later write.
    QCOMPARE(ReminderLog(logFile).keys(), QSet<QString>());

    // Made for the run all the same; the next look writes it.
    rig.clock = rig.clock.addSecs(60);
    rig.reminders.replan();
    QCOMPARE(ReminderLog(logFile).keys(), QSet<QString>{LeaveNow::key(events.first())});
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList{"Analyse II at 10:15 in CO 1"});
    QFile::remove(logFile);
}

void TestReminders::leaveNowAgainstSimulator_data()
{
    // The last departures in time are 05:21 for the course at 05:30 and 05:11 for the one at
    // 05:20. The train of 05:14 is therefore in time for the first and too late for the second,
    // seen from 05:11 and 05:01.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("body");

    // At 04:00 the first train from Mouline towards Renens leaves at 05:14, more than an hour
    // later: the page shows it as a clock time, which the reader takes as it is, so the test
    // fixes its own "now" at the reminder's moment, nine minutes before the course.
    QTest::newRow("in time") << "05:30" << "none"
                             << "Leave Mouline by 05:14: the metro at 05:14 (in 3 min) gets you there in time.";
    QTest::newRow("too late") << "05:20" << "none"
                              << "Leave Mouline by 05:14, with the earliest metro (in 13 min): none gets you there in time.";
    QTest::newRow("service down") << "05:30" << "http500"
                                  << "Leave Mouline by 05:21 at the latest: the departures are unknown.";
    QTest::newRow("connection refused") << "05:30" << "refuse"
                                        << "Leave Mouline by 05:21 at the latest: the departures are unknown.";
}

void TestReminders::leaveNowAgainstSimulator()
{
    QFETCH(QString, start);
    QFETCH(QString, fault);
    QFETCH(QString, body);

    QVERIFY(sim.setOption("transit", "time", "04:00"));
    CampusSim::Fault mode = CampusSim::Fault::None;
    QVERIFY(CampusSim::Server::faultFromName(fault, &mode));
    sim.setFault("transit", mode);
    // One pick makes Mouline the most picked station, and with no home station stored the
    // reminders start from there.
    FavoriteStations().increment(Mouline);

    const QDate today = QDate::currentDate();
    const QDateTime startAt(today, QTime::fromString(start, "HH:mm"));
    const Event analyse = makeEvent("Analyse II", startAt, startAt.addSecs(7200), Event::Course, {"CO 1"});
    // 19 minutes before the start, the very moment of the reminder from Mouline, so that it is due
    // at the first look.
    LeaveNowRig rig({analyse}, dataDir.filePath("log.json"), startAt.addSecs(-19 * 60));
    // Connected before the reminders are switched on, because that starts the fetch and the signal
    // must not be missed.
    QSignalSpy fetched(&rig.departures, &DepartureSource::fetched);
    rig.reminders.setSettings(true, LeaveNow::Settings());
    QVERIFY(fetched.wait(20000));
    // The end of the fetch is only half the way: the notification then crosses the bus, so its
    // arrival is waited for separately.
    QTRY_COMPARE(server->calls().size(), 1);
    sim.setFault("transit", CampusSim::Fault::None);

    const NotificationServer::Call& call = server->calls().first();
    QCOMPARE(call.summary, QStringLiteral("Analyse II at %1 in CO 1").arg(start));
    QCOMPARE(call.body, body);
    QCOMPARE(call.actions, QStringList({"default", "Open Velmora"}));
    QCOMPARE(call.replacesId, 0u);
    // One fetch, from Mouline, of the loader's two pages.
    if (fault == QLatin1String("none")) {
        // The two pages are the two directions of one station. Requests are compared only where
        // the service works, as the other rows are about the text alone.
        QCOMPARE(sim.requestLog(), QStringList({"GET " + TsolInternetLoader::departurePath(Mouline, 0),
                                                "GET " + TsolInternetLoader::departurePath(Mouline, 1)}));
    }
    // Three of the four rows use the same course at 05:30. Left in the log, its key would keep the
    // reminder of the next row from coming.
    QFile::remove(dataDir.filePath("log.json"));
}

void TestReminders::keptDeparturesStandIn_data()
{
    QTest::addColumn<int>("station");  // of the kept departures; -1: none kept
    QTest::addColumn<int>("age");      // minutes before "now" that they were fetched
    QTest::addColumn<QString>("body");

    const QString unknown = QStringLiteral("Leave Mouline by 05:21 at the latest: the departures are unknown.");
    QTest::newRow("kept for home, half an hour old")
        << Mouline << 30
        << "Leave Mouline by 05:13: the metro at 05:13 (in 2 min) gets you there in time, and so does the next one at "
           "05:18 (in 7 min). Departures as of 04:41.";
    // Exactly 120 minutes is still accepted and 121 is not, so the limit of two hours is
    // inclusive. "Now" is 05:11, which gives the 03:11 in the text.
    QTest::newRow("kept for home, two hours old") << Mouline << 120
        << "Leave Mouline by 05:13: the metro at 05:13 (in 2 min) gets you there in time, and so does the next one at "
           "05:18 (in 7 min). Departures as of 03:11.";
    QTest::newRow("kept for home, older than two hours") << Mouline << 121 << unknown;
    // An age of -1 puts the fetch at 05:12, one minute after "now", as when the clock was set
    // back. Such departures are refused like those that are too old.
    QTest::newRow("kept for home, fetched after now") << Mouline << -1 << unknown;
    QTest::newRow("kept for another station") << 9 << 30 << unknown;
    QTest::newRow("none kept") << -1 << 0 << unknown;
}

// The departure pages do not answer: the departures the metro card keeps stand in, when the card
// itself would still show them, and the notice says how old they are.
void TestReminders::keptDeparturesStandIn()
{
    QFETCH(int, station);
    QFETCH(int, age);
    QFETCH(QString, body);

    sim.setFault("transit", CampusSim::Fault::Refuse);
    FavoriteStations().increment(Mouline);
    const QDateTime startAt(QDate::currentDate(), QTime(5, 30));
    const QDateTime now = startAt.addSecs(-19 * 60);
    // The file's path is the same in all rows, so the rows that keep nothing need it removed
    // first.
    QFile::remove(DeparturesFile::path());
    if (station >= 0) {
        const QVector<QTime> times{QTime(5, 13), QTime(5, 18)};
        // Index 9 is the row for another station: the file is valid and recent, but its times hold
        // for a platform that is not home, so they must not be used.
        QVERIFY(DeparturesFile::write(DeparturesFile::path(), Departures{station, now.addSecs(-60 * age), times, times}));
    }
    LeaveNowRig rig({makeEvent("Analyse II", startAt, startAt.addSecs(7200), Event::Course, {"CO 1"})},
                    dataDir.filePath("kept.json"), now);
    QSignalSpy fetched(&rig.departures, &DepartureSource::fetched);
    rig.reminders.setSettings(true, LeaveNow::Settings());
    QVERIFY(fetched.wait(20000));
    QTRY_COMPARE(server->calls().size(), 1);
    sim.setFault("transit", CampusSim::Fault::None);
    QCOMPARE(server->calls().first().body, body);
    QFile::remove(DeparturesFile::path());
    QFile::remove(dataDir.filePath("kept.json"));
}

void TestReminders::cardAndReminderAgree_data()
{
    QTest::addColumn<QDateTime>("fetched");
    QTest::addColumn<QVector<QTime>>("departures");
    QTest::addColumn<QDateTime>("now");

    const QDate day(2024, 3, 11);
    QTest::newRow("09:56:40, trains at 09:58 and 10:03")
        << QDateTime(day, QTime(9, 56, 40)) << QVector<QTime>{QTime(9, 58), QTime(10, 3)} << QDateTime(day, QTime(9, 56, 40));
    // "Now" is a tenth of a second before 09:58, so the first train leaves in about 41 seconds.
    // Counted from the minute 09:57 it is still 1 minute, and the second, at 10:01, is 4. Rounding
    // the time that is left could give other numbers on one of the two sides.
    QTest::newRow("countdowns read with seconds") << QDateTime(day, QTime(9, 56, 40))
                                                  << QVector<QTime>{QTime(9, 58, 40), QTime(10, 1, 40)}
                                                  << QDateTime(day, QTime(9, 57, 59, 900));
    // The date of the fetch is the day before the trains. From 23:59 the trains of 00:00 and 00:05
    // are 1 and 6 minutes away, which a difference between times of day would turn negative.
    QTest::newRow("across midnight") << QDateTime(day, QTime(23, 58, 40))
                                     << QVector<QTime>{QTime(0, 0, 40), QTime(0, 5, 40)}
                                     << QDateTime(day, QTime(23, 59, 30));
    QTest::newRow("across noon") << QDateTime(day, QTime(11, 58, 10))
                                 << QVector<QTime>{QTime(11, 59, 50), QTime(12, 0, 20)}
                                 << QDateTime(day, QTime(11, 58, 55));
}

// At the same second, the metro card and a notification say the same minutes, and the clock time
// the notification names is that many minutes on.
void TestReminders::cardAndReminderAgree()
{
    QFETCH(QDateTime, fetched);
    QFETCH(QVector<QTime>, departures);
    QFETCH(QDateTime, now);

    FavoriteStations().increment(Mouline);
    const Departures kept{Mouline, fetched, departures, departures};
    // The card reads its departures from this file, while the text below gets the same object
    // directly, so both work from the same times.
    QVERIFY(DeparturesFile::write(DeparturesFile::path(), kept));
    TsolWidget card(nullptr, false);
    QCOMPARE(card.currentStation(), Mouline);
    card.showAt(now);
    // Towards Renens, the way to the campus from Mouline: the first label of each size.
    QStringList shown;
    // The card shows a large and a small time for each direction; the first label found under each
    // name is the one needed here.
    for (const QString& size : {QStringLiteral("bigtime"), QStringLiteral("smalltime")})
        shown << card.findChildren<QLabel*>(size).value(0)->text();

    const Event event = makeEvent("Analyse II", now.addSecs(3600), now.addSecs(7200), Event::Course, {"CO 1"});
    // Built by hand instead of planned, since only the wording is tested. Its last time is 30
    // minutes on, so both trains count as in time and the text names both.
    const LeaveNow::Reminder reminder{event, LeaveNow::key(event), now, now.addSecs(1800)};
    const LeaveNow::Text text =
        LeaveNow::text(reminder, commuteFrom(Mouline), MetroDepartures::boardOf(kept, now), now);
    static const QRegularExpression said(QStringLiteral("at (\\d\\d:\\d\\d) \\(in (\\d+) min\\)"));
    QStringList minutes;
    QRegularExpressionMatchIterator matches = said.globalMatch(text.body);
    // The clock time in the text has to be the start of the current minute plus the minutes it
    // names. At 09:56:40 that is 09:56 + 2 = 09:58; adding to the full time would hide an error of
    // up to a minute.
    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        minutes << match.captured(2) + QStringLiteral(" min");
        QCOMPARE(match.captured(1), thisMinute.addSecs(60 * match.captured(2).toInt()).toString("HH:mm"));
    }
    // The lists are compared whole, so a train that the text leaves out fails here too.
    QCOMPARE(minutes, shown);
    QFile::remove(DeparturesFile::path());
}

void TestReminders::leaveNowOnceOnly()
{
    QVERIFY(sim.setOption("transit", "time", "04:00"));
    FavoriteStations().increment(Mouline);
    const QString logFile = dataDir.filePath("once.json");
    const QDate today = QDate::currentDate();
    const QDateTime startAt(today, QTime(5, 30));
    const QVector<Event> events{makeEvent("Analyse II", startAt, startAt.addSecs(7200), Event::Course, {"CO 1"})};
    {
        LeaveNowRig rig(events, logFile, startAt.addSecs(-19 * 60));
        QSignalSpy fetched(&rig.departures, &DepartureSource::fetched);
        rig.reminders.setSettings(true, LeaveNow::Settings());
        QVERIFY(fetched.wait(20000));
        QTRY_COMPARE(server->calls().size(), 1);

        // The next minute's look, an import that brings the same timetable back, and a wake a
        // little later repeat nothing.
        rig.reminders.replan();
        // The new Schedule holds equal events, not the same objects, so a reminder already made
        // has to be recognised by what the event contains.
        rig.schedule.clear();
        rig.schedule.append(Schedule(events, nullptr));
        rig.clock = rig.clock.addSecs(5 * 60);
        rig.reminders.replan();
        // A reminder already made must not cost a fetch either, which the count of one fetch below
        // confirms.
        QVERIFY(!rig.reminders.isFetching());
        QCOMPARE(server->summariesUpTo(&rig.door), QStringList{"Analyse II at 05:30 in CO 1"});
        QCOMPARE(fetched.size(), 1);
    }
    // The new service starts with no calls, so anything it receives comes from the restarted rig.
    // The first rig is gone by then, with its connection to the old service.
    server.reset();
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
    // Nor does a restart.
    LeaveNowRig restarted(events, logFile, startAt.addSecs(-15 * 60));
    restarted.reminders.setSettings(true, LeaveNow::Settings());
    QVERIFY(!restarted.reminders.isFetching());
    QCOMPARE(server->summariesUpTo(&restarted.door), QStringList());
    // The two pages of the first rig's single fetch; the restart has asked for nothing.
    QCOMPARE(sim.requestLog().size(), 2);
    QFile::remove(logFile);
}

void TestReminders::leaveNowOff()
{
    FavoriteStations().increment(Mouline);
    const QDateTime startAt(QDate::currentDate(), QTime(5, 30));
    LeaveNowRig rig({makeEvent("Analyse II", startAt, startAt.addSecs(7200))}, dataDir.filePath("off.json"),
                    startAt.addSecs(-19 * 60));
    // The clock stands at the reminder's moment, so only the switch holds it back. Being off has
    // to stop the request for departures too, not just the notification.
    rig.reminders.setSettings(false, LeaveNow::Settings());
    rig.reminders.replan();
    QVERIFY(!rig.reminders.isFetching());
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());
    QCOMPARE(sim.requestLog(), QStringList());
}

void TestReminders::switchedOffDuringFetch_data()
{
    QTest::addColumn<bool>("applied");
    // As after the reminders dialog: the settings applied to the reminders.
    QTest::newRow("turned off") << true;
    // As while the dialog, having stored them, still shows its warning that the start at login
    // could not be set up: the settings are stored, not yet applied.
    QTest::newRow("stored off, not yet applied") << false;
}

void TestReminders::switchedOffDuringFetch()
{
    QFETCH(bool, applied);
    QVERIFY(sim.setOption("transit", "time", "04:00"));
    FavoriteStations().increment(Mouline);
    const QDateTime startAt(QDate::currentDate(), QTime(5, 30));
    LeaveNowRig rig({makeEvent("Analyse II", startAt, startAt.addSecs(7200), Event::Course, {"CO 1"})},
                    dataDir.filePath("switched.json"), startAt.addSecs(-19 * 60));
    QSignalSpy fetched(&rig.departures, &DepartureSource::fetched);
    rig.reminders.setSettings(true, LeaveNow::Settings());
    // The fetch starts within setSettings(), and its answer cannot arrive before the event loop
    // runs, so what follows happens while it is under way.
    QVERIFY(rig.reminders.isFetching());
    ReminderSettings off = ReminderSettings::read();
    off.leaveNow = false;
    off.write();
    // In the row that skips this, the reminders still hold the old setting when the departures
    // arrive. For silence to follow, the stored setting has to be consulted before the
    // notification goes out.
    if (applied)
        rig.reminders.setSettings(false, LeaveNow::Settings());
    QVERIFY(fetched.wait(20000));
    rig.reminders.replan();
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());
    QFile::remove(dataDir.filePath("switched.json"));
}

void TestReminders::removedDuringFetchIsNotAnnounced()
{
    QVERIFY(sim.setOption("transit", "time", "04:00"));
    FavoriteStations().increment(Mouline);
    const QDateTime startAt(QDate::currentDate(), QTime(5, 30));
    const Event analyse = makeEvent("Analyse II", startAt, startAt.addSecs(7200), Event::Course, {"CO 1"});
    // The new start is 06:30, due at 06:11, while the clock stays at 05:11. The old course is gone
    // and the new one is not due yet, so the departures that arrive have nothing to announce.
    const Event moved = makeEvent("Analyse II", startAt.addSecs(3600), startAt.addSecs(3 * 3600));
    LeaveNowRig rig({analyse}, dataDir.filePath("removed.json"), startAt.addSecs(-19 * 60));
    QSignalSpy fetched(&rig.departures, &DepartureSource::fetched);
    rig.reminders.setSettings(true, LeaveNow::Settings());
    // The course moves an hour later while its departures load.
    rig.schedule.clear();
    rig.schedule.append(Schedule({moved}, nullptr));
    QVERIFY(fetched.wait(20000));
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());
    QFile::remove(dataDir.filePath("removed.json"));
}

void TestReminders::dishNoticeNamesTheRestaurant()
{
    const QDate today = QDate::currentDate();
    const auto [dish, winner] = TestSupport::simulatorFavourite(today);
    // A negative index means that no restaurant is expected to win, and RESTO_NAMES must not be
    // read with it.
    QVERIFY(winner >= 0);

    RestoDownloader downloader;
    downloader.storeFavDishes({dish});
    ReminderLog log(dataDir.filePath("dish.json"));
    RestaurantDishes dishes(&downloader, nullptr);
    DesktopNotifications door;
    DishNotice notice(&dishes, &door, &log, nullptr);
    notice.setClock([today] { return QDateTime(today, QTime(11, 0)); });
    QSettings().setValue("reminders/dish_notice", true);
    notice.setSettings(true, QTime(11, 0));
    QTRY_COMPARE_WITH_TIMEOUT(server->calls().size(), 1, 30000);
    // Today's feeds were fetched first.
    QCOMPARE(sim.requestLog().size(), RESTO_COUNT);

    const NotificationServer::Call& call = server->calls().first();
    QCOMPARE(call.summary, QString::fromUtf8(RESTO_NAMES[winner]) + " serves your favourite dishes today");
    QCOMPARE(call.body, dish);
    QCOMPARE(call.actions, QStringList({"default", "Open Velmora"}));
    // Once the service has taken it.
    QTRY_COMPARE(notice.restaurant(), winner);

    // Once a day: neither the next look nor a restart repeats it.
    notice.replan();
    ReminderLog restartedLog(dataDir.filePath("dish.json"));
    // A new notice with a log read from the file, two hours later on the same day. At 13:00 it
    // would still be due, so the key of the day in that file is what stops it.
    DishNotice restarted(&dishes, &door, &restartedLog, nullptr);
    restarted.setClock([today] { return QDateTime(today, QTime(13, 0)); });
    restarted.setSettings(true, QTime(11, 0));
    QCOMPARE(server->summariesUpTo(&door).size(), 1);
    QCOMPARE(sim.requestLog().size(), RESTO_COUNT);
    QFile::remove(dataDir.filePath("dish.json"));
}

void TestReminders::dishNoticeOff()
{
    RestoDownloader downloader;
    downloader.storeFavDishes({"Frites"});
    ReminderLog log(dataDir.filePath("dishoff.json"));
    RestaurantDishes dishes(&downloader, nullptr);
    DesktopNotifications door;
    DishNotice notice(&dishes, &door, &log, nullptr);
    const QDate today = QDate::currentDate();
    notice.setClock([today] { return QDateTime(today, QTime(12, 0)); });
    const ReminderSettings settings = ReminderSettings::read();
    // Passes on what a first start reads, where the notice is off. A favourite is stored and noon
    // is past the notice time, so the switch alone keeps it from fetching and from speaking.
    notice.setSettings(settings.dishNotice, settings.dishTime);
    QCOMPARE(server->summariesUpTo(&door), QStringList());
    QCOMPARE(sim.requestLog(), QStringList());
}

void TestReminders::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("fetched");
    QTest::addColumn<QString>("asOf");  // when kept departures were fetched; empty for a fetch just made
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("dish");

    const QString fr = QStringLiteral("Analyse II à 10:15 en CO 1");
    const QString frDish = QStringLiteral("Le Corbusier sert vos plats favoris aujourd'hui");
    QTest::newRow("fr, two in time")
        << "fr" << "Mouline" << "09:58,10:03" << "" << fr
        << "Partez de Mouline d'ici 09:58 : le métro de 09:58 (dans 2 min) vous amène à temps, le suivant de 10:03 "
           "(dans 7 min) aussi." << frDish;
    QTest::newRow("fr, one in time, kept") << "fr" << "Mouline" << "10:03" << "09:41" << fr
        << "Partez de Mouline d'ici 10:03 : le métro de 10:03 (dans 7 min) vous amène à temps. Départs à 09:41."
        << frDish;
    QTest::newRow("fr, none in time")
        << "fr" << "Mouline" << "10:08" << "" << fr
        << "Partez de Mouline d'ici 10:08, avec le premier métro (dans 12 min) : aucun ne vous amène à temps." << frDish;
    QTest::newRow("fr, fetch failed") << "fr" << "Mouline" << "fail" << "" << fr
                                      << "Partez de Mouline à 10:06 au plus tard : les départs sont inconnus." << frDish;
    // From the campus the reminder would be due at 10:05, but the text is asked for at 09:56,
    // hence 19 minutes. The rows check the wording, not the moment.
    QTest::newRow("fr, on campus") << "fr" << "ZIDE" << "fail" << "" << fr << "Commence dans 19 min." << frDish;

    const QString de = QStringLiteral("Analyse II um 10:15 in CO 1");
    const QString deDish = QStringLiteral("Le Corbusier serviert heute Ihre Lieblingsgerichte");
    QTest::newRow("de, two in time")
        << "de" << "Mouline" << "09:58,10:03" << "" << de
        << "Ab Mouline bis 09:58 losfahren: Die Metro um 09:58 (in 2 Min.) bringt Sie rechtzeitig hin, die nächste "
           "um 10:03 (in 7 Min.) ebenfalls." << deDish;
    QTest::newRow("de, one in time, kept") << "de" << "Mouline" << "10:03" << "09:41" << de
        << "Ab Mouline bis 10:03 losfahren: Die Metro um 10:03 (in 7 Min.) bringt Sie rechtzeitig hin. Abfahrten, "
           "Stand 09:41." << deDish;
    QTest::newRow("de, none in time")
        << "de" << "Mouline" << "10:08" << "" << de
        << "Ab Mouline bis 10:08 losfahren, mit der frühesten Metro (in 12 Min.): Keine bringt Sie rechtzeitig hin."
        << deDish;
    QTest::newRow("de, fetch failed") << "de" << "Mouline" << "fail" << "" << de
                                      << "Spätestens um 10:06 ab Mouline losfahren: Die Abfahrten sind nicht bekannt."
                                      << deDish;
    QTest::newRow("de, on campus") << "de" << "ZIDE" << "fail" << "" << de << "Beginnt in 19 Min." << deDish;
    QTest::newRow("en, one in time, kept")
        << "en" << "Mouline" << "10:03" << "09:41" << "Analyse II at 10:15 in CO 1"
        << "Leave Mouline by 10:03: the metro at 10:03 (in 7 min) gets you there in time. Departures as of 09:41."
        << "Le Corbusier serves your favourite dishes today";
}

void TestReminders::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, home);
    QFETCH(QString, fetched);
    QFETCH(QString, asOf);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, dish);

    // The translation has to be in place before the texts are made, as they are translated when
    // they are built, and it goes with this object at the end of the row.
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    const QDateTime now = at("2024-03-11 09:56");
    const int station = TsolInternetLoader::stationIndex(home);
    const LeaveNow::Commute commute = commuteFrom(station);
    const QVector<LeaveNow::Reminder> planned =
        LeaveNow::plan({course("2024-03-11 10:15", "2024-03-11 12:00")}, {}, LeaveNow::Settings(), commute, now);
    // The plan is used directly, without due(), because the row at the campus lies nine minutes
    // before its moment.
    QCOMPARE(planned.size(), 1);
    std::optional<LeaveNow::Board> board = departures(fetched, station, now);
    // A failed fetch has no board to date. For the others this time is what adds the closing
    // sentence on how old the departures are; without it the text ends after the trains.
    if (board && !asOf.isEmpty())
        board->asOf = at(QStringLiteral("2024-03-11 ") + asOf);
    const LeaveNow::Text text = LeaveNow::text(planned.first(), commute, board, now);
    QCOMPARE(text.summary, summary);
    QCOMPARE(text.body, body);
    // tr() looks the text up by the exact source string in the context of DishNotice, and returns
    // the English text if it finds none. A change of wording there has to be made here and in the
    // translations too.
    QCOMPARE(DishNotice::tr("%1 serves your favourite dishes today").arg("Le Corbusier"), dish);
}

void TestReminders::dialogFitsPhone_data()
{
    TestSupport::addLanguageRows();
}

// Opened over a window of a phone's whole screen, the dialog is no larger than the screen and
// every text shows whole: the long check boxes wrap, the fields go under their labels.
void TestReminders::dialogFitsPhone()
{
    QFETCH(QString, language);
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    const std::unique_ptr<QWidget> phone = TestSupport::showPhoneWindow();
    // Without a phone screen the test fails and is not skipped, as it would otherwise check
    // nothing.
    QVERIFY2(phone, "no phone screen: see tests/data/screens.json");

    // Makes Lausanne-Flon the home station the dialog names, a longer text to fit than Mouline.
    FavoriteStations().increment(STATION_COUNT - 1);
    // Declared after the window that is its parent, so it is destroyed first. The other way round,
    // the window would delete a child that lives on the stack.
    RemindersDialog dialog(phone.get(), MetroDepartures::homeStations());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), TestSupport::phoneScreen());
    const QString problems = TestSupport::fitProblems(&dialog, QSize(360, 640));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestReminders::homeStation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");  // "reminders/home_station" before
    QTest::addColumn<int>("pick");        // the station picked in the picker; -1: closed
    QTest::addColumn<QString>("before");  // what the dialog says, first
    QTest::addColumn<QString>("after");   // and once picked
    QTest::addColumn<QString>("home");    // the home station of the reminders after OK

    // The metro card's most picked station is Mouline.
    QTest::newRow("the most picked, then another") << "en" << "" << 0 << "Home station: Mouline, your most picked"
                                                  << "Home station: Renens" << "Renens";
    QTest::newRow("another, then the most picked again") << "en" << "Renens" << Mouline << "Home station: Renens"
                                                        << "Home station: Mouline, your most picked" << "Mouline";
    QTest::newRow("the picker closed") << "en" << "Renens" << -1 << "Home station: Renens" << "Home station: Renens"
                                      << "Renens";
    // A stored name that matches no station counts as none, so the dialog falls back on the most
    // picked. OK then removes the useless name, as the last check of the test expects.
    QTest::newRow("a name of no station") << "en" << "Atlantis" << -1 << "Home station: Mouline, your most picked"
                                          << "Home station: Mouline, your most picked" << "Mouline";
    QTest::newRow("fr") << "fr" << "" << 0 << "Station de départ : Mouline, la plus choisie"
                        << "Station de départ : Renens" << "Renens";
    QTest::newRow("de") << "de" << "" << 0 << "Heimatstation: Mouline, Ihre meistgewählte"
                        << "Heimatstation: Renens" << "Renens";
}

// The reminders dialog names the station the reminders start from, and picks another with the
// metro card's picker.
void TestReminders::homeStation()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(int, pick);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, home);

    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    FavoriteStations().increment(Mouline);
    if (!stored.isEmpty())
        QSettings().setValue("reminders/home_station", stored);
    RemindersDialog dialog(nullptr, MetroDepartures::homeStations());
    auto* label = dialog.findChild<QLabel*>("homeStation");
    auto* button = dialog.findChild<QPushButton*>("pickHomeStation");
    QVERIFY(label && button);
    QCOMPARE(label->text(), before);
    // Plain text, so that a name is shown as it stands and not read as markup.
    QCOMPARE(label->textFormat(), Qt::PlainText);

    TestSupport::DialogAnswerer picker;
    // Set up before the click, since the picker opens and is answered while click() runs; the
    // label is read straight after it. The buttons carry the station's index as their id, and a
    // negative pick closes the picker without a choice.
    picker.dialog<StationDialog>([pick](StationDialog* stations) {
        if (pick < 0)
            stations->reject();
        else
            stations->findChild<QButtonGroup*>()->button(pick)->click();
    });
    button->click();
    QCOMPARE(picker.problems(), QString());
    QCOMPARE(label->text(), after);
    // Nothing is stored before OK.
    QCOMPARE(QSettings().value("reminders/home_station").toString(), stored);

    dialog.accept();
    QCOMPARE(MetroDepartures::homeStation(), TsolInternetLoader::stationIndex(home));
    QCOMPARE(MetroDepartures().commute().homeStation, home);
    // The most picked station is followed, not written down.
    QCOMPARE(QSettings().contains("reminders/home_station"), home != QLatin1String("Mouline"));
}

VELMORA_TEST_MAIN(TestReminders)

#include "tst_reminders.moc"
