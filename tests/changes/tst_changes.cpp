/*
 * Runs the detection and announcement of timetable changes against a notification service that the
 * tests host on their own session bus. Table-driven tests call the pure steps directly: find
 * compares two event lists, line words one change, compose joins several into a summary and a
 * body. The remaining tests go through the whole path: replacing the events of a Schedule makes
 * the notice compare old with new and hand its text to DesktopNotifications, and the server
 * records what arrives. Most dates are fixed around Now, which is passed in or set as the notice's
 * clock. Settings, server and stored timetable are renewed around each test, so none depends on
 * what another left behind.
 */
#include "notificationserver.h"
#include "testsupport.h"

#include "app/window.h"
#include "platform/desktopnotifications.h"
#include "platform/settings.h"
#include "reminders/remindersdialog.h"
#include "reminders/timetablenotice.h"
#include "schedule/schedule.h"
#include "schedule/timetablechange.h"
#include "views/schedulewidget.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Data columns keep their values in a QVariant, so addColumn and QFETCH need both types known to
// the meta-type system.
Q_DECLARE_METATYPE(QVector<Event>)
Q_DECLARE_METATYPE(TimetableChange)

namespace {

// A Monday morning of the summer semester: the coming 14 days end on 2024-03-25 at 09:00.
const QDateTime Now(QDate(2024, 3, 11), QTime(9, 0));

// "2024-03-12 10:15"
QDateTime at(const QString& text)
{
    // The result is in local time. Text that doesn't match the pattern exactly gives an invalid
    // QDateTime instead of an error, so a typo in a row shows up as a strange difference, not as a
    // parse failure.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The defaults make two lessons equal in name, type and room, so a row spells out just what
// differs. Rooms come before name and type, so a row that changes the name has to give the rooms
// too.
Event lesson(const QString& start, const QString& end, const QStringList& rooms = {QStringLiteral("CO 1")},
            const QString& name = QStringLiteral("Analyse II"), Event::Type type = Event::Course)
{
    return TestSupport::makeEvent(name, at(start), at(end), type, rooms);
}

// The event as read back from the timetable file: its times in the system's zone instead of
// local time.
Event reread(const Event& imported)
{
    // Start and end go to seconds and back through text. The instant stays the same while the
    // QDateTime is built differently, which shows whether a comparison goes by the instant or by
    // the representation.
    Event event = imported;
    event.start = Event::fromSeconds(QString::number(Event::toSeconds(imported.start)));
    event.end = Event::fromSeconds(QString::number(Event::toSeconds(imported.end)));
    return event;
}

// Gives the start and leaves out the end, so a lesson that merely ends later shows the same time
// on both sides of a move.
QString when(const Event& event)
{
    return event.start.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "room | Analyse II 2024-03-12 10:15 | CO 1 -> CO 2", and so on for each kind.
QStringList describe(const QVector<TimetableChange>& changes)
{
    // Turns changes into plain text so that a failed comparison can be read. The order of the list
    // is kept, which means the tests also check the order in which find returns its results.
    QStringList lines;
    for (const TimetableChange& change : changes) {
        // The expected rows show which side event() stands for: the old one for a room change, a
        // move or a cancellation, the new one for an addition.
        const QString name = change.event().name + QLatin1Char(' ') + when(change.event());
        switch (change.kind) {
        case TimetableChange::RoomChanged:
            // All three values go into a single arg call, which replaces the markers in one pass.
            // With chained calls a percent sign and digit inside a name could be taken for a
            // marker.
            lines << QStringLiteral("room | %1 | %2 -> %3")
                         .arg(name, change.before.locations.join(QLatin1Char(',')),
                              change.after.locations.join(QLatin1Char(',')));
            break;
        case TimetableChange::Moved:
            // The suffix tells a plain move from one that also changes rooms. The rooms themselves
            // are left out here; line() is tested for those.
            lines << QStringLiteral("moved | %1 | -> %2%3")
                         .arg(name, when(change.after), change.roomsChanged() ? QStringLiteral(" with rooms") : QString());
            break;
        case TimetableChange::Cancelled:
            lines << QStringLiteral("cancelled | ") + name;
            break;
        case TimetableChange::Added:
            lines << QStringLiteral("new | ") + name;
            break;
        }
    }
    return lines;
}

// A cancelled lesson has no new side and leaves the default empty event there. For an added one
// the caller passes an empty event as before.
TimetableChange change(TimetableChange::Kind kind, const Event& before, const Event& after = Event())
{
    TimetableChange made;
    made.kind = kind;
    made.before = before;
    made.after = after;
    return made;
}

// Seven changes of the coming days, in the order a notice names them.
QVector<TimetableChange> sevenChanges()
{
    QVector<TimetableChange> changes;
    // The days run from Tuesday 12 to Monday 18 March, each with CO 1 replaced by CO 2 at an
    // unchanged time. The day number has two digits throughout, so the text fits the pattern at()
    // expects. The first five, Tuesday to Saturday, are the ones a long notice spells out.
    for (int day = 12; day <= 18; ++day) {
        const QString date = QStringLiteral("2024-03-%1 ").arg(day);
        changes << change(TimetableChange::RoomChanged, lesson(date + "10:15", date + "12:00"),
                          lesson(date + "10:15", date + "12:00", {"CO 2"}));
    }
    return changes;
}

// A notice over a timetable of its own, its clock at Now.
struct NoticeRig
{
    // The events given here are the old timetable; a test then calls replaceAll with the new one.
    // The clock is set before that, so the 14 days are counted from Now and not from the real
    // date.
    explicit NoticeRig(const QVector<Event>& events)
        : schedule(events, nullptr)
        , notice(&schedule, &door, nullptr)
    {
        notice.setClock([] { return Now; });
    }

    // The order of these members matters: notice gets pointers to schedule and door, so both have
    // to be built before it and destroyed after it. Members are built in the order of declaration,
    // whatever the initialiser list says.
    Schedule schedule;
    DesktopNotifications door;
    TimetableNotice notice;
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once for each row.
class TestChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void find_data();
    void find();
    void line_data();
    void line();
    void compose_data();
    void compose();

    void severalChangesMakeOneNotification();
    void firstImportSaysNothing();
    void settingOffSaysNothing();
    void sameTimetableAgainSaysNothing();
    void failedNoticeIsSentWhenServiceComes();
    void pressOpensTheWeek();
    void dialogHoldsTheSetting();

private:
    // Lives as long as the test object, so a file written in it outlasts a single test unless
    // cleanup() removes it.
    QTemporaryDir dataDir;
    // Held by pointer so that it can be replaced for each test, and in the middle of one that
    // plays a restart.
    std::unique_ptr<NotificationServer> server;
};

void TestChanges::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The notifications go to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    QGuiApplication::setDesktopFileName(QStringLiteral("prod.corvalis.Velmora"));
    // A failure here stops the whole run, as Qt Test skips the test functions when initTestCase
    // fails. Without a session bus no notification could reach the server.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

// Runs before each test, and before each row of a table. Clearing the settings brings the notices
// back to their default, which some tests change, and a new server has no calls recorded from the
// test before.
void TestChanges::init()
{
    QSettings().clear();
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
}

void TestChanges::cleanup()
{
    server.reset();
    // Several tests write no timetable; remove then returns false, which is of no interest here.
    // Where one was written, it would otherwise be found by the next test that loads from this
    // path.
    QFile::remove(dataDir.filePath(QStringLiteral("schedule.xml")));
}

void TestChanges::find_data()
{
    // Each row has to give its values in this order: old events, new events, then the expected
    // lines of describe().
    QTest::addColumn<QVector<Event>>("before");
    QTest::addColumn<QVector<Event>>("after");
    QTest::addColumn<QStringList>("changes");

    // All three share name, type and room. Rows that combine them test how events are paired when
    // the time is the sole difference.
    const Event tuesday = lesson("2024-03-12 10:15", "2024-03-12 12:00");
    const Event thursday = lesson("2024-03-14 10:15", "2024-03-14 12:00");
    const Event early = lesson("2024-03-12 08:15", "2024-03-12 10:00");

    QTest::newRow("nothing changed") << QVector<Event>{tuesday, thursday} << QVector<Event>{tuesday, thursday}
                                     << QStringList();
    // The new side is also in reverse order, so neither the order of the lists nor the way a time
    // is stored may count as a change.
    QTest::newRow("the same read back from the file")
        << QVector<Event>{reread(tuesday), reread(thursday)} << QVector<Event>{thursday, tuesday} << QStringList();
    QTest::newRow("room changed") << QVector<Event>{tuesday, thursday}
                                  << QVector<Event>{lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2"}), thursday}
                                  << QStringList{"room | Analyse II 2024-03-12 10:15 | CO 1 -> CO 2"};
    // Rooms are compared as a set: the same two in another order are no change.
    QTest::newRow("rooms in another order")
        << QVector<Event>{lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 1", "CO 2"})}
        << QVector<Event>{lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2", "CO 1"})} << QStringList();
    QTest::newRow("moved within the day") << QVector<Event>{tuesday}
                                          << QVector<Event>{lesson("2024-03-12 14:15", "2024-03-12 16:00")}
                                          << QStringList{"moved | Analyse II 2024-03-12 10:15 | -> 2024-03-12 14:15"};
    // A new end alone counts as a move. Both times in the expected line read 10:15 because when()
    // shows the start.
    QTest::newRow("longer, same start") << QVector<Event>{tuesday}
                                        << QVector<Event>{lesson("2024-03-12 10:15", "2024-03-12 13:00")}
                                        << QStringList{"moved | Analyse II 2024-03-12 10:15 | -> 2024-03-12 10:15"};
    // Friday 15 March lies in the same week as Tuesday 12, so the two are paired although day,
    // time and room all differ. The result is one move and not a room change beside it.
    QTest::newRow("moved to another day of the week")
        << QVector<Event>{tuesday} << QVector<Event>{lesson("2024-03-15 14:15", "2024-03-15 16:00", {"CO 2"})}
        << QStringList{"moved | Analyse II 2024-03-12 10:15 | -> 2024-03-15 14:15 with rooms"};
    // Another week is another course day: the one gone, the other new.
    QTest::newRow("moved to the next week") << QVector<Event>{tuesday}
                                            << QVector<Event>{lesson("2024-03-19 10:15", "2024-03-19 12:00")}
                                            << QStringList{"cancelled | Analyse II 2024-03-12 10:15",
                                                           "new | Analyse II 2024-03-19 10:15"};
    QTest::newRow("cancelled") << QVector<Event>{tuesday, thursday} << QVector<Event>{thursday}
                               << QStringList{"cancelled | Analyse II 2024-03-12 10:15"};
    QTest::newRow("new") << QVector<Event>{thursday} << QVector<Event>{thursday, tuesday}
                         << QStringList{"new | Analyse II 2024-03-12 10:15"};
    // The type is part of what identifies an event: time, name and room agree, yet the course is
    // gone and the exercise is new.
    QTest::newRow("an exercise of the same name is another event")
        << QVector<Event>{tuesday}
        << QVector<Event>{lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 1"}, "Analyse II", Event::Exercice)}
        << QStringList{"cancelled | Analyse II 2024-03-12 10:15", "new | Analyse II 2024-03-12 10:15"};
    // The 08:15 lesson is on both sides and has to be paired with itself first. That leaves 10:15
    // and 13:15 as the move; pairing by position in the lists would report two moves instead.
    QTest::newRow("two of the same name on one day, the later moved")
        << QVector<Event>{tuesday, early} << QVector<Event>{early, lesson("2024-03-12 13:15", "2024-03-12 15:00")}
        << QStringList{"moved | Analyse II 2024-03-12 10:15 | -> 2024-03-12 13:15"};
    // With no unchanged lesson left, pairs are made in order of start: 08:15 with 09:15 and 10:15
    // with 11:15, although the new list names 11:15 first.
    QTest::newRow("two of the same name on one day, both moved")
        << QVector<Event>{early, tuesday}
        << QVector<Event>{lesson("2024-03-12 11:15", "2024-03-12 13:00"), lesson("2024-03-12 09:15", "2024-03-12 11:00")}
        << QStringList{"moved | Analyse II 2024-03-12 08:15 | -> 2024-03-12 09:15",
                       "moved | Analyse II 2024-03-12 10:15 | -> 2024-03-12 11:15"};
    // The early lesson has the same name and day but is unchanged, so the room change must be tied
    // to the one at 10:15.
    QTest::newRow("two of the same name on one day, the later changed room")
        << QVector<Event>{early, tuesday} << QVector<Event>{early, lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CE 4"})}
        << QStringList{"room | Analyse II 2024-03-12 10:15 | CO 1 -> CE 4"};
    // This lesson ended at 08:00, an hour before Now, so its new room is no longer worth a word.
    QTest::newRow("past event") << QVector<Event>{lesson("2024-03-11 07:15", "2024-03-11 08:00")}
                                << QVector<Event>{lesson("2024-03-11 07:15", "2024-03-11 08:00", {"CO 2"})}
                                << QStringList();
    // Started at 08:15 but ends at 10:00, after Now. The end decides whether a lesson is past, so
    // this one still counts.
    QTest::newRow("event under way") << QVector<Event>{lesson("2024-03-11 08:15", "2024-03-11 10:00")}
                                     << QVector<Event>{lesson("2024-03-11 08:15", "2024-03-11 10:00", {"CO 2"})}
                                     << QStringList{"room | Analyse II 2024-03-11 08:15 | CO 1 -> CO 2"};
    QTest::newRow("past event gone") << QVector<Event>{lesson("2024-03-11 07:15", "2024-03-11 08:00"), tuesday}
                                     << QVector<Event>{tuesday} << QStringList();
    // The limit is 25 March at 09:00. A start at 10:15 that day is already outside, so both the
    // room change and the new lesson of the 26th are left out.
    QTest::newRow("beyond 14 days") << QVector<Event>{lesson("2024-03-25 10:15", "2024-03-25 12:00")}
                                    << QVector<Event>{lesson("2024-03-25 10:15", "2024-03-25 12:00", {"CO 2"}),
                                                      lesson("2024-03-26 10:15", "2024-03-26 12:00")}
                                    << QStringList();
    // At the far limit the start decides: 08:15 is before 09:00, so the lesson counts although it
    // ends at 10:00, after the limit.
    QTest::newRow("last hour of the 14 days") << QVector<Event>{lesson("2024-03-25 08:15", "2024-03-25 10:00")}
                                              << QVector<Event>{} << QStringList{"cancelled | Analyse II 2024-03-25 08:15"};
    // One side within the 14 days is enough. The old start of 08:15 is inside and the new one of
    // 10:15 outside, and this is still told as a move, not as a cancellation.
    QTest::newRow("moved out of the 14 days")
        << QVector<Event>{lesson("2024-03-25 08:15", "2024-03-25 10:00")}
        << QVector<Event>{lesson("2024-03-25 10:15", "2024-03-25 12:00")}
        << QStringList{"moved | Analyse II 2024-03-25 08:15 | -> 2024-03-25 10:15"};
    // The store lost the removed event when the user removed it; the import leaves it out before
    // it replaces the store: it is on neither side.
    QTest::newRow("removed by the user") << QVector<Event>{thursday} << QVector<Event>{thursday} << QStringList();
    // find itself reports everything as new when the old side is empty; keeping quiet about a
    // first import is left to the notice, see firstImportSaysNothing(). The lines come in order of
    // start, though Thursday is listed first.
    QTest::newRow("first import") << QVector<Event>{} << QVector<Event>{thursday, tuesday}
                                  << QStringList{"new | Analyse II 2024-03-12 10:15",
                                                 "new | Analyse II 2024-03-14 10:15"};
}

void TestChanges::find()
{
    QFETCH(QVector<Event>, before);
    QFETCH(QVector<Event>, after);
    QFETCH(QStringList, changes);
    const QStringList found = describe(TimetableChange::find(before, after, Now));
    // QCOMPARE on lists names just the first difference, so the whole list is printed before it
    // fails.
    if (found != changes)
        qWarning().noquote() << "found:" << found;
    QCOMPARE(found, changes);
}

void TestChanges::line_data()
{
    QTest::addColumn<TimetableChange>("change");
    QTest::addColumn<QString>("line");

    const Event tuesday = lesson("2024-03-12 10:15", "2024-03-12 12:00");
    QTest::newRow("room changed") << change(TimetableChange::RoomChanged, tuesday,
                                            lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2"}))
                                  << "Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)";
    // With no old room there is nothing to put in brackets, so the "was" part is dropped. Several
    // new rooms are joined by commas.
    QTest::newRow("room given") << change(TimetableChange::RoomChanged, lesson("2024-03-12 10:15", "2024-03-12 12:00", {}),
                                          lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2", "CO 3"}))
                                << "Analyse II, Tuesday 10:15: now in CO 2, CO 3";
    QTest::newRow("room taken away") << change(TimetableChange::RoomChanged, tuesday,
                                               lesson("2024-03-12 10:15", "2024-03-12 12:00", {""}))
                                     << "Analyse II, Tuesday 10:15: no room given any more (was CO 1)";
    QTest::newRow("moved within the day") << change(TimetableChange::Moved, tuesday,
                                                    lesson("2024-03-12 14:15", "2024-03-12 16:00"))
                                          << "Analyse II, Tuesday 10:15: moved to 14:15";
    // The start is the same, so "moved to 10:15" would tell the reader nothing; the line gives the
    // new end instead.
    QTest::newRow("ends later") << change(TimetableChange::Moved, tuesday, lesson("2024-03-12 10:15", "2024-03-12 13:00"))
                                << "Analyse II, Tuesday 10:15: now ends at 13:00";
    // The new weekday is named because it differs from the old; the move within Tuesday above
    // gives the time alone. A changed room is added after the move in the same words as a room
    // change.
    QTest::newRow("moved to another day, other room")
        << change(TimetableChange::Moved, tuesday, lesson("2024-03-15 14:15", "2024-03-15 16:00", {"CO 2"}))
        << "Analyse II, Tuesday 10:15: moved to Friday 14:15, now in CO 2 (was CO 1)";
    QTest::newRow("cancelled") << change(TimetableChange::Cancelled, tuesday) << "Analyse II, Tuesday 10:15: cancelled";
    QTest::newRow("new") << change(TimetableChange::Added, Event(), lesson("2024-03-13 08:15", "2024-03-13 10:00", {"CE 4"}))
                         << "Analyse II, Wednesday 08:15: new, in CE 4";
    QTest::newRow("new, no room") << change(TimetableChange::Added, Event(), lesson("2024-03-13 08:15", "2024-03-13 10:00", {}))
                                  << "Analyse II, Wednesday 08:15: new";
    // A weekday alone would be taken for this week's.
    QTest::newRow("next week") << change(TimetableChange::Cancelled, lesson("2024-03-18 10:15", "2024-03-18 12:00"))
                               << "Analyse II, Monday 18 March 10:15: cancelled";
    // Today is a Monday, as is 18 March in the row above. The date is what tells them apart, so
    // today's lesson can do with the weekday.
    QTest::newRow("today") << change(TimetableChange::Cancelled, lesson("2024-03-11 10:15", "2024-03-11 12:00"))
                           << "Analyse II, Monday 10:15: cancelled";
    // The name has to come through untouched. Markup is neither removed nor escaped in a line, and
    // the %1 must not be filled with the day or time that is put in after it.
    QTest::newRow("name with markup and a number sign")
        << change(TimetableChange::Cancelled, lesson("2024-03-12 10:15", "2024-03-12 12:00", {}, "<b>%1 & co</b>"))
        << "<b>%1 & co</b>, Tuesday 10:15: cancelled";
}

void TestChanges::line()
{
    QFETCH(TimetableChange, change);
    QFETCH(QString, line);
    QCOMPARE(TimetableNotice::line(change, Now.date()), line);
}

void TestChanges::compose_data()
{
    // Language picks the translation and locale the names of the days; they are separate columns
    // because compose() sets them in separate ways. Count says how many of the seven changes go
    // in.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale french(QLocale::French, QLocale::Switzerland);
    const QLocale german(QLocale::German, QLocale::Germany);
    // A single change needs no heading: its line becomes the summary and the body stays empty.
    QTest::newRow("English, one") << "en" << english << 1 << "Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)"
                                  << QString();
    QTest::newRow("French, one") << "fr" << french << 1
                                 << "Analyse II, mardi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)" << QString();
    QTest::newRow("German, one") << "de" << german << 1 << "Analyse II, Dienstag 10:15: jetzt in CO 2 (vorher CO 1)"
                                 << QString();
    // Five is the most that are spelled out, so no closing line follows.
    QTest::newRow("English, five") << "en" << english << 5 << "5 changes in your timetable"
                                   << "Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)\n"
                                      "Analyse II, Wednesday 10:15: now in CO 2 (was CO 1)\n"
                                      "Analyse II, Thursday 10:15: now in CO 2 (was CO 1)\n"
                                      "Analyse II, Friday 10:15: now in CO 2 (was CO 1)\n"
                                      "Analyse II, Saturday 10:15: now in CO 2 (was CO 1)";
    // Two over the limit: five lines, then 7 - 5 = 2 in the closing line.
    QTest::newRow("English, seven") << "en" << english << 7 << "7 changes in your timetable"
                                    << "Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)\n"
                                       "Analyse II, Wednesday 10:15: now in CO 2 (was CO 1)\n"
                                       "Analyse II, Thursday 10:15: now in CO 2 (was CO 1)\n"
                                       "Analyse II, Friday 10:15: now in CO 2 (was CO 1)\n"
                                       "Analyse II, Saturday 10:15: now in CO 2 (was CO 1)\n"
                                       "and 2 more";
    QTest::newRow("French, seven") << "fr" << french << 7 << "7 changements dans votre emploi du temps"
                                   << "Analyse II, mardi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)\n"
                                      "Analyse II, mercredi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)\n"
                                      "Analyse II, jeudi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)\n"
                                      "Analyse II, vendredi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)\n"
                                      "Analyse II, samedi 10:15 : d\u00e9sormais en CO 2 (avant : CO 1)\n"
                                      "et 2 autres";
    // One over the limit, so the closing line has the count 1, which tests its singular form in
    // German.
    QTest::newRow("German, six") << "de" << german << 6 << "6 \u00c4nderungen in Ihrem Stundenplan"
                                 << "Analyse II, Dienstag 10:15: jetzt in CO 2 (vorher CO 1)\n"
                                    "Analyse II, Mittwoch 10:15: jetzt in CO 2 (vorher CO 1)\n"
                                    "Analyse II, Donnerstag 10:15: jetzt in CO 2 (vorher CO 1)\n"
                                    "Analyse II, Freitag 10:15: jetzt in CO 2 (vorher CO 1)\n"
                                    "Analyse II, Samstag 10:15: jetzt in CO 2 (vorher CO 1)\n"
                                    "und 1 weitere";
}

void TestChanges::compose()
{
    QFETCH(QString, language);
    QFETCH(QLocale, locale);
    QFETCH(int, count);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    // Has to stay in scope until the text is composed, as the translation belongs to this object.
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    QLocale::setDefault(locale);
    // The default locale holds for the whole process. The guard puts English back even when a
    // QCOMPARE below fails and returns early; otherwise later tests would get foreign names of
    // days.
    auto english = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); });
    const TimetableNotice::Text text = TimetableNotice::compose(sevenChanges().mid(0, count), Now);
    QCOMPARE(text.summary, summary);
    QCOMPARE(text.body, body);
}

void TestChanges::severalChangesMakeOneNotification()
{
    const Event tuesday = lesson("2024-03-12 10:15", "2024-03-12 12:00");
    const Event thursday = lesson("2024-03-14 10:15", "2024-03-14 12:00");
    const Event friday = lesson("2024-03-15 08:15", "2024-03-15 10:00", {"CE 4"}, "Physique");
    // Compared with this timetable, the new one has another room on Tuesday, a new lesson on
    // Wednesday and a later time on Thursday. Friday's lesson is the same and must not be counted,
    // hence 3.
    NoticeRig rig({tuesday, thursday, friday});
    rig.schedule.replaceAll({lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2"}), friday,
                             lesson("2024-03-14 14:15", "2024-03-14 16:00"),
                             lesson("2024-03-13 13:15", "2024-03-13 15:00", {"BC 01"}, "Programmation")});

    QCOMPARE(server->summariesUpTo(&rig.door), QStringList{"3 changes in your timetable"});
    // The body goes by time, not by the order of replaceAll, where Wednesday's lesson comes last.
    // Reading the first call relies on the comparison above, which ends the test unless exactly
    // one summary arrived.
    QCOMPARE(server->calls().first().body, QStringLiteral("Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)\n"
                                                          "Programmation, Wednesday 13:15: new, in BC 01\n"
                                                          "Analyse II, Thursday 10:15: moved to 14:15"));
}

void TestChanges::firstImportSaysNothing()
{
    // The store starts empty, so all that comes in would be new. Announcing a complete timetable
    // to someone who has just imported it would be noise.
    NoticeRig rig({});
    rig.schedule.replaceAll({lesson("2024-03-12 10:15", "2024-03-12 12:00")});
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());
}

void TestChanges::settingOffSaysNothing()
{
    Settings::setValue(Settings::TimetableChangeNotices, false);
    NoticeRig rig({lesson("2024-03-12 10:15", "2024-03-12 12:00")});
    // Though nothing is said, the store takes the new events. That is why the line further down
    // reads "was CO 2" and not "was CO 1": a silent import isn't caught up on later.
    rig.schedule.replaceAll({lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2"})});
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());

    // Read at each import: back on, the next change is said.
    Settings::setValue(Settings::TimetableChangeNotices, true);
    rig.schedule.replaceAll({lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 3"})});
    QTRY_COMPARE(server->summaries().last(), QStringLiteral("Analyse II, Tuesday 10:15: now in CO 3 (was CO 2)"));
}

void TestChanges::sameTimetableAgainSaysNothing()
{
    const QVector<Event> changed{lesson("2024-03-12 10:15", "2024-03-12 12:00", {"CO 2"}),
                                 lesson("2024-03-14 10:15", "2024-03-14 12:00")};
    {
        // The inner block stands for the first run of the program: its store and notice are gone
        // before the second rig reads the file.
        NoticeRig rig({lesson("2024-03-12 10:15", "2024-03-12 12:00"), lesson("2024-03-14 10:15", "2024-03-14 12:00")});
        rig.schedule.setFileName(dataDir.filePath(QStringLiteral("schedule.xml")));
        rig.schedule.replaceAll(changed);
        QVERIFY(rig.schedule.save());
        QCOMPARE(server->summariesUpTo(&rig.door),
                 QStringList{"Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)"});
    }

    // The next start reads what the import stored; the next import brings the same again.
    server.reset();
    // The old server was destroyed first because an assignment alone would build the new one while
    // the old still existed. The new one starts without the summary of the first import, so the
    // last comparison can expect an empty list.
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
    NoticeRig rig({});
    rig.schedule.setFileName(dataDir.filePath(QStringLiteral("schedule.xml")));
    // Loading fills the store without an import, so it is no change to announce. The replaceAll
    // below then compares events read from the file with freshly made ones, the case reread()
    // imitates for find.
    QVERIFY(rig.schedule.load());
    QCOMPARE(rig.schedule.size(), 2);
    rig.schedule.replaceAll(changed);
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList());
}

void TestChanges::failedNoticeIsSentWhenServiceComes()
{
    QVERIFY(server->setRegistered(false));
    NoticeRig rig({lesson("2024-03-12 10:15", "2024-03-12 12:00")});
    // The spy is connected before the import, so that the failure can't slip by unnoticed. It is
    // awaited before the service returns, which makes sure that the first attempt really failed.
    QSignalSpy failed(&rig.door, &DesktopNotifications::failed);
    rig.schedule.replaceAll({});
    QVERIFY(failed.wait(10000));

    QVERIFY(server->setRegistered(true));
    QTRY_COMPARE(server->summaries(), QStringList{"Analyse II, Tuesday 10:15: cancelled"});
    // Waiting for the summary shows that it was sent again; this second look shows that it was
    // sent once and not repeated.
    QCOMPARE(server->summariesUpTo(&rig.door), QStringList{"Analyse II, Tuesday 10:15: cancelled"});
}

void TestChanges::pressOpensTheWeek()
{
    QSettings().setValue("first_use", "false");
    // Next week's Tuesday: not in the week the view opens on by itself.
    const QDate today = QDate::currentDate();
    // Gives Tuesday of next week for any day: from a Monday 9 - 1 = 8 days on, from a Sunday 9 - 7
    // = 2. The window runs by the real date here, so the lesson has to lie between now and 14 days
    // ahead.
    const QDate day = today.addDays(9 - today.dayOfWeek());
    const QDateTime start(day, QTime(10, 15));
    const Event stored = TestSupport::makeEvent("Analyse II", start, start.addSecs(6300), Event::Course, {"CO 1"});
    // This store serves to write the file that the window reads at its start; the size check below
    // confirms that it was found.
    Schedule seed(QVector<Event>{stored}, nullptr);
    seed.setFileName(dataDir.filePath(QStringLiteral("schedule.xml")));
    QVERIFY(seed.save());

    Window window;
    window.show();
    QCOMPARE(window.timetable()->size(), 1);
    Event moved = stored;
    // Wednesday at 11:15, a day and an hour later. Staying in the same week keeps it one move, and
    // so one notification. The length remains 6300 seconds, or 1 hour 45 minutes.
    moved.start = start.addDays(1).addSecs(3600);
    moved.end = moved.start.addSecs(6300);
    window.timetable()->replaceAll({moved});
    QTRY_COMPARE(server->calls().size(), 1);
    // The rest of the line names days that depend on when the test runs, so only the beginning is
    // compared.
    QVERIFY2(server->calls().first().summary.startsWith(QStringLiteral("Analyse II, ")),
             qPrintable(server->calls().first().summary));
    // No week is open yet, so the one found after the press must come from the press.
    QVERIFY(!window.currentWeekView());

    server->invoke(server->calls().first().id);
    QTRY_VERIFY(window.currentWeekView());
    ScheduleWidget* week = window.currentWeekView();
    // Going back to the Monday: Wednesday is day 3, and 1 - 3 = -2 days.
    QCOMPARE(week->getWeekStart(), moved.start.date().addDays(1 - moved.start.date().dayOfWeek()));
    QCOMPARE(week->getWeekEvents().size(), 1);
}

void TestChanges::dialogHoldsTheSetting()
{
    {
        RemindersDialog dialog(nullptr);
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("timetableChanges"));
        QVERIFY(box);
        // The settings were cleared in init(), so this is the default: notices are on until the
        // user turns them off.
        QVERIFY(box->isChecked());
        box->setChecked(false);
        dialog.accept();
    }
    QCOMPARE(Settings::value(Settings::TimetableChangeNotices), false);
    // A second dialog, made after the first is gone, has to take its state from the stored setting
    // and not from a leftover widget.
    RemindersDialog dialog(nullptr);
    QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("timetableChanges"))->isChecked());
}

VELMORA_TEST_MAIN(TestChanges)

#include "tst_changes.moc"
