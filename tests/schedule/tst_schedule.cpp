/*
 * Checks a timetable store, its XML file and the list of what the user removed, by running them on
 * real files in temporary folders and comparing the return values, signals, bytes and events that
 * come out. Events are built from wall-clock times or epoch seconds, put in a store, and in the
 * file tests saved and often read back by a second object that knows nothing but the disk. The
 * helpers ahead of the class supply awkward surroundings: a FIFO, a device, a counted time
 * conversion. Resource limits, the default locale, translators and logging rules belong to the
 * whole process, so a test that changes one puts it back; signals it ignores stay ignored.
 */
#include "testsupport.h"

#include "schedule/removals.h"
#include "schedule/schedule.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The QTest columns and QFETCH carry their values in QVariant-like storage, which needs these
// types known to Qt's meta-type system.
Q_DECLARE_METATYPE(Event::Type)
Q_DECLARE_METATYPE(Event)

namespace {

using TestSupport::makeEvent;
using TestSupport::readAll;

// A local time with no offset attached, so the moment it names depends on the zone the process
// runs in. With the campus one hour ahead of UTC, at(2011, 3, 7, 8, 15) is 1299482100 seconds
// since the epoch.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Seconds since the epoch of a wall-clock time on the campus, `offset` hours ahead of UTC: +1 in
// winter, +2 in summer, which tells the two passes of the hour repeated in October apart.
qint64 campusClock(int y, int mo, int d, int h, int mi, int offset)
{
    // The offset is fixed by hand and not looked up, so both passes can be named: 02:30 on 25
    // October 2026 with offset 2 is 00:30 UTC, and with offset 1 it is 01:30 UTC, 3600 seconds
    // later.
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::OffsetFromUTC, offset * 3600).toSecsSinceEpoch();
}

// An event's time in the form it has read from the file (the system's zone), or just imported
// from the timetable service (local time).
QDateTime eventTime(qint64 seconds, bool readFromFile)
{
    // Both branches name the same moment and differ only in the kind of QDateTime, which is what
    // lets a test run the same row through both forms.
    return readFromFile ? Event::fromSeconds(QString::number(seconds))
                        : QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

// How many times Qt has asked the C library to convert a local time, which reads the system's
// zone rules again each time: see mktime() below.
int localConversions = 0;

void writeAll(const QString& path, const QByteArray& bytes)
{
    // The file is closed as f goes out of scope, so the bytes are on the disk by the time the
    // caller reads the path. Truncate makes a second call replace what the first one wrote.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Makes `link` a symbolic link to the zero device. As root it points at a node of its own in
// `folder`: a save that replaced the device's node instead of the link would otherwise replace
// the system's /dev/zero. A user cannot replace anything in /dev.
bool linkToZeroDevice(const QString& folder, const QString& link)
{
    QString device = QStringLiteral("/dev/zero");
    // Creating a device node takes root's rights, so the private node is made only then; major 1,
    // minor 5 is the zero device on Linux. The node must not exist yet, or mknod() fails and so
    // does the caller's check.
    if (::geteuid() == 0) {
        device = folder + QStringLiteral("/zero");
        if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            return false;
    }
    return QFile::link(device, link);
}

// Runs `work` on a thread of its own and tells whether it ended without waiting on the FIFO
// `fifo`. Opening a FIFO waits for its other end: each time the work is still busy after a
// bounded wait, the FIFO is opened and closed once from here, which lets the waiting end go on
// (and reads there end, writes fail), so that a wait fails the test instead of hanging it.
bool endsWithoutWaiting(const QString& fifo, const std::function<void()>& work)
{
    // Once the helper has closed its end, the waiting writer has no reader left. Its write would
    // raise SIGPIPE and end the whole test program; with the signal ignored it fails with an error
    // that the code under test can report.
    std::signal(SIGPIPE, SIG_IGN);
    // The async policy is needed: a deferred task would not start until asked for its result,
    // wait_for() would never answer ready, and the loop below would not end.
    std::future<void> done = std::async(std::launch::async, work);
    bool waited = false;
    while (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        waited = true;
        // Opened for reading and writing, the FIFO gets both ends at once, so a waiting reader or
        // writer wakes up. On Linux this open does not wait itself. Where no FIFO stands at the
        // path it returns -1 and the loop simply waits again.
        const int end = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        if (end >= 0)
            ::close(end);
    }
    // The loop is left only when the work is done, so whatever the work captured by reference is
    // still alive while it runs, and the caller can read its results here without a lock.
    return !waited;
}

} // namespace

// The test program's own mktime comes before the C library's for Qt as well; it counts each call
// and hands it on.
extern "C" time_t mktime(struct tm* time)
{
    // Counts process-wide, whoever calls. A test that wants a figure of its own sets the counter
    // to zero just before the calls it measures.
    ++localConversions;
    using Mktime = time_t (*)(struct tm*);
    // RTLD_NEXT looks for the symbol in the objects after this program, which gives the C
    // library's function. Calling mktime by name here would call this function again without end.
    // The static keeps the address, so the lookup is done on the first call only.
    static const auto next = reinterpret_cast<Mktime>(dlsym(RTLD_NEXT, "mktime"));
    return next(time);
}

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills a
// table first, and the slot of the same name then runs once for each row. All slots run on one
// object and so share dataDir, which is why the tests give their files different names or rewrite
// them at the start of a row.
class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows this name and runs it once, before the first test.
    void initTestCase();
    void replaceAllTellsWhatWasBefore();

    void setType_data();
    void setType();
    void typeNames();
    void textHelpers();
    void seconds_data();
    void seconds();

    void queries_data();
    void queries();
    void queriesAcrossClockChanges_data();
    void queriesAcrossClockChanges();
    void queriesConvertNowOnce_data();
    void queriesConvertNowOnce();
    void queriesOnEmptyStore();

    void changesEmitOnce();
    void removeEventByAddress();
    void removeCourseKeepsOtherTypes();

    void exampleFileRoundTrip();
    void emptyTimetableFile();
    void textsAndOrdersSurvive();
    void controlCharactersDoNotBreakTheFile();
    void loadResults_data();
    void loadResults();
    void missingFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void damagedFileKeptBeforeSave_data();
    void damagedFileKeptBeforeSave();
    void damagedFileNotOverwrittenWithoutCopy();
    void nonFileAtTheName_data();
    void nonFileAtTheName();
    void hugeFile();

    void removalsLeaveOutWhatTheUserRemoved_data();
    void removalsLeaveOutWhatTheUserRemoved();
    void damagedRemovalsAreKeptAside_data();
    void damagedRemovalsAreKeptAside();
    void removalsStayBounded();

private:
    QString path(const QString& name) const { return dataDir.filePath(name); }
    // Lives as long as the test object and is deleted with its contents when that goes, so what
    // the tests leave in it needs no cleaning up.
    QTemporaryDir dataDir;
};

void TestSchedule::initTestCase()
{
    // Has to come before any test: the expectations below rest on one time zone and one language,
    // such as 1299482100 reading as 08:15 or 7 March 2011 as "Monday 7 March".
    TestSupport::pinEnvironment(&dataDir);
}

// An import's replacement: the store holds the new events when it says so, and tells what it
// held before, for whoever compares the two.
void TestSchedule::replaceAllTellsWhatWasBefore()
{
    const Event old = makeEvent("Analyse II", at(2011, 3, 7, 8, 15), at(2011, 3, 7, 10, 0));
    const Event imported = makeEvent("Physique", at(2011, 3, 8, 8, 15), at(2011, 3, 8, 10, 0));
    Schedule schedule({old}, nullptr);
    QSignalSpy modified(&schedule, &Schedule::modified);
    const auto names = [](const QVector<Event>& events) {
        QStringList list;
        for (const Event& event : events)
            list << event.name;
        return list;
    };
    QList<QStringList> seen;
    // The slot runs inside the emission, so it sees the store exactly as a listener would: the
    // argument must carry the old events while getEvents() already gives the new ones. A store
    // that announced first and replaced later would show "Analyse II" twice.
    connect(&schedule, &Schedule::replaced, this, [&](const QVector<Event>& before) {
        seen << names(before) << names(*schedule.getEvents());
    });
    schedule.replaceAll({imported});
    QCOMPARE(modified.count(), 2);
    // The names are collected as a pair, before and after, in a single list; a second emission of
    // replaced would add another pair and fail the comparison.
    QCOMPARE(seen, QList<QStringList>({{"Analyse II"}, {"Physique"}}));
}

// Only the four exact lower-case names count. Anything else becomes Other, including another
// capitalisation, the translated text and the English spelling "exercise", since the file's word
// is "exercice".
void TestSchedule::setType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Event::Type>("type");
    QTest::newRow("course") << "course" << Event::Course;
    QTest::newRow("exercice") << "exercice" << Event::Exercice;
    QTest::newRow("practical") << "practical" << Event::Practical;
    QTest::newRow("other") << "other" << Event::Other;
    QTest::newRow("capitalised") << "Course" << Event::Other;
    QTest::newRow("french display text") << "cours" << Event::Other;
    QTest::newRow("empty") << "" << Event::Other;
    QTest::newRow("english spelling") << "exercise" << Event::Other;
}

void TestSchedule::setType()
{
    QFETCH(QString, name);
    QFETCH(Event::Type, type);
    Event e;
    // Starts from a type other than the default, so the rows that expect Other show that setType()
    // sets it for an unknown name and does not merely leave the old value.
    e.type = Event::Course;
    e.setType(name);
    QCOMPARE(e.type, type);
}

void TestSchedule::typeNames()
{
    // An event nobody gave a type is Other, the same value an unknown name leads to.
    QCOMPARE(Event().type, Event::Other);
    QCOMPARE(Event::typeName(Event::Practical, false), QStringLiteral("practical"));
    QCOMPARE(Event::typeName(Event::Practical, true), QStringLiteral("practical"));
    // Numbers outside the enumeration, on either side, must give the name of Other and not an
    // index beyond a table.
    QCOMPARE(Event::typeName(Event::Type(42), false), QStringLiteral("other"));
    QCOMPARE(Event::typeName(Event::Type(-1), true), QStringLiteral("other"));

    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&french);
    const QStringList expected = {"cours", "exercices", "travaux pratiques", "autre"};
    // The type's number is the index into both lists, so this loop also holds the enumeration to
    // its order: Course is 0 and Other is 3. A type added to the enumeration needs an entry in
    // both lists here.
    for (int t = Event::Course; t <= Event::Other; ++t) {
        QCOMPARE(Event::typeName(Event::Type(t), true), expected.at(t));
        // With the French translator installed, the untranslated name must stay as it is. It is
        // the word setType() understands, so a name that followed the language could not be read
        // back under another one.
        QCOMPARE(Event::typeName(Event::Type(t), false),
                 QStringList({"course", "exercice", "practical", "other"}).at(t));
    }
    Event e = makeEvent("Analyse II", at(2011, 3, 7, 8, 15), at(2011, 3, 7, 10, 0));
    QCOMPARE(e.titleString(), QStringLiteral("Analyse II (cours)"));
    // The same event gives its English title again at once, so the title is made on each call and
    // not stored. Taking the translator out also keeps French from reaching the tests that follow.
    QCoreApplication::removeTranslator(&french);
    QCOMPARE(e.titleString(), QStringLiteral("Analyse II (course)"));
}

void TestSchedule::textHelpers()
{
    Event e = makeEvent("Analyse II", at(2011, 3, 7, 8, 15), at(2011, 3, 7, 10, 0));
    QCOMPARE(e.timeString(), QStringLiteral("08:15 - 10:00"));
    QCOMPARE(e.dateString(), QStringLiteral("Monday 7 March"));
    // No locations give an empty text, with no separator; the separator stands only between
    // entries, as the next two steps show with one and two of them.
    QCOMPARE(e.locationsString(", "), QString());
    e.locations = QStringList{"CO 1"};
    QCOMPARE(e.locationsString(", "), QStringLiteral("CO 1"));
    e.locations << "CO 2";
    QCOMPARE(e.locationsString(", "), QStringLiteral("CO 1, CO 2"));
    e.notes = QStringList{"a", "", "b"};
    // The empty note in the middle keeps its place, hence two separators in a row. Dropping empty
    // entries would give "a<br>b" and lose a blank line the user wrote.
    QCOMPARE(e.notesString("<br>"), QStringLiteral("a<br><br>b"));

    // Ends on the following day: the clock times are shown alone, 23:00 to 01:00, so it is the
    // date text that must name both days.
    Event night = makeEvent("Night", at(2011, 3, 7, 23, 0), at(2011, 3, 8, 1, 0));
    QCOMPARE(night.timeString(), QStringLiteral("23:00 - 01:00"));
    QCOMPARE(night.dateString(), QStringLiteral("from Monday 7 March to Tuesday 8 March"));

    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&french);
    // Both switches are needed for the text expected: the translator for the words around the
    // dates, the default locale for the French names of days and months.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The text is stored and compared only after the language is put back. QCOMPARE leaves the
    // function when it fails, which would otherwise leave French as the default locale for later
    // tests.
    const QString frenchDates = night.dateString();
    QCoreApplication::removeTranslator(&french);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(frenchDates, QStringLiteral("de lundi 7 mars à mardi 8 mars"));
}

// Accepted are plain decimal digits with a value up to 4294967295, the largest unsigned 32-bit
// number. Whatever else stands in the text gives 0, the epoch, and never an invalid time.
void TestSchedule::seconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << "1299482100" << qint64(1299482100);
    QTest::newRow("zero") << "0" << qint64(0);
    // Twenty-two digits, yet a small value: the limit is on the number and not on the length of
    // the text.
    QTest::newRow("leading zeros") << "0000000000001299482100" << qint64(1299482100);
    QTest::newRow("largest") << "4294967295" << qint64(4294967295LL);
    QTest::newRow("letters") << "12ab" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("plus sign") << "+5" << qint64(0);
    QTest::newRow("blank around") << " 5 " << qint64(0);
    // One more than the largest accepted value. It becomes 0 because it is refused; the row below
    // adds a number that does not fit 64 bits either.
    QTest::newRow("beyond 32 bits") << "4294967296" << qint64(0);
    QTest::newRow("huge") << "999999999999999999999999999" << qint64(0);
    QTest::newRow("fraction") << "12.5" << qint64(0);
}

void TestSchedule::seconds()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    Event e;
    e.setStart(text);
    e.setEnd(text);
    QCOMPARE(e.start.toSecsSinceEpoch(), expected);
    QCOMPARE(e.end.toSecsSinceEpoch(), expected);
    // The event may hold its time in another form than Qt::LocalTime, so date and clock time are
    // compared apart from the moment: what is shown to the user must be the local reading.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(expected, Qt::LocalTime);
    QCOMPARE(e.start.date(), local.date());
    QCOMPARE(e.start.time(), local.time());
}

// An event is current strictly between its start and its end, and next when it starts strictly
// after now. At 10:00 sharp A is over, while C is neither current nor next, so B is current and
// there is no next. Where two events overlap, as A and B at 09:45, the one stored first is given.
void TestSchedule::queries_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    // A 09:00-10:00, B 09:30-11:00, C 10:00-12:00, stored in that order.
    QTest::newRow("before all") << at(2011, 3, 7, 8, 0) << "" << "A";
    QTest::newRow("A starts now") << at(2011, 3, 7, 9, 0) << "" << "B";
    QTest::newRow("inside A") << at(2011, 3, 7, 9, 15) << "A" << "B";
    QTest::newRow("A and B overlap") << at(2011, 3, 7, 9, 45) << "A" << "C";
    QTest::newRow("A ends, C starts") << at(2011, 3, 7, 10, 0) << "B" << "";
    // One millisecond before the boundary A still runs and C is still to come, so the comparison
    // must not round to seconds or minutes.
    QTest::newRow("just before C") << at(2011, 3, 7, 9, 59, 59, 999) << "A" << "C";
    QTest::newRow("inside B and C") << at(2011, 3, 7, 10, 30) << "B" << "";
    QTest::newRow("C ends now") << at(2011, 3, 7, 12, 0) << "" << "";
}

void TestSchedule::queries()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, current);
    QFETCH(QString, next);
    Schedule s(QVector<Event>{makeEvent("A", at(2011, 3, 7, 9, 0), at(2011, 3, 7, 10, 0)),
                              makeEvent("B", at(2011, 3, 7, 9, 30), at(2011, 3, 7, 11, 0)),
                              makeEvent("C", at(2011, 3, 7, 10, 0), at(2011, 3, 7, 12, 0))},
               nullptr);
    Event out;
    // A name no event has shows that a look that finds nothing leaves the caller's event alone,
    // besides returning false.
    out.name = "untouched";
    QCOMPARE(s.getCurrentEvent(out, now), !current.isEmpty());
    QCOMPARE(out.name, current.isEmpty() ? QStringLiteral("untouched") : current);
    out.name = "untouched";
    QCOMPARE(s.getNextEvent(out, now), !next.isEmpty());
    QCOMPARE(out.name, next.isEmpty() ? QStringLiteral("untouched") : next);
}

// Wall-clock readings mislead on the two nights the clocks change, so these rows ask for answers
// by the moment. Midnight is added because the date changes there.
void TestSchedule::queriesAcrossClockChanges_data()
{
    QTest::addColumn<bool>("readFromFile");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("next");

    struct Row
    {
        const char* name;
        // Kept as epoch seconds, which have no gap and no repeated hour. The first October row
        // shows why: the course at 02:15 to 02:45 in the second pass is 01:15 to 01:45 UTC, and
        // now, 02:30 in the first pass, is 00:30 UTC. The clock reads as if the course were
        // running, yet it starts 45 minutes later, so it is next and not current.
        qint64 start, end, now;
        bool current, next;
    };
    // The clocks go forward from 02:00 to 03:00 on 29 March 2026 and back from 03:00 to 02:00 on
    // 25 October 2026.
    const Row rows[] = {
        {"an hour over the change in March, in its middle", campusClock(2026, 3, 29, 1, 30, 1),
         campusClock(2026, 3, 29, 3, 30, 2), campusClock(2026, 3, 29, 3, 0, 2), true, false},
        {"before a course that starts as the clocks go forward", campusClock(2026, 3, 29, 3, 0, 2),
         campusClock(2026, 3, 29, 4, 0, 2), campusClock(2026, 3, 29, 1, 59, 1), false, true},
        {"the end of an hour over the change in March", campusClock(2026, 3, 29, 1, 30, 1),
         campusClock(2026, 3, 29, 3, 30, 2), campusClock(2026, 3, 29, 3, 30, 2), false, false},
        {"in October, a course in the repeated hour's second pass, at its first",
         campusClock(2026, 10, 25, 2, 15, 1), campusClock(2026, 10, 25, 2, 45, 1),
         campusClock(2026, 10, 25, 2, 30, 2), false, true},
        {"in October, a course in the repeated hour's first pass, at its second",
         campusClock(2026, 10, 25, 2, 0, 2), campusClock(2026, 10, 25, 2, 50, 2),
         campusClock(2026, 10, 25, 2, 30, 1), false, false},
        {"two hours over the change in October, in the second pass", campusClock(2026, 10, 25, 1, 30, 2),
         campusClock(2026, 10, 25, 2, 30, 1), campusClock(2026, 10, 25, 2, 15, 1), true, false},
        {"over midnight, at midnight", campusClock(2026, 11, 9, 23, 0, 1), campusClock(2026, 11, 10, 1, 0, 1),
         campusClock(2026, 11, 10, 0, 0, 1), true, false},
        {"a minute before midnight, starting at midnight", campusClock(2026, 11, 10, 0, 0, 1),
         campusClock(2026, 11, 10, 2, 0, 1), campusClock(2026, 11, 9, 23, 59, 1), false, true},
        {"ending at midnight, at midnight", campusClock(2026, 11, 9, 22, 0, 1), campusClock(2026, 11, 10, 0, 0, 1),
         campusClock(2026, 11, 10, 0, 0, 1), false, false},
    };
    // The whole table is run for both forms an event's time can have, because the two are compared
    // with a local moment in different ways. The form goes into the row's name, which keeps the
    // names distinct.
    for (const bool readFromFile : {true, false}) {
        for (const Row& row : rows) {
            QTest::addRow("%s, %s", row.name, readFromFile ? "read from the file" : "just imported")
                << readFromFile << row.start << row.end << row.now << row.current << row.next;
        }
    }
}

void TestSchedule::queriesAcrossClockChanges()
{
    QFETCH(bool, readFromFile);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, now);
    QFETCH(bool, current);
    QFETCH(bool, next);
    Schedule s(QVector<Event>{makeEvent("A", eventTime(start, readFromFile), eventTime(end, readFromFile))}, nullptr);
    // Local time, as the current time comes.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(now, Qt::LocalTime);
    // Both questions are put for the same moment with a single event stored, so a row can expect
    // one of them to hold, or neither, when the event is over.
    Event out;
    QCOMPARE(s.getCurrentEvent(out, moment), current);
    QCOMPARE(s.getNextEvent(out, moment), next);
}

void TestSchedule::queriesConvertNowOnce_data()
{
    QTest::addColumn<bool>("readFromFile");
    QTest::newRow("read from the file") << true;
    QTest::newRow("just imported") << false;
}

void TestSchedule::queriesConvertNowOnce()
{
    QFETCH(bool, readFromFile);
    // A thousand hours that are all over, each look goes through every event; all of them in
    // winter time as the moment is, so that local times compare as they are, with no conversion.
    QVector<Event> events;
    // The first hour begins on 3 November 2025 at 08:15, the last, 999 hours later, on 14 December
    // at 23:15. Each lasts 2700 seconds, so the last ends at midnight, well before the moment
    // asked about and without a clock change in between.
    const qint64 first = campusClock(2025, 11, 3, 8, 15, 1);
    for (int i = 0; i < 1000; ++i) {
        const qint64 start = first + i * 3600;
        events << makeEvent("A", eventTime(start, readFromFile), eventTime(start + 2700, readFromFile));
    }
    Schedule s(events, nullptr);
    const QDateTime now = at(2026, 1, 20, 12, 0);

    // The count sees such a conversion at all.
    localConversions = 0;
    // Guards the measurement itself: if Qt did not come through the counted mktime(), the limit
    // further down would hold with a count of zero and prove nothing.
    QVERIFY(now.toMSecsSinceEpoch() > 0);
    QVERIFY(localConversions > 0);

    // Starts again from zero so the conversion made on purpose above is not counted against the
    // two looks.
    localConversions = 0;
    Event out;
    QVERIFY(!s.getCurrentEvent(out, now));
    QVERIFY(!s.getNextEvent(out, now));
    // At most one for each look, whatever the timetable's size.
    QCOMPARE_LE(localConversions, 2);
}

void TestSchedule::queriesOnEmptyStore()
{
    // The looks are made here without a moment, so the method takes its own; with no events the
    // answer is no, whatever the time is.
    Schedule s(QVector<Event>(), nullptr);
    Event out;
    out.name = "untouched";
    QVERIFY(!s.getCurrentEvent(out));
    QVERIFY(!s.getNextEvent(out));
    QCOMPARE(out.name, QStringLiteral("untouched"));
}

// A count that runs through the whole test: each change to the store adds exactly one signal,
// however many events it touches, even none. Saving changes nothing in the store and adds none.
void TestSchedule::changesEmitOnce()
{
    Schedule s(QVector<Event>{makeEvent("A", at(2011, 3, 7, 9, 0), at(2011, 3, 7, 10, 0))}, nullptr);
    s.setFileName(path("emit.xml"));
    Schedule other(QVector<Event>{makeEvent("B", at(2011, 3, 8, 9, 0), at(2011, 3, 8, 10, 0))}, nullptr);
    QSignalSpy spy(&s, &Schedule::modified);

    s.append(other);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(s.size(), 2);
    // No event has this name, and the signal still comes. A listener must therefore not conclude
    // from it that something differs.
    s.removeCourse("nothing", Event::Course);
    QCOMPARE(spy.count(), 2);
    Event stranger;
    // The address of an event that is not in the store matches nothing, so both events stay.
    s.removeEvent(&stranger);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(s.size(), 2);
    QVERIFY(s.save());
    QCOMPARE(spy.count(), 3);
    // Source and target are the same store: its two events are added once more and the result is
    // four. Adding while walking the growing list would not stop at that.
    s.append(s);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(s.size(), 4);
    s.clear();
    QCOMPARE(spy.count(), 5);
    QCOMPARE(s.size(), 0);
    // The file was saved when the store held two events, before it was appended to itself, so two
    // come back and not four.
    QVERIFY(s.load());
    QCOMPARE(spy.count(), 6);
    QCOMPARE(s.size(), 2);
}

void TestSchedule::removeEventByAddress()
{
    // Two equal copies, so only the address can tell them apart. Neither twin itself can name one
    // of them, since the store holds copies of it.
    const Event twin = makeEvent("Same", at(2011, 3, 7, 9, 0), at(2011, 3, 7, 10, 0));
    Schedule s(QVector<Event>{twin, twin, makeEvent("Other", at(2011, 3, 7, 11, 0), at(2011, 3, 7, 12, 0))},
               nullptr);
    // The second of two equal events goes; equality is not identity.
    const Event* second = &s.getEvents()->at(1);
    // The address must come from the store's own list and holds only until the list changes; after
    // this call the pointer is not to be used again.
    s.removeEvent(second);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.getEvents()->at(0).name, QStringLiteral("Same"));
    QCOMPARE(s.getEvents()->at(1).name, QStringLiteral("Other"));
}

// Name and type must both match, and the name by case as well: both "X" courses go, on whichever
// day, while the "X" exercise and the "x" course stay in their old order.
void TestSchedule::removeCourseKeepsOtherTypes()
{
    Schedule s(QVector<Event>{makeEvent("X", at(2011, 3, 7, 9, 0), at(2011, 3, 7, 10, 0), Event::Course),
                              makeEvent("X", at(2011, 3, 7, 10, 0), at(2011, 3, 7, 11, 0), Event::Exercice),
                              makeEvent("x", at(2011, 3, 7, 11, 0), at(2011, 3, 7, 12, 0), Event::Course),
                              makeEvent("X", at(2011, 3, 8, 9, 0), at(2011, 3, 8, 10, 0), Event::Course)},
               nullptr);
    s.removeCourse("X", Event::Course);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.getEvents()->at(0).type, Event::Exercice);
    QCOMPARE(s.getEvents()->at(1).name, QStringLiteral("x"));
}

void TestSchedule::exampleFileRoundTrip()
{
    const QByteArray example = readAll(QStringLiteral(TEST_DATA_DIR "/schedule/example.xml"));
    QVERIFY(!example.isEmpty());
    // Works on a copy, so the example in the source tree is never written to.
    writeAll(path("example.xml"), example);

    Schedule s;
    s.setFileName(path("example.xml"));
    QVERIFY(s.load());
    QCOMPARE(s.size(), 2);
    const Event& lecture = s.getEvents()->at(0);
    QCOMPARE(lecture.name, QStringLiteral("Analyse II"));
    QCOMPARE(lecture.type, Event::Course);
    QCOMPARE(lecture.start, at(2011, 3, 7, 8, 15));
    QCOMPARE(lecture.end, at(2011, 3, 7, 10, 0));
    QCOMPARE(lecture.notes, QStringList{"Optional."});
    QCOMPARE(lecture.locations, QStringList{"CO 1"});
    QCOMPARE(s.getEvents()->at(1).type, Event::Exercice);
    QVERIFY(s.getEvents()->at(1).locations.isEmpty());

    // Saves under another name, so the bytes compared further down can only come from save() and
    // not from the copy made at the start.
    s.setFileName(path("example-saved.xml"));
    QVERIFY(s.save());
    const QByteArray saved = readAll(path("example-saved.xml"));
    // QCOMPARE shortens long byte arrays in its message, so the whole text is logged when the two
    // differ.
    if (saved != example)
        qWarning().noquote() << saved;
    // Byte for byte, so the layout, the order of attributes and the line ends are fixed too, and a
    // file that is read and saved unchanged stays the same.
    QCOMPARE(saved, example);
}

// A timetable without events is a valid one: it is written as a closed root element and loads with
// true. That differs from a file of no bytes, which fails to load.
void TestSchedule::emptyTimetableFile()
{
    Schedule s(QVector<Event>(), nullptr);
    s.setFileName(path("empty.xml"));
    QVERIFY(s.save());
    QCOMPARE(readAll(path("empty.xml")),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE schedulerot>\n"
                        "<schedulerot version=\"1.0\"/>\n"));
    QVERIFY(s.load());
    QCOMPARE(s.size(), 0);
}

void TestSchedule::textsAndOrdersSurvive()
{
    // Holds what XML treats as markup, letters beyond ASCII, a character outside the 16-bit range,
    // a line end and a tab; all of it stands in an attribute.
    Event e = makeEvent(QStringLiteral("R&D <\"quoted\"> 'x' \u00e9\u00e8 \U0001F600\n\ttab"),
                        at(2011, 3, 7, 8, 15, 0, 999), at(2011, 3, 7, 10, 0, 30));
    // The first note already looks like an escaped character. Its ampersand has to be escaped
    // again, or it would come back as "n1 &". The empty note at the end must not be dropped.
    e.notes = QStringList{"n1 &amp;", "n2 <b>", ""};
    // Out of alphabetical order on purpose, so sorting on the way out or in would show.
    e.locations = QStringList{"CO 3", "CO 1", "CO 2"};
    Event nullDates;
    nullDates.name = "no dates";
    Schedule s(QVector<Event>{e, nullDates}, nullptr);
    s.setFileName(path("texts.xml"));
    QVERIFY(s.save());
    const QByteArray bytes = readAll(path("texts.xml"));
    QVERIFY(bytes.contains("name=\"R&amp;D &lt;&quot;quoted&quot;&gt; 'x'"));
    // An XML reader turns a bare line end or tab within an attribute into a space, so they must be
    // written as character references to survive.
    QVERIFY(bytes.contains("&#10;&#9;tab"));
    // The second event has no dates, and these are written as the largest number that reading
    // accepts. It comes back as a valid time at that number, not as a null one.
    QVERIFY(bytes.contains("startDate=\"4294967295\""));

    Schedule back;
    back.setFileName(path("texts.xml"));
    QVERIFY(back.load());
    QCOMPARE(back.size(), 2);
    const Event& r = back.getEvents()->at(0);
    QCOMPARE(r.name, e.name);
    QCOMPARE(r.notes, e.notes);
    QCOMPARE(r.locations, e.locations);
    QCOMPARE(r.start, at(2011, 3, 7, 8, 15, 0));  // milliseconds are not kept
    QCOMPARE(r.end, at(2011, 3, 7, 10, 0, 30));
    QCOMPARE(back.getEvents()->at(1).start.toSecsSinceEpoch(), qint64(4294967295LL));
}

// These four characters, U+0001, U+001F, U+FFFE and a lone half of a surrogate pair, are not
// allowed in XML, even as references. Written out they would make the file unreadable from that
// point on, so they are left out and the rest of the name is kept.
void TestSchedule::controlCharactersDoNotBreakTheFile()
{
    Schedule s(QVector<Event>{makeEvent(QStringLiteral("bad\x01name\x1f") + QChar(0xFFFE) + QChar(0xD800),
                                        at(2011, 3, 7, 8, 0), at(2011, 3, 7, 9, 0)),
                              makeEvent("after", at(2011, 3, 7, 9, 0), at(2011, 3, 7, 10, 0))},
               nullptr);
    s.setFileName(path("control.xml"));
    QVERIFY(s.save());
    Schedule back;
    back.setFileName(path("control.xml"));
    QVERIFY(back.load());
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.getEvents()->at(0).name, QStringLiteral("badname"));
    QCOMPARE(back.getEvents()->at(1).name, QStringLiteral("after"));
}

// Each row gives a file's bytes, what load() must answer, and which events must be there
// afterwards. On damage the answer is false, yet the events read up to that point are kept; a root
// or version that is not ours gives none at all.
void TestSchedule::loadResults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("firstLocations");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE schedulerot>\n"
                            "<schedulerot version=\"1.0\">\n";
    const QByteArray two = head
        + "    <event name=\"A\" startDate=\"1299482100\" endDate=\"1299488400\" type=\"course\">\n"
          "        <location value=\"CO 1\"/>\n"
          "        <location value=\"CO 2\"/>\n"
          "    </event>\n"
          "    <event name=\"B\" startDate=\"1299586500\" endDate=\"1299592800\" type=\"exercice\"/>\n"
          "</schedulerot>\n";

    QTest::newRow("written by the program") << two << true << QStringList{"A", "B"} << QStringList{"CO 1", "CO 2"};
    QTest::newRow("empty file") << QByteArray() << false << QStringList() << QStringList();
    QTest::newRow("not xml") << QByteArray("just some text\n") << false << QStringList() << QStringList();
    // The length is given because the content starts with a zero byte, where a plain literal would
    // be taken to end.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01<<<", 8) << false << QStringList() << QStringList();
    QTest::newRow("other root") << QByteArray("<calendar version=\"1.0\"><event name=\"A\"/></calendar>")
                                << false << QStringList() << QStringList();
    // The closing bracket in the searched text makes it match the root element only; the XML
    // declaration has the same version followed by its encoding. The change is made on a copy,
    // since replace() works in place and the rows below need the text whole.
    QTest::newRow("version 2.0") << QByteArray(two).replace("version=\"1.0\">", "version=\"2.0\">")
                                 << false << QStringList() << QStringList();
    QTest::newRow("no version") << QByteArray(two).replace(" version=\"1.0\">", ">")
                                << false << QStringList() << QStringList();
    // The cut leaves "<location va" as the end of the file. Event A is kept although its element
    // was never closed, with the one location read before the cut.
    QTest::newRow("truncated in a tag") << two.left(two.indexOf("<location value=\"CO 2") + 12) << false
                                        << QStringList{"A"} << QStringList{"CO 1"};
    QTest::newRow("truncated after first event") << two.left(two.indexOf("    <event name=\"B\"")) << false
                                                 << QStringList{"A"} << QStringList{"CO 1", "CO 2"};
    // Without its opening quote the attribute is no longer XML, so reading stops at B, and A keeps
    // both its locations.
    QTest::newRow("malformed in the middle")
        << QByteArray(two).replace("<event name=\"B\"", "<event name=B") << false << QStringList{"A"}
        << QStringList{"CO 1", "CO 2"};
    QTest::newRow("control character reference")
        << QByteArray(two).replace("name=\"B\"", "name=\"B&#1;\"") << false << QStringList{"A"}
        << QStringList{"CO 1", "CO 2"};
    // A location with no event before it has nowhere to go; it is skipped and the file still
    // counts as good.
    QTest::newRow("location before any event")
        << head + "    <location value=\"lost\"/>\n    <event name=\"A\" startDate=\"1\" endDate=\"2\" type=\"course\"/>\n</schedulerot>\n"
        << true << QStringList{"A"} << QStringList();
    // The element in between is unknown and passed over, while the location inside it still
    // belongs to the event around it.
    QTest::newRow("nested in another element")
        << head + "    <event name=\"A\" startDate=\"1\" endDate=\"2\" type=\"course\">\n"
                  "        <wrapper><location value=\"inner\"/></wrapper>\n    </event>\n</schedulerot>\n"
        << true << QStringList{"A"} << QStringList{"inner"};
    QTest::newRow("child right after the event tag")
        << head + "<event name=\"A\" startDate=\"1\" endDate=\"2\" type=\"course\"><location value=\"tight\"/></event>\n</schedulerot>\n"
        << true << QStringList{"A"} << QStringList{"tight"};
    // Well-formed XML with useless values is still a timetable: the times fall back to 0, the
    // unknown attribute is ignored, and an element without attributes makes an event with an empty
    // name.
    QTest::newRow("absurd attributes")
        << head + "    <event name=\"\" startDate=\"-1299482100\" endDate=\"99999999999999999999\" type=\"COURSE\" bogus=\"1\"/>\n"
                  "    <event/>\n</schedulerot>\n"
        << true << QStringList{"", ""} << QStringList();
}

void TestSchedule::loadResults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QStringList, names);
    QFETCH(QStringList, firstLocations);

    writeAll(path("case.xml"), content);
    // An event in the store beforehand, so the comparison of names also shows that load() replaces
    // what was there, even when it then fails.
    Schedule s(QVector<Event>{makeEvent("stale", at(2011, 1, 1, 0, 0), at(2011, 1, 1, 1, 0))}, nullptr);
    s.setFileName(path("case.xml"));
    QSignalSpy spy(&s, &Schedule::modified);
    QCOMPARE(s.load(), result);
    // One signal whether or not the load succeeded, since the store's contents were replaced
    // either way.
    QCOMPARE(spy.count(), 1);
    QStringList loaded;
    for (const Event& e : *s.getEvents())
        loaded << e.name;
    QCOMPARE(loaded, names);
    if (!names.isEmpty())
        QCOMPARE(s.getEvents()->at(0).locations, firstLocations);
    for (const Event& e : *s.getEvents()) {
        // Holds for missing and absurd dates too, so the rest of the program can format and
        // compare times without checking them.
        QVERIFY(e.start.isValid());
        QVERIFY(e.end.isValid());
    }
}

// With no file to read, the store is emptied and load() answers false, but unlike with a damaged
// file there is no signal.
void TestSchedule::missingFile()
{
    Schedule s(QVector<Event>{makeEvent("stale", at(2011, 1, 1, 0, 0), at(2011, 1, 1, 1, 0))}, nullptr);
    s.setFileName(path("does-not-exist/schedule.xml"));
    QSignalSpy spy(&s, &Schedule::modified);
    QVERIFY(!s.load());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(s.size(), 0);
}

// The first row writes far more than the limit, so writing fails midway. The second makes a file
// of a few hundred bytes, which can wait in a buffer, so the failure may appear only when that is
// written out at the end.
void TestSchedule::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("limit");
    QTest::newRow("fails while writing") << 500 << 4096;
    QTest::newRow("fails on the last bytes") << 3 << 200;
}

void TestSchedule::failedWriteKeepsOldFile()
{
    QFETCH(int, events);
    QFETCH(int, limit);
    const QByteArray example = readAll(QStringLiteral(TEST_DATA_DIR "/schedule/example.xml"));
    writeAll(path("keep.xml"), example);

    QVector<Event> many;
    for (int i = 0; i < events; ++i)
        many << makeEvent(QStringLiteral("Course %1").arg(i), at(2011, 3, 7, 8, 0), at(2011, 3, 7, 9, 0));
    Schedule s(many, nullptr);
    s.setFileName(path("keep.xml"));

    // A full disk, as the kernel reports it: writes beyond the size limit fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, which lets an ordinary user raise the
    // soft limit back afterwards.
    small.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked only after the limit is restored: a failing check leaves
    // the function, and the limit would then stay on the later tests and on a log written to a
    // file.
    const bool saved = s.save();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    QVERIFY(!saved);
    QCOMPARE(readAll(path("keep.xml")), example);
    // Looks for hidden files too, so a temporary file left over from the failed write would be
    // found.
    QCOMPARE(QDir(dataDir.path()).entryList(QStringList{"keep.xml*"}, QDir::Files | QDir::Hidden),
             QStringList{"keep.xml"});

    // The folder does not exist and save() does not make it; it answers false.
    s.setFileName(path("no-such-folder/keep.xml"));
    QVERIFY(!s.save());
}

namespace {
const QByteArray TwoEvents = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE schedulerot>\n"
                             "<schedulerot version=\"1.0\">\n"
                             "    <event name=\"A\" startDate=\"1299482100\" endDate=\"1299488400\" type=\"course\"/>\n"
                             "    <event name=\"B\" startDate=\"1299586500\" endDate=\"1299592800\" type=\"course\"/>\n"
                             "</schedulerot>\n";
} // namespace

// A save that follows the load of a damaged file must first keep that file under another name.
// Nothing is kept when the file was whole or had no bytes, which the empty name stands for.
void TestSchedule::damagedFileKeptBeforeSave_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("earlierCopies");
    QTest::addColumn<QString>("copy");
    // Cuts after 20 characters of B's tag, leaving "<event name="B" star": A is whole, and B is
    // lost.
    const QByteArray cut = TwoEvents.left(TwoEvents.indexOf("<event name=\"B\"") + 20);
    QTest::newRow("whole file: nothing kept") << TwoEvents << 0 << QString();
    QTest::newRow("empty file: nothing to keep") << QByteArray() << 0 << QString();
    QTest::newRow("cut in the middle") << cut << 0 << "schedule.xml.damaged";
    // With ".damaged" and ".damaged.1" already taken, the next free name is ".damaged.2".
    QTest::newRow("cut, two earlier copies") << cut << 2 << "schedule.xml.damaged.2";
    QTest::newRow("not a timetable file")
        << QByteArray(TwoEvents).replace("version=\"1.0\">", "version=\"2.0\">") << 0 << "schedule.xml.damaged";
}

void TestSchedule::damagedFileKeptBeforeSave()
{
    QFETCH(QByteArray, content);
    QFETCH(int, earlierCopies);
    QFETCH(QString, copy);

    QTemporaryDir folder;
    const QString file = folder.filePath("schedule.xml");
    writeAll(file, content);
    // A timetable the user keeps to themselves: its copy must not be open to others either.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // Read back and not written down as the two flags set above, because QFile::permissions() also
    // reports the current user's rights, and the copy is compared with all of them.
    const QFile::Permissions mode = QFile::permissions(file);
    QStringList earlier;
    for (int n = 0; n < earlierCopies; ++n) {
        earlier << (n == 0 ? QStringLiteral("schedule.xml.damaged") : QStringLiteral("schedule.xml.damaged.%1").arg(n));
        // Each earlier copy has its own content, so one that was overwritten or swapped would show
        // below.
        writeAll(folder.filePath(earlier.last()), "copy " + QByteArray::number(n));
    }

    Schedule s;
    s.setFileName(file);
    // The answer differs between the rows and is not checked here. The load matters because it is
    // where the store learns that the file is damaged.
    s.load();
    s.append(Schedule(QVector<Event>{makeEvent("Added", at(2011, 3, 9, 8, 0), at(2011, 3, 9, 9, 0))}, nullptr));
    QSignalSpy kept(&s, &Schedule::damagedFileKept);
    QVERIFY(s.save());

    QStringList expectedFiles = earlier;
    expectedFiles << "schedule.xml";
    if (copy.isEmpty()) {
        QCOMPARE(kept.count(), 0);
    } else {
        QCOMPARE(kept.count(), 1);
        QCOMPARE(kept.at(0).at(0).toString(), folder.filePath(copy));
        QCOMPARE(readAll(folder.filePath(copy)), content);
        QCOMPARE(QFile::permissions(folder.filePath(copy)), mode);
        expectedFiles << copy;
    }
    for (int n = 0; n < earlier.size(); ++n)
        QCOMPARE(readAll(folder.filePath(earlier.at(n))), "copy " + QByteArray::number(n));
    expectedFiles.sort();
    // The full list of the folder, hidden files included, also rules out leftovers of the copying
    // and of the save.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);

    // Kept once: the file now written is whole, and later saves replace it as usual.
    QVERIFY(s.save());
    // The count does not grow with the second save, and the list of files stays the same.
    QCOMPARE(kept.count(), copy.isEmpty() ? 0 : 1);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    Schedule reread;
    reread.setFileName(file);
    QVERIFY(reread.load());
    QCOMPARE(reread.size(), s.size());
}

void TestSchedule::damagedFileNotOverwrittenWithoutCopy()
{
    // A disk too full for the copy: the damaged file stays, and nothing half-copied is left.
    QTemporaryDir folder;
    const QString file = folder.filePath("schedule.xml");
    // Lacks only the closing tag, so both events are read and the load still fails. The 8000
    // blanks take the file beyond the limit of 4096 set below, while the new timetable fits well
    // within it: what fails is the copy, and save() must then give up the whole save.
    const QByteArray damaged = TwoEvents.left(TwoEvents.indexOf("</schedulerot>")) + QByteArray(8000, ' ');
    writeAll(file, damaged);
    Schedule s;
    s.setFileName(file);
    QVERIFY(!s.load());
    QCOMPARE(s.size(), 2);
    QSignalSpy kept(&s, &Schedule::damagedFileKept);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = s.save();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    QVERIFY(!saved);
    QCOMPARE(kept.count(), 0);
    QCOMPARE(readAll(file), damaged);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"schedule.xml"});

    // With room again, the next save keeps the copy first.
    QVERIFY(s.save());
    QCOMPARE(kept.count(), 1);
    // The failed attempt has not made the store forget the damage, and the copy holds the file as
    // it was, blanks included.
    QCOMPARE(readAll(folder.filePath("schedule.xml.damaged")), damaged);
}

// What stands at the file's name is no regular file. Links, FIFOs and devices are replaced by a
// regular file on saving; a folder is not, and the save fails.
void TestSchedule::nonFileAtTheName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("afterDamage");  // put in place of a damaged file read before
    QTest::addColumn<bool>("saved");
    QTest::newRow("FIFO") << "fifo" << false << true;
    QTest::newRow("link to the zero device") << "zero" << false << true;
    QTest::newRow("link to a FIFO") << "link to fifo" << false << true;
    QTest::newRow("folder") << "folder" << false << false;
    QTest::newRow("FIFO in place of a damaged file") << "fifo" << true << true;
    QTest::newRow("link to the zero device in place of a damaged file") << "zero" << true << true;
}

void TestSchedule::nonFileAtTheName()
{
    QFETCH(QString, kind);
    QFETCH(bool, afterDamage);
    QFETCH(bool, saved);

    QTemporaryDir folder;
    const QString file = folder.filePath("schedule.xml");
    // Where a reader or a writer of the file would wait.
    const QString fifo = kind == QLatin1String("fifo") ? file : folder.filePath("fifo");
    // Shows that a load from something that is no file still empties the store.
    Schedule s(QVector<Event>{makeEvent("stale", at(2011, 1, 1, 0, 0), at(2011, 1, 1, 1, 0))}, nullptr);
    s.setFileName(file);
    if (afterDamage) {
        writeAll(file, TwoEvents.left(TwoEvents.indexOf("<event name=\"B\"") + 20));
        QVERIFY(!s.load());
        QCOMPARE(s.size(), 1);
        // The name must be free again, as mkfifo() and link() fail on an existing one. The store
        // still remembers the damaged file it read there, so the save could try to copy from
        // whatever takes its place.
        QVERIFY(QFile::remove(file));
    }
    if (kind.contains(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == QLatin1String("link to fifo")) {
        QVERIFY(QFile::link(fifo, file));
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(linkToZeroDevice(folder.path(), file));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(file));
        writeAll(file + "/inside", "the user's");
    }

    QSignalSpy modified(&s, &Schedule::modified);
    QSignalSpy kept(&s, &Schedule::damagedFileKept);
    // Not done after damage: another load would replace what the store knows about the file, and
    // that memory is what those rows test.
    if (!afterDamage) {
        // Read as no timetable: nothing is read, nothing is damaged.
        bool loaded = true;
        QVERIFY(endsWithoutWaiting(fifo, [&] { loaded = s.load(); }));
        QVERIFY(!loaded);
        QCOMPARE(modified.count(), 0);
        QCOMPARE(s.size(), 0);
    }

    s.append(Schedule(QVector<Event>{makeEvent("Added", at(2011, 3, 9, 8, 0), at(2011, 3, 9, 9, 0))}, nullptr));
    // Starts as the opposite of what is expected, so the comparison can only hold if save()
    // returned and set it.
    bool result = !saved;
    QVERIFY(endsWithoutWaiting(fifo, [&] { result = s.save(); }));
    QCOMPARE(result, saved);
    // Nothing was copied aside, from a device or otherwise.
    QCOMPARE(kept.count(), 0);
    // QDir::System is needed for the list to show FIFOs and devices, which it leaves out
    // otherwise.
    QCOMPARE(QDir(folder.path()).entryList(QStringList{"*.damaged*"}, QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList());
    if (saved) {
        const QFileInfo written(file);
        // isFile() follows links and would accept one that leads to a regular file, so the second
        // condition is what proves the link itself was replaced.
        QVERIFY(written.isFile() && !written.isSymLink());
        Schedule reread;
        reread.setFileName(file);
        QVERIFY(reread.load());
        QCOMPARE(reread.size(), s.size());
        // The event added last is at the end of the file; after damage it follows the one event
        // read before the cut, otherwise it is alone.
        QCOMPARE(reread.getEvents()->constLast().name, QStringLiteral("Added"));
    } else {
        QCOMPARE(readAll(file + "/inside"), QByteArray("the user's"));
    }
}

void TestSchedule::hugeFile()
{
    // 100 MB: two events with a vast stretch of layout whitespace between them, then a cut.
    QFile f(path("huge.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE schedulerot>\n<schedulerot version=\"1.0\">\n"
            "<event name=\"A\" startDate=\"1\" endDate=\"2\" type=\"course\"/>\n");
    // One block of 1 MiB is written a hundred times, so the test itself does not hold the whole
    // file in memory.
    const QByteArray blanks(1 << 20, ' ');
    for (int i = 0; i < 100; ++i)
        f.write(blanks);
    // The third event breaks off within its name and is not read, which leaves two events and a
    // failed load.
    f.write("<event name=\"B\" startDate=\"1\" endDate=\"2\" type=\"course\"/>\n<event name=\"C");
    f.close();

    Schedule s;
    s.setFileName(path("huge.xml"));
    QVERIFY(!s.load());
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.getEvents()->at(1).name, QStringLiteral("B"));
    // Frees the space at once and not at the end of the run; dataDir would keep it until then.
    QFile::remove(path("huge.xml"));
}

// Two removals are made in the test: the single "Algèbre linéaire" event of 8 March at 10:15, and
// the whole "Physique" course of type Exercice. The rows change one property at a time to show
// which of them count.
void TestSchedule::removalsLeaveOutWhatTheUserRemoved_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<bool>("removed");
    const QDateTime start = at(2011, 3, 8, 10, 15);
    const QDateTime end = at(2011, 3, 8, 12, 0);
    QTest::newRow("the removed event") << makeEvent("Algèbre linéaire", start, end) << true;
    // The same moment held in another form of time must still match, or a removed event would come
    // back once the timetable had been saved and read.
    QTest::newRow("the removed event, read back from the timetable's file")
        << makeEvent("Algèbre linéaire", Event::fromSeconds(QString::number(start.toSecsSinceEpoch())), end) << true;
    QTest::newRow("the same course another day")
        << makeEvent("Algèbre linéaire", start.addDays(7), end.addDays(7)) << false;
    QTest::newRow("the same name and start, another type")
        << makeEvent("Algèbre linéaire", start, end, Event::Exercice) << false;
    QTest::newRow("another name at the same time") << makeEvent("Algèbre", start, end) << false;
    // Thirty days later and still removed, because the removal of a course does not look at the
    // start; the row below shows that its type does count.
    QTest::newRow("an event of the removed course")
        << makeEvent("Physique", start.addDays(30), end.addDays(30), Event::Exercice) << true;
    QTest::newRow("the removed course's lecture") << makeEvent("Physique", start, end, Event::Course) << false;
}

// What the user removed is kept beside the timetable's file, read with it, and left out of what
// an import brings: one event by name, type and start, a course by name and type.
void TestSchedule::removalsLeaveOutWhatTheUserRemoved()
{
    QFETCH(Event, event);
    QFETCH(bool, removed);

    const QString folder = path("removals");
    // Every row starts without the folder, so the removals' save has to create it, unlike the
    // timetable's own save.
    QDir(folder).removeRecursively();
    {
        // Lives only in this block, so the second store can know of the removals from the disk
        // alone.
        Schedule user;
        user.setFileName(folder + "/schedule.xml");
        user.removals()->addEvent(makeEvent("Algèbre linéaire", at(2011, 3, 8, 10, 15), at(2011, 3, 8, 12, 0)));
        user.removals()->addCourse("Physique", Event::Exercice);
        QVERIFY(user.removals()->save());
    }
    QVERIFY(QFile::exists(folder + "/removals.json"));

    Schedule later;
    later.setFileName(folder + "/schedule.xml");
    // Its answer is not checked, since no timetable was ever saved there. The removals beside the
    // missing file must be read all the same.
    later.load();
    QCOMPARE(later.removals()->removes(event), removed);
    const Event kept = makeEvent("Kept", at(2011, 3, 9, 8, 15), at(2011, 3, 9, 10, 0));
    // The event stands between two that are kept, so the checks show that applyTo() takes out only
    // what matches and leaves the others in order.
    const QVector<Event> left = later.removals()->applyTo({kept, event, kept});
    QCOMPARE(left.size(), removed ? 2 : 3);
    QCOMPARE(left.first().name, QStringLiteral("Kept"));
    QCOMPARE(left.last().name, QStringLiteral("Kept"));
}

// A single bad entry makes the whole file unacceptable, whereas the timetable's reader turns an
// unknown type into Other and a bad time into 0.
void TestSchedule::damagedRemovalsAreKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"removed\": [");
    QTest::newRow("a list in place of the object") << QByteArray("[]");
    QTest::newRow("a type no event has") << QByteArray(R"({"removed":[{"name":"A","type":"lecture"}]})");
    QTest::newRow("a start that is no time")
        << QByteArray(R"({"removed":[{"name":"A","type":"course","start":"Tuesday"}]})");
    QTest::newRow("a name that is no text") << QByteArray(R"({"removed":[{"name":7,"type":"course"}]})");
    QByteArray huge = R"({"removed":[{"name":"A","type":"course"}]})";
    // Blanks after the object are still valid JSON, so it is the size alone that has this file
    // refused.
    huge += QByteArray(Removals::MaxFileSize, ' ');
    QTest::newRow("larger than any file of ours") << huge;
}

// A file that cannot be ours holds no removals, and is moved aside, with one debug line, before
// anything can replace it.
void TestSchedule::damagedRemovalsAreKeptAside()
{
    QFETCH(QByteArray, content);
    const QString file = path("damaged-removals.json");
    // All rows use the same name, so the file and copy of the row before must go first; the checks
    // expect the copy under the plain ".damaged" name.
    for (const QString& old : QDir(dataDir.path()).entryList({"damaged-removals.json*"}, QDir::Files))
        QFile::remove(path(old));
    writeAll(file, content);

    QLoggingCategory::setFilterRules(QStringLiteral("velmora.schedule.debug=true"));
    // Puts the logging rules back on every way out, including a check that fails and returns
    // early.
    auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    Removals removals;
    removals.setFileName(file);
    QStringList lines;
    {
        TestSupport::DebugLines debug;
        removals.load();
        // Taken before the block ends, since the collector goes with it; the load alone is inside,
        // so the one line counted below is its own.
        lines = debug.lines();
    }
    qDebug() << lines;
    QVERIFY(removals.isEmpty());
    QCOMPARE(removals.damagedCopy(), file + ".damaged");
    QCOMPARE(readAll(file + ".damaged"), content);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(file + ".damaged"));

    // The next removal writes a file of its own; the copy stays.
    removals.addCourse("Physique", Event::Exercice);
    // Saving works at the same name because the bad file was moved away by the load and not left
    // in place.
    QVERIFY(removals.save());
    Removals reread;
    reread.setFileName(file);
    reread.load();
    QVERIFY(reread.removes(makeEvent("Physique", at(2011, 3, 8, 10, 15), at(2011, 3, 8, 12, 0), Event::Exercice)));
    QCOMPARE(readAll(file + ".damaged"), content);
}

// However much the user removes, the file stays within what is read back: the oldest removals go.
void TestSchedule::removalsStayBounded()
{
    const QString file = path("many-removals.json");
    Removals removals;
    removals.setFileName(file);
    const QString longName(200, QLatin1Char('x'));
    // A name is more than 200 characters long, so this many names alone come to about twice the
    // largest size, before the JSON around them is counted.
    const int count = int(Removals::MaxFileSize / 200) * 2;
    for (int i = 0; i < count; ++i)
        removals.addCourse(longName + QString::number(i), Event::Course);
    QVERIFY(removals.save());
    qDebug() << QFileInfo(file).size() << "bytes";
    // MaxFileSize is also the size above which load() refuses a file, so a save that went beyond
    // it would have all removals set aside as damaged next time.
    QVERIFY(QFileInfo(file).size() <= Removals::MaxFileSize);

    Removals reread;
    reread.setFileName(file);
    reread.load();
    // Shows the file was accepted, so the missing removal below was dropped on saving and not lost
    // with a refused file.
    QVERIFY(reread.damagedCopy().isEmpty());
    const auto course = [&](int i) {
        return makeEvent(longName + QString::number(i), at(2011, 3, 8, 10, 15), at(2011, 3, 8, 12, 0));
    };
    // The newest removal must survive, being the one the user has just made; the first one has to
    // make room.
    QVERIFY(reread.removes(course(count - 1)));
    QVERIFY(!reread.removes(course(0)));
    // What the file left out is gone from memory as well: the two agree.
    QCOMPARE(removals.removes(course(0)), false);
}

// The class has Q_OBJECT in a source file, so its generated code must be included below the class
// definition, as the next line does, or the program does not link.
VELMORA_TEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
