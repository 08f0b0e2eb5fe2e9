/*
 * Runs the real schedule import against a simulated campus service on this machine and compares
 * three things with the simulator's own tables: the requests sent, the dialogs shown and the
 * events collected. download() plays the user's import with a queue of answers, while reimport()
 * walks from remembered ImportChoices and lets no dialog open. The walk goes from the start page
 * to the class list and then to one report page per week. The simulator is shared by the whole
 * class, so init() and cleanup() reset its faults and log between tests. The loaders that fetch
 * pages are given a fixed day, because the semester and the week dates in the requests depend on
 * it.
 */
#include "testsupport.h"

#include "eventlines.h"

#include "campussim.h"
#include "import/importchoices.h"
#include "import/reportpages.h"
#include "import/scheduleinternetloader.h"
#include "platform/locations.h"
#include "platform/webpage.h"
#include "schedule/schedule.h"
#include "timetableservice.h"

#include <QInputDialog>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using CampusSim::Fault;
using CampusSim::SimEvent;
using CampusSim::TimetableService;

namespace {

// The value by which requests and remembered choices name this section; the dialog offers the same
// section by its text.
constexpr int Informatique = 249847;
const QDate Today(2010, 9, 14);  // a Tuesday of the autumn semester
// An upper bound for waits that normally end much sooner, as soon as the awaited signal or request
// is there.
constexpr int LoadTimeoutMs = 60000;

// One answer to a dialog of the import: a number, a choice, or a cancel.
struct Answer
{
    // Decides which of the other two fields is read: number for Number, choice for Choice, neither
    // for Cancel. The three functions below set it, so it has no default of its own.
    enum Kind { Number, Choice, Cancel } kind;
    int number = 0;
    QString choice;

    static Answer weeks(int count) { return {Number, count, QString()}; }
    static Answer choose(const QString& text) { return {Choice, 0, text}; }
    static Answer cancel() { return {Cancel, 0, QString()}; }
};

// What a dialog showed before it was answered. answerInOrder() fills it by position, so the field
// order counts: swapping minimum, maximum and value would still compile and mix up the numbers.
struct SeenDialog
{
    QString title;
    QString label;
    QStringList items;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    // Kept to compare addresses with the card of the test, not to use the widget.
    QWidget* parent = nullptr;
};

using SeenDialogs = std::shared_ptr<QList<SeenDialog>>;

// Queues the answers in order; each notes what its dialog showed.
void answerInOrder(TestSupport::DialogAnswerer& dialogs, const QList<Answer>& answers, const SeenDialogs& seen)
{
    for (const Answer& answer : answers) {
        // The function runs later, when a dialog opens, so it holds its own copy of the answer and
        // a share of the list. A reference to the loop variable would be dangling by then.
        dialogs.input([answer, seen](QInputDialog* dialog) {
            // Noted before the answer is set, because setIntValue() and setTextValue() change what
            // the dialog reports. oneWeek() checks the value the question opens with.
            seen->append({dialog->windowTitle(), dialog->labelText(), dialog->comboBoxItems(), dialog->intMinimum(),
                          dialog->intMaximum(), dialog->intValue(), dialog->parentWidget()});
            switch (answer.kind) {
            case Answer::Number:
                dialog->setIntValue(answer.number);
                dialog->accept();
                break;
            case Answer::Choice:
                dialog->setTextValue(answer.choice);
                dialog->accept();
                break;
            case Answer::Cancel:
                dialog->reject();
                break;
            }
        });
    }
}

// Picks by position among the names, which a QMap keeps sorted. An index past the end gives an
// empty string instead of a crash, hence the checks that the chosen class is not empty.
QString className(int section, int semester, int index = 0)
{
    const QMap<QString, int> classes = TimetableService::classes(section, semester);
    return classes.keys().value(index);
}

// Brings a path into the form of the simulator's log entries, so that expected and received
// requests can be compared as text.
QString request(const QString& pathAndQuery)
{
    return QStringLiteral("GET ") + pathAndQuery;
}

// The dates the loader asks for: today, then a week further (or back) each time.
QDate weekDate(const QDate& today, int weekCount, int index)
{
    // Index 0 is today in both directions. With a count of -3 and today 14 September 2010, index 2
    // gives 31 August.
    return today.addDays((weekCount >= 0 ? 7 : -7) * index);
}

// What an import of these weeks must hold, from the simulator's own tables.
QVector<Event> expectedEvents(int classValue, const QDate& today, int weekCount)
{
    QVector<Event> events;
    for (int i = 0; i < std::abs(weekCount); ++i) {
        const QDate day = weekDate(today, weekCount, i);
        // Qt counts Monday as 1 and Sunday as 7. Tuesday 14 September 2010 is day 2, so 1 - 2 = -1
        // day leads to Monday the 13th, from which the day index of a row is counted.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        for (const SimEvent& row : TimetableService::timetableWeek(classValue, day)) {
            Event event;
            event.name = row.name;
            event.locations = row.rooms;
            // The notes have a fixed order: optional or compulsory first, then the remarks of the
            // row, and the lecturer last.
            event.notes.append(row.optional ? QStringLiteral("Optional.") : QStringLiteral("Compulsory."));
            event.notes += row.remarks;
            event.notes.append(QStringLiteral("Professor : ") + row.lecturer);
            // The letters C, E and T have a type of their own; a row with any other kind counts as
            // Event::Other.
            event.type = row.kind == QLatin1String("C")   ? Event::Course
                         : row.kind == QLatin1String("E") ? Event::Exercice
                         : row.kind == QLatin1String("T") ? Event::Practical
                                                          : Event::Other;
            // Weeks counted back are dated three weeks later, as the import does.
            const QDate date = monday.addDays(row.dayIndex + (weekCount < 0 ? 21 : 0));
            // The shift is 21 days whatever the negative count. For -3 from 14 September 2010, the
            // weeks of 13 September, 6 September and 30 August are dated 4 October, 27 September
            // and 20 September.
            event.start = QDateTime(date, row.start);
            event.end = QDateTime(date, row.end);
            events.append(event);
        }
    }
    return events;
}

} // namespace

// These declarations let the types be columns of the test tables, which pass their values through
// QVariant.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(ImportChoices)

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void urlsAreSentUnchanged();
    void oneWeek();
    void severalWeeks_data();
    void severalWeeks();
    void endsWithoutLoading_data();
    void endsWithoutLoading();
    void failedSecondWeek();
    void faults_data();
    void faults();
    void pagesWithoutOptionsLeadOn();
    void hangingPageThenHealthyImport();
    void stopDuringLoad();
    void restartDuringLoad();
    void frenchDialog();
    void pageSentElsewhereFails();
    void pagesStopOnceRead();

    void reimportAsksNothing_data();
    void reimportAsksNothing();
    void reimportStopsAtWhatIsNoLongerListed_data();
    void reimportStopsAtWhatIsNoLongerListed();
    void reimportFails_data();
    void reimportFails();
    void oneWalkAtATime();

private:
    // Runs one download with the given answers; returns the signals' values.
    QList<bool> download(ScheduleInternetLoader& loader, const QList<Answer>& answers, const SeenDialogs& seen,
                         int expectedSignals = 1);
    // Walks once with the given choices, with no dialog answered; returns how it ended.
    QList<ScheduleInternetLoader::Outcome> reimport(ScheduleInternetLoader& loader, const ImportChoices& choices);

    QTemporaryDir dataDir;
    // One server for all tests of the class. Its log, faults and page scripts outlive a single
    // test, which is why they are reset around each one.
    CampusSim::Server sim;
};

void TestNavigation::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    qDebug() << QSettings().fileName();
    QVERIFY(sim.start());
    sim.applyToSettings();
}

// Clears the log as well as the fault, so that a test can compare the complete list of requests
// and not just the new ones.
void TestNavigation::init()
{
    sim.setFault(Fault::None);
    sim.clearRequestLog();
}

// Undoes what single tests change: the general fault, the script of the timetable page and the
// shortened timeout. It also runs when a test stops at a failed check, so these changes do not
// reach the next one.
void TestNavigation::cleanup()
{
    sim.setFault(Fault::None);
    sim.setPageScript(QStringLiteral("timetable"), QString());
    QSettings().remove(QStringLiteral("network/timeout_ms"));
}

// Runs one import of the user's kind from the first question to its end and returns the value of
// each loadFinished signal seen. The tests compare with a list of one value, so a download that
// reported twice while being watched would fail, as would one that reported nothing.
QList<bool> TestNavigation::download(ScheduleInternetLoader& loader, const QList<Answer>& answers,
                                     const SeenDialogs& seen, int expectedSignals)
{
    // Has to listen before the start: a cancelled week question ends the download inside
    // startDownload(), and its signal would be missed.
    QSignalSpy finished(&loader, &ScheduleInternetLoader::loadFinished);
    // Going out of scope, it reports any dialog that was not among the answers.
    TestSupport::DialogAnswerer dialogs;
    // Queued before the start because the week question already opens during the call to
    // startDownload().
    answerInOrder(dialogs, answers, seen);
    loader.startDownload();
    // Waits in up to 200 slices of 300 ms, 60 seconds in all, and stops once the expected number
    // of signals is in. The count is tested first, so a download that has already ended costs no
    // wait.
    for (int i = 0; i < 200 && finished.count() < expectedSignals; ++i)
        finished.wait(LoadTimeoutMs / 200);
    QList<bool> results;
    for (const QList<QVariant>& arguments : finished)
        results.append(arguments.at(0).toBool());
    return results;
}

// Returns an empty list when the loader refuses to start or gives no outcome in time, which no
// expected outcome of the tests matches.
QList<ScheduleInternetLoader::Outcome> TestNavigation::reimport(ScheduleInternetLoader& loader,
                                                               const ImportChoices& choices)
{
    QSignalSpy finished(&loader, &ScheduleInternetLoader::reimportFinished);
    // loadFinished belongs to the user's import. A walk from remembered choices has to report
    // through reimportFinished alone, which is checked below.
    QSignalSpy asked(&loader, &ScheduleInternetLoader::loadFinished);
    // With no answer queued, any dialog that opens is closed and fails the test.
    TestSupport::DialogAnswerer dialogs;
    if (!loader.startReimport(choices))
        return {};
    // A walk may have ended inside startReimport(). Waiting then would sit out the full timeout
    // for a second signal.
    if (finished.isEmpty())
        finished.wait(LoadTimeoutMs);
    QList<ScheduleInternetLoader::Outcome> outcomes;
    for (const QList<QVariant>& arguments : finished)
        outcomes.append(arguments.at(0).value<ScheduleInternetLoader::Outcome>());
    // Checked here, the caller's checks of the outcome following.
    [&] {
        // The checking macros leave the enclosing function with a plain return, which does not
        // compile in a function that returns a list. The lambda gives them a void function to
        // leave.
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
        QCOMPARE(dialogs.seen(), QStringList());
        QCOMPARE(asked.count(), 0);
    }();
    return outcomes;
}

// Compares address texts without loading a page, so the class value 2040000 need not exist in the
// simulator.
void TestNavigation::urlsAreSentUnchanged()
{
    // The query goes out as written: no re-encoding of "!", no reordering.
    const QString path = ReportPages::reportPath(2040000, Informatique, TimetableService::AutumnSemester, Today);
    const QUrl url = Locations::serviceUrl(Settings::TimetableHost, QStringLiteral("http"), path);
    qDebug() << url.toEncoded();
    // Removing scheme and authority leaves path and query exactly as they go out, to be compared
    // with the unparsed text.
    QCOMPARE(QString::fromLatin1(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)), path);
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    // The simulator writes its paths the way the program is described to ask for them.
    QCOMPARE(ReportPages::startPath(), TimetableService::startPath());
    QCOMPARE(ReportPages::classListPath(Informatique, TimetableService::SpringSemester, QDate(2011, 3, 5)),
             TimetableService::classListPath(Informatique, TimetableService::SpringSemester, QDate(2011, 3, 5)));
    QCOMPARE(path, TimetableService::reportPath(2040000, Informatique, TimetableService::AutumnSemester, Today));
}

void TestNavigation::oneWeek()
{
    // Declared before the loader and so destroyed after it: the loader uses the card as the parent
    // of its dialogs until the end.
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const int semester = TimetableService::AutumnSemester;
    const QString chosenClass = className(Informatique, semester);
    // The dialog works with the name of a class, the report request with its value. Both come from
    // the same table of the simulator.
    const int classValue = TimetableService::classes(Informatique, semester).value(chosenClass);
    QVERIFY(!chosenClass.isEmpty());

    const SeenDialogs seen = std::make_shared<QList<SeenDialog>>();
    const QList<bool> results = download(loader,
                                         {Answer::weeks(1), Answer::choose(QStringLiteral("Informatique")),
                                          Answer::choose(chosenClass)},
                                         seen);
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{true});
    // The exact list, in order: the start page, the class list of the chosen section, then one
    // report for the single week. An extra or repeated request fails the test.
    QCOMPARE(sim.requestLog(),
             (QStringList{request(TimetableService::startPath()),
                          request(TimetableService::classListPath(Informatique, semester, Today)),
                          request(TimetableService::reportPath(classValue, Informatique, semester, Today))}));

    QCOMPARE(seen->size(), 3);
    const SeenDialog& weeks = seen->at(0);
    QCOMPARE(weeks.title, QStringLiteral("Question"));
    QCOMPARE(weeks.label, QStringLiteral("How many weeks do you wish to download ?"));
    // The question opens at 7 and allows -7 to 20. These are the values before the answer of 1 was
    // typed in, as answerInOrder() notes them first.
    QCOMPARE(weeks.value, 7);
    QCOMPARE(weeks.minimum, -7);
    QCOMPARE(weeks.maximum, 20);
    QCOMPARE(weeks.parent, &card);
    const SeenDialog& sections = seen->at(1);
    QCOMPARE(sections.title, QStringLiteral("Schedule choice :"));
    QCOMPARE(sections.label, QStringLiteral("Select your section :"));
    QCOMPARE(sections.items, TimetableService::sections().keys());
    QCOMPARE(sections.parent, &card);
    const SeenDialog& classes = seen->at(2);
    QCOMPARE(classes.label, QStringLiteral("Select your class :"));
    QCOMPARE(classes.items, TimetableService::classes(Informatique, semester).keys());
    QCOMPARE(classes.parent, &card);

    // createSchedule() hands over a schedule that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<Schedule> schedule(loader.createSchedule(nullptr));
    const QStringList actual = describe(*schedule->getEvents());
    qDebug() << actual;
    // Without this check, an import that found nothing would pass against a simulator week that
    // has no events.
    QVERIFY(!actual.isEmpty());
    QCOMPARE(actual, describe(expectedEvents(classValue, Today, 1)));
}

void TestNavigation::severalWeeks_data()
{
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<QDate>("today");
    QTest::newRow("three weeks ahead") << 3 << Today;
    QTest::newRow("three weeks back") << -3 << Today;
    // 28 March 2011 is a Monday, so the second report is for 4 April. The date also moves the
    // import into the spring semester.
    QTest::newRow("spring, across a month end") << 2 << QDate(2011, 3, 28);
}

void TestNavigation::severalWeeks()
{
    QFETCH(int, weekCount);
    QFETCH(QDate, today);

    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(today);
    // The semester follows from the date alone, in the same way for both sides: the row of March
    // 2011 leads to spring, the two of September 2010 to autumn.
    const int semester = ReportPages::semesterWord(today) == QLatin1String("printemps")
                                 ? TimetableService::SpringSemester
                                 : TimetableService::AutumnSemester;
    const QString chosenClass = className(Informatique, semester, 1);
    const int classValue = TimetableService::classes(Informatique, semester).value(chosenClass);
    QVERIFY(!chosenClass.isEmpty());

    const QList<bool> results = download(loader,
                                         {Answer::weeks(weekCount), Answer::choose(QStringLiteral("Informatique")),
                                          Answer::choose(chosenClass)},
                                         std::make_shared<QList<SeenDialog>>());
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{true});

    // Start page and class list are asked for once, however many weeks follow. Three weeks make
    // five requests in all.
    QStringList expectedRequests{request(TimetableService::startPath()),
                                 request(TimetableService::classListPath(Informatique, semester, today))};
    // The count may be negative, so its absolute value bounds the loop while weekDate() takes the
    // direction from the sign.
    for (int i = 0; i < std::abs(weekCount); ++i) {
        expectedRequests.append(request(
                TimetableService::reportPath(classValue, Informatique, semester, weekDate(today, weekCount, i))));
    }
    QCOMPARE(sim.requestLog(), expectedRequests);

    std::unique_ptr<Schedule> schedule(loader.createSchedule(nullptr));
    const QStringList actual = describe(*schedule->getEvents());
    qDebug() << actual;
    QCOMPARE(actual, describe(expectedEvents(classValue, today, weekCount)));
}

void TestNavigation::endsWithoutLoading_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    // The number of requests sent before the import ends. The section question needs the start
    // page and the class question the class list, so cancelling them leaves 1 and 2; without a
    // week count nothing is fetched.
    QTest::addColumn<int>("pagesLoaded");

    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    const Answer section = Answer::choose(QStringLiteral("Informatique"));
    QTest::newRow("zero weeks") << QList<Answer>{Answer::weeks(0)} << 0;
    QTest::newRow("week question cancelled") << QList<Answer>{Answer::cancel()} << 0;
    QTest::newRow("section choice cancelled") << QList<Answer>{Answer::weeks(2), Answer::cancel()} << 1;
    QTest::newRow("class choice cancelled") << QList<Answer>{Answer::weeks(2), section, Answer::cancel()} << 2;
}

void TestNavigation::endsWithoutLoading()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(int, pagesLoaded);

    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    const QList<bool> results = download(loader, answers, std::make_shared<QList<SeenDialog>>());
    qDebug() << results << sim.requestLog();
    // A cancel is reported like a failure, with a single false.
    QCOMPARE(results, QList<bool>{false});
    QCOMPARE(sim.requestLog().size(), pagesLoaded);
    // Nothing more is asked for once the download has ended.
    QVERIFY(!requests.wait(500));
    QCOMPARE(sim.requestLog().size(), pagesLoaded);
}

// A week that fails halfway must fail the whole download, even though the first week has been read
// by then.
void TestNavigation::failedSecondWeek()
{
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    int reports = 0;
    // The simulator answers the second weekly report with an error.
    const QMetaObject::Connection connection =
            connect(&sim, &CampusSim::Server::requestReceived, this, [this, &reports](const QString& line) {
                // The counter goes up for report pages alone, since the right side of the
                // condition is evaluated only after the name has matched. At the second report the
                // fault is set while that request still waits for its answer.
                if (line.contains(QLatin1String("!GEDPUBLICREPORTS.html")) && ++reports == 2)
                    sim.setFault(Fault::Http500);
            });
    bool taken = false;
    connect(&loader, &ScheduleInternetLoader::loadFinished, this, [&loader, &taken](bool ok) {
        // What the card does: the events are taken only after a success.
        if (ok) {
            delete loader.createSchedule(nullptr);
            taken = true;
        }
    });
    const QList<bool> results = download(loader,
                                         {Answer::weeks(3), Answer::choose(QStringLiteral("Informatique")),
                                          Answer::choose(chosenClass)},
                                         std::make_shared<QList<SeenDialog>>());
    // The connected function writes to a local variable, while its context object, the test class,
    // lives on. It has to be disconnected before this function ends.
    disconnect(connection);
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{false});
    QCOMPARE(reports, 2);
    QVERIFY(!taken);
    QSignalSpy requests(&sim, &CampusSim::Server::requestReceived);
    QVERIFY(!requests.wait(500));
    // Start page, class list and two reports make four. The third week must not be asked for after
    // the second one failed.
    QCOMPARE(sim.requestLog().size(), 4);
}

void TestNavigation::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("connection refused") << Fault::Refuse;
    QTest::newRow("answer slower than the bounded wait") << Fault::Slow;
    QTest::newRow("HTTP 500") << Fault::Http500;
    QTest::newRow("body cut short") << Fault::CutBody;
}

void TestNavigation::faults()
{
    QFETCH(Fault, fault);
    // The loader gives up after 1.5 seconds, while the slow answer would take 20. The slow row
    // therefore ends by the timeout and not by a late page.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 1500);
    sim.setSlowDelayMs(20000);
    sim.setFault(fault);

    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    QElapsedTimer clock;
    clock.start();
    // The week count is the sole answer queued. A section choice opened from a broken page would
    // find no answer, which the answerer reports as a problem.
    const QList<bool> results = download(loader, {Answer::weeks(1)}, std::make_shared<QList<SeenDialog>>());
    qDebug() << results << sim.requestLog() << clock.elapsed() << "ms";
    QCOMPARE(results, QList<bool>{false});
    // At most one request, not exactly one: a refused connection need not reach the log, and
    // nothing may follow the failed start page.
    QVERIFY(sim.requestLog().size() <= 1);
}

void TestNavigation::pagesWithoutOptionsLeadOn()
{
    // Pages that are not what was expected are read all the same: no options, so the empty
    // choices send 0. A weekly page that is no report (no week heading) ends the download as
    // failed, instead of counting as a week without events.
    sim.setFault(Fault::Garbage);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const SeenDialogs seen = std::make_shared<QList<SeenDialog>>();
    const QList<bool> results
            = download(loader, {Answer::weeks(1), Answer::choose(QString()), Answer::choose(QString())}, seen);
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{false});
    // The zeros are what the empty choices turn into. The walk still goes through all three pages
    // and fails at the last, where a week is expected.
    QCOMPARE(sim.requestLog(), (QStringList{request(ReportPages::startPath()),
                                            request(ReportPages::classListPath(0, 0, Today)),
                                            request(ReportPages::reportPath(0, 0, 0, Today))}));
    QCOMPARE(seen->size(), 3);
    std::unique_ptr<Schedule> schedule(loader.createSchedule(nullptr));
    // After a failed download the loader holds no events, so the schedule made from it is empty.
    QCOMPARE(schedule->size(), 0);
}

void TestNavigation::hangingPageThenHealthyImport()
{
    // The start page's script never returns: that download runs out of time, and the next one,
    // with the same loader against a healthy service, goes through.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 2000);
    sim.setFault(QStringLiteral("timetable"), Fault::HangScript);
    // cleanup() resets the general fault without naming a page, so this guard takes back the one
    // set for the timetable page, even if a check below leaves the function early.
    auto healthy = qScopeGuard([this] { sim.setFault(QStringLiteral("timetable"), Fault::None); });
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    // No section answer is queued: the hanging page has to end the download before a choice could
    // be offered.
    QCOMPARE(download(loader, {Answer::weeks(1)}, std::make_shared<QList<SeenDialog>>()), QList<bool>{false});

    sim.setFault(QStringLiteral("timetable"), Fault::None);
    QSettings().remove(QStringLiteral("network/timeout_ms"));
    // Drops the request of the failed attempt, so that the count of 3 below belongs to the second
    // import alone.
    sim.clearRequestLog();
    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    const QList<bool> results = download(loader,
                                         {Answer::weeks(1), Answer::choose(QStringLiteral("Informatique")),
                                          Answer::choose(chosenClass)},
                                         std::make_shared<QList<SeenDialog>>());
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{true});
    QCOMPARE(sim.requestLog().size(), 3);
    std::unique_ptr<Schedule> schedule(loader.createSchedule(nullptr));
    const int classValue = TimetableService::classes(Informatique, TimetableService::AutumnSemester).value(chosenClass);
    QCOMPARE(describe(*schedule->getEvents()), describe(expectedEvents(classValue, Today, 1)));
}

void TestNavigation::stopDuringLoad()
{
    // Long enough that the end of the download within the test comes from the stop and not from
    // the answer.
    sim.setSlowDelayMs(20000);
    sim.setFault(Fault::Slow);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    QSignalSpy finished(&loader, &ScheduleInternetLoader::loadFinished);
    // Stops the download as soon as its first request reaches the server, while the page is still
    // on its way.
    connect(&sim, &CampusSim::Server::requestReceived, &loader, &ScheduleInternetLoader::stopDownload);
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputInt(1);
    loader.startDownload();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, LoadTimeoutMs);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Gives a second signal half a second to show up. A stopped download has to report its end
    // exactly once.
    QVERIFY(!finished.wait(500));
    QCOMPARE(finished.count(), 1);
}

void TestNavigation::restartDuringLoad()
{
    // A second download is started while the first one's start page is still coming, and that
    // page arrives while the second one asks for its week count: it must not be read as the
    // second download's page (which would open a section choice over the week question).
    sim.setSlowDelayMs(1500);
    sim.setFault(Fault::Slow);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    // The page object is found among the children of the loader. Its own loadFinished tells when
    // the first download's page has arrived, which the loader does not report.
    auto* page = loader.findChild<WebPage*>();
    QVERIFY(page);
    QSignalSpy pages(page, &WebPage::loadFinished);
    QSignalSpy finished(&loader, &ScheduleInternetLoader::loadFinished);
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputInt(1);
    loader.startDownload();
    // The first request must have reached the server before the fault is lifted. It is then the
    // one answered late, while the requests of the second download are answered at once.
    QTRY_COMPARE_WITH_TIMEOUT(sim.requestLog().size(), 1, LoadTimeoutMs);
    sim.setFault(Fault::None);

    // The second week question is held open until the first download's page is in; a section
    // choice opened over it would take the answer meant for the week question, and fail.
    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    const SeenDialogs seen = std::make_shared<QList<SeenDialog>>();
    answerInOrder(dialogs, {Answer::weeks(1)}, seen);
    dialogs.holdUntil([&pages] { return !pages.isEmpty(); });
    answerInOrder(dialogs, {Answer::choose(QStringLiteral("Informatique")), Answer::choose(chosenClass)}, seen);
    loader.startDownload();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, LoadTimeoutMs);
    qDebug() << finished << dialogs.seen() << sim.requestLog();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // The first value seen is already true: the download that was replaced does not report a
    // failure of its own.
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(seen->size(), 3);
    QCOMPARE(seen->at(0).label, QStringLiteral("How many weeks do you wish to download ?"));
    // One request from the download given up and three from the one that replaced it.
    QCOMPARE(sim.requestLog().size(), 4);
    std::unique_ptr<Schedule> schedule(loader.createSchedule(nullptr));
    const int classValue = TimetableService::classes(Informatique, TimetableService::AutumnSemester).value(chosenClass);
    QCOMPARE(describe(*schedule->getEvents()), describe(expectedEvents(classValue, Today, 1)));
}

// The question is cancelled at once, so no page is fetched and the loader needs no fixed date.
void TestNavigation::frenchDialog()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&translator);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    const SeenDialogs seen = std::make_shared<QList<SeenDialog>>();
    const QList<bool> results = download(loader, {Answer::cancel()}, seen);
    // Removed before the checks, so that a failed one does not leave the function with French
    // still installed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(results, QList<bool>{false});
    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->at(0).title, QStringLiteral("Question"));
    QCOMPARE(seen->at(0).label, QStringLiteral("Combien de semaines voulez-vous télécharger?"));
}

// The web engine must be prepared before the application object exists.
void TestNavigation::pageSentElsewhereFails()
{
    // The report service's page goes on to another name of its host, which the import was not
    // told about: no section is offered from there.
    sim.setPageScript(QStringLiteral("timetable"),
                      QStringLiteral("if (location.hostname == '127.0.0.1')"
                                     " location.replace('http://localhost:' + location.port + location.pathname"
                                     " + location.search);"));
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const SeenDialogs seen = std::make_shared<QList<SeenDialog>>();
    const QList<bool> results = download(loader, {Answer::weeks(1)}, seen);
    qDebug() << results << sim.requestLog();
    QCOMPARE(results, QList<bool>{false});
    // The redirected address leads to the same simulator, so a page fetched from there would be a
    // second entry in this log.
    QCOMPARE(sim.requestLog(), QStringList{request(TimetableService::startPath())});
    // The week question alone was shown; a section choice would have been the second dialog.
    QCOMPARE(seen->size(), 1);
}

void TestNavigation::pagesStopOnceRead()
{
    int pings = 0;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&pings](const QString& line) {
        if (line.startsWith(QLatin1String("GET /ping")))
            ++pings;
    });
    sim.setPageScript(QStringLiteral("timetable"), TestSupport::pingingScript());
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    const QList<bool> results = download(loader,
                                         {Answer::weeks(2), Answer::choose(QStringLiteral("Informatique")),
                                          Answer::choose(chosenClass)},
                                         std::make_shared<QList<SeenDialog>>());
    QCOMPARE(results, QList<bool>{true});
    // Every page's script ran while it loaded; none runs on once the import has its weeks.
    QVERIFY(pings >= 4);
    QVERIFY2(TestSupport::fallsQuiet([&pings] { return pings; }), qPrintable(QString::number(pings)));
    // The counting function refers to a local variable, so the connection must not outlive this
    // function.
    disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr);
}

void TestNavigation::reimportAsksNothing_data()
{
    QTest::addColumn<int>("weekCount");
    QTest::newRow("one week") << 1;
    QTest::newRow("three weeks ahead") << 3;
    QTest::newRow("three weeks back") << -3;
}

// The remembered choices walk the same pages as the answers that gave them, and no dialog opens.
void TestNavigation::reimportAsksNothing()
{
    QFETCH(int, weekCount);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const int semester = TimetableService::AutumnSemester;
    const QString chosenClass = className(Informatique, semester, 1);
    const int classValue = TimetableService::classes(Informatique, semester).value(chosenClass);
    // The choices keep the section by its value but the class by its name. The class value in the
    // expected requests has to be found again on the class list page.
    const ImportChoices choices{Informatique, chosenClass, weekCount};

    const QList<ScheduleInternetLoader::Outcome> outcomes = reimport(loader, choices);
    qDebug() << outcomes << sim.requestLog();
    QCOMPARE(outcomes, QList<ScheduleInternetLoader::Outcome>{ScheduleInternetLoader::Imported});
    // By the time the outcome is reported, the loader must be ready for the next walk.
    QVERIFY(!loader.isRunning());
    QStringList expectedRequests{request(TimetableService::startPath()),
                                 request(TimetableService::classListPath(Informatique, semester, Today))};
    for (int i = 0; i < std::abs(weekCount); ++i)
        expectedRequests.append(request(
                TimetableService::reportPath(classValue, Informatique, semester, weekDate(Today, weekCount, i))));
    QCOMPARE(sim.requestLog(), expectedRequests);
    QCOMPARE(describe(loader.downloadedEvents()), describe(expectedEvents(classValue, Today, weekCount)));
    // The loader gives back the same choices it was started with, so they can be remembered again
    // without a change.
    QCOMPARE(loader.choices(), choices);
}

void TestNavigation::reimportStopsAtWhatIsNoLongerListed_data()
{
    QTest::addColumn<ImportChoices>("choices");
    // Shows at which page the walk notices the loss: a missing section on the start page, after 1
    // request, and a missing class on the class list, after 2. No report is fetched in either
    // case.
    QTest::addColumn<int>("requests");
    const QString listed = className(Informatique, TimetableService::AutumnSemester);
    QTest::newRow("a section gone") << ImportChoices{942000, listed, 2} << 1;
    // The filter page's semesters are options too, but no section.
    QTest::newRow("a semester's value for the section")
        << ImportChoices{TimetableService::AutumnSemester, listed, 2} << 1;
    QTest::newRow("a class gone") << ImportChoices{Informatique, "Informatique, Bachelor semestre 42", 2} << 2;
    // This class exists, but the walk asks for the list of the autumn semester that the date calls
    // for, where a spring class does not appear.
    QTest::newRow("a class of the other semester")
        << ImportChoices{Informatique, className(Informatique, TimetableService::SpringSemester), 2} << 2;
}

void TestNavigation::reimportStopsAtWhatIsNoLongerListed()
{
    QFETCH(ImportChoices, choices);
    QFETCH(int, requests);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const QList<ScheduleInternetLoader::Outcome> outcomes = reimport(loader, choices);
    qDebug() << outcomes << sim.requestLog();
    // Has to be distinct from Failed: the service answered properly, and what was remembered is no
    // longer offered.
    QCOMPARE(outcomes, QList<ScheduleInternetLoader::Outcome>{ScheduleInternetLoader::NotListed});
    QCOMPARE(sim.requestLog().size(), requests);
    QVERIFY(loader.downloadedEvents().isEmpty());
}

void TestNavigation::reimportFails_data()
{
    QTest::addColumn<Fault>("fault");
    // The request from which on the service misbehaves, counted from 1.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("requests");
    QTest::newRow("filter page answered 500") << Fault::Http500 << 1 << 1;
    // Such a page lists nothing; it does not tell that the section went.
    QTest::newRow("maintenance notice for the filter page") << Fault::Maintenance << 1 << 1;
    QTest::newRow("maintenance notice for the class list") << Fault::Maintenance << 2 << 2;
    // Requests 1 and 2 are the start page and the class list and request 3 is the first week, so
    // the fault from 4 on hits the second week.
    QTest::newRow("second week cut short") << Fault::CutBody << 4 << 4;
}

void TestNavigation::reimportFails()
{
    QFETCH(Fault, fault);
    QFETCH(int, from);
    QFETCH(int, requests);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    // A request is told before it is answered: the fault set then is its answer.
    int received = 0;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&](const QString&) {
        // True for one request only, but the fault then stays set, so a repeated attempt would
        // meet it as well.
        if (++received == from)
            sim.setFault(fault);
    });
    // Declared after the counter and therefore run before the counter goes away, on an early
    // return too.
    auto disconnectLater = qScopeGuard([this] { disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr); });
    // Asks for three weeks so that a request would still be due after the failing one. In each row
    // the log ends at the request that went wrong.
    const QList<ScheduleInternetLoader::Outcome> outcomes
        = reimport(loader, {Informatique, className(Informatique, TimetableService::AutumnSemester), 3});
    qDebug() << outcomes << sim.requestLog();
    QCOMPARE(outcomes, QList<ScheduleInternetLoader::Outcome>{ScheduleInternetLoader::Failed});
    QCOMPARE(sim.requestLog().size(), requests);
}

// The user's import gives up a walk made by itself, whose pages are then dropped; and no walk by
// itself begins while the user's import runs, its questions included.
void TestNavigation::oneWalkAtATime()
{
    sim.setSlowDelayMs(1000);
    sim.setFault(Fault::Slow);
    QWidget card;
    ScheduleInternetLoader loader(&card);
    loader.setToday(Today);
    const QString chosenClass = className(Informatique, TimetableService::AutumnSemester);
    const ImportChoices choices{Informatique, chosenClass, 1};
    QSignalSpy byItself(&loader, &ScheduleInternetLoader::reimportFinished);
    QSignalSpy asked(&loader, &ScheduleInternetLoader::loadFinished);
    QVERIFY(loader.startReimport(choices));
    QVERIFY(loader.isRunning());
    // A second walk is refused while the first runs, even with the same choices, and the running
    // one is not disturbed.
    QVERIFY(!loader.startReimport(choices));
    // Makes sure a page is really on its way when the user's import starts; otherwise there would
    // be no late page to ignore.
    QTRY_COMPARE_WITH_TIMEOUT(sim.requestLog().size(), 1, LoadTimeoutMs);

    // Both variables start with values that fail the checks below, so a question that never opened
    // cannot pass unnoticed.
    bool startedDuringQuestion = true;
    int givenUpBeforeQuestion = -1;
    TestSupport::DialogAnswerer dialogs;
    dialogs.input([&](QInputDialog* dialog) {
        // Counted while the question is open: a value of 1 proves that the walk was given up
        // before the user was asked, not after.
        givenUpBeforeQuestion = byItself.count();
        startedDuringQuestion = loader.startReimport(choices);
        dialog->reject();
    });
    // Returns after the dialog has been rejected, so the results can be checked without waiting.
    loader.startDownload();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(givenUpBeforeQuestion, 1);
    QCOMPARE(byItself.at(0).at(0).value<ScheduleInternetLoader::Outcome>(), ScheduleInternetLoader::Failed);
    QVERIFY(!startedDuringQuestion);
    QCOMPARE(asked.count(), 1);
    QVERIFY(!loader.isRunning());

    // The slow page of the walk given up comes in, and is not read.
    sim.setFault(Fault::None);
    // Two seconds cover the delay of one second, so the late page has had time to arrive. It must
    // cause neither a second outcome nor a further request.
    QVERIFY(!byItself.wait(2000));
    QCOMPARE(byItself.count(), 1);
    QCOMPARE(sim.requestLog().size(), 1);

    // The same loader then completes a walk with the same choices: neither the walk given up nor
    // the cancelled import leaves it blocked.
    QCOMPARE(reimport(loader, choices), QList<ScheduleInternetLoader::Outcome>{ScheduleInternetLoader::Imported});
}

VELMORA_TEST_MAIN(TestNavigation)

#include "tst_navigation.moc"
