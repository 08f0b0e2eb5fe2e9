/*
 * Checks the timetable card, CourseWidget, and the import it starts, alone and inside the
 * dashboard, HomeWidget. A test builds a Schedule in memory or seeds one on disk, puts a card on
 * it, finds the card's widgets by their place in its grid, then drives the card by state calls,
 * refreshes at a chosen moment or mouse presses. The import tests download from a simulated campus
 * server, while a DialogAnswerer made beforehand answers the questions that open within the press.
 * They compare the outcome with what the simulator itself computes, in memory and in the file read
 * back. Server, data folder and settings are shared by the tests, so a test that sets a server
 * fault clears it again through a scope guard.
 */
#include "testsupport.h"

#include "campussim.h"
#include "timetableservice.h"

#include "app/homewidget.h"
#include "app/process.h"
#include "import/importchoices.h"
#include "import/scheduleinternetloader.h"
#include "platform/settings.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"
#include "widgets/statusicon.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMovie>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QtTest>

// QTest keeps the cells of a data table as QVariant, so a type used in addColumn() and QFETCH has
// to be declared here. With Event declared, QVector<Event> works as a column too.
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(CampusSim::Fault)

using CampusSim::TimetableService;

namespace {

// A fixed "now" still ahead of the real clock, so that the card's own refreshes at the real
// time see the same events as the ones the tests make at this moment.
QDateTime morningAhead()
{
    // Depends on the date alone, so separate calls on one day give the same moment.
    // nextEventTexts() relies on that: its rows and its body each call this for themselves.
    return QDateTime(QDate::currentDate().addDays(10), QTime(9, 0));
}

// Takes the rooms before the type, the other way round than TestSupport::makeEvent(), since most
// events here name a room and stay a Course. The notes keep their default, an empty list.
Event makeEvent(const QString& name, const QDateTime& start, const QDateTime& end,
                const QStringList& locations = QStringList(), Event::Type type = Event::Course)
{
    return TestSupport::makeEvent(name, start, end, type, locations);
}

// An event that is always still to come, whenever the test runs.
Event comingEvent(const QStringList& locations)
{
    // Three days ahead is neither today nor tomorrow: changedRoomMark() refreshes the card at
    // 23:59 today and at 00:00 tomorrow, and this event is still the next one both times. It also
    // lies before morningAhead(), which is ten days ahead.
    const QDate day = QDate::currentDate().addDays(3);
    return makeEvent("Analyse II", QDateTime(day, QTime(10, 15)), QDateTime(day, QTime(12, 0)), locations);
}

// Borrowed pointers to widgets the card owns, valid only while the card lives; one that was not
// found stays null. The tests fetch them once and read them again after each change of state,
// which works because the card keeps its widgets and only shows, hides or rewrites them.
struct Parts {
    QLabel* caption = nullptr;
    QLabel* main = nullptr;
    QLabel* time = nullptr;
    QPushButton* room = nullptr;
    QPushButton* week = nullptr;
    QLabel* icon = nullptr;
};

// Null for a position nothing occupies, and also for one that holds a nested layout, whose item
// has no widget. A widget that spans several cells is found from any of them.
QWidget* cell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// The card's widgets found by where they sit in its grid; the status icon is the one label
// outside it.
Parts partsOf(CourseWidget& card)
{
    Parts p;
    // With another kind of layout the result stays all null. construction() checks each pointer
    // before it uses one, so such a change shows there as a failure and not as a crash.
    auto* grid = qobject_cast<QGridLayout*>(card.layout());
    if (!grid)
        return p;
    p.caption = qobject_cast<QLabel*>(cell(grid, 0, 0));
    p.main = qobject_cast<QLabel*>(cell(grid, 1, 1));
    p.time = qobject_cast<QLabel*>(cell(grid, 2, 0));
    p.room = qobject_cast<QPushButton*>(cell(grid, 2, 2));
    p.week = qobject_cast<QPushButton*>(cell(grid, 3, 0));
    // The grid does not manage the status icon, so indexOf() gives -1 for it. The search stops at
    // direct children to leave out labels inside other widgets; were there two labels outside the
    // grid, the last one would win.
    for (QLabel* label : card.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (grid->indexOf(label) < 0)
            p.icon = label;
    }
    return p;
}

// The same label as Parts::icon, cast to its own class for the tests that ask about the error
// display; null when the label is not a StatusIcon.
StatusIcon* statusOf(CourseWidget& card)
{
    return qobject_cast<StatusIcon*>(partsOf(card).icon);
}

// How long the cards under test show an error: the user's 5 s is checked once
// (errorReturnsOnlyWithEvents), not waited out.
const int ShortErrorDisplayMs = 100;

// An import started by the press asks its first question before the press returns. So the
// DialogAnswerer must exist and have its answers queued beforehand, and the state can be checked
// right afterwards.
void pressCard(CourseWidget& card)
{
    // The caption label does not take presses: they reach the card, as anywhere off the buttons.
    QTest::mousePress(&card, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

// A missing file reads as empty bytes. That lets a test compare before and after even where no
// timetable was stored: empty both times means that no content was written.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The day the imports of these tests take for today: a Tuesday of the autumn semester.
const QDate ImportDay(2010, 9, 14);

// The classes of a section that an import on ImportDay offers, by name.
QMap<QString, int> classesOf(const QString& section)
{
    // The map is sorted by name, so firstKey() and first() are the name and the number of the same
    // class, the alphabetically first. The tests pick their class that way instead of naming one.
    return TimetableService::classes(TimetableService::sections().value(section), TimetableService::AutumnSemester);
}

// The card's import runs on ImportDay instead of the real date.
bool importOnFixedDay(CourseWidget& card)
{
    // Has to run before the import starts. The expected events are computed for ImportDay, so an
    // import on the real date would ask for other weeks. The result is false when the card has no
    // loader, which callers check with QVERIFY.
    auto* loader = card.findChild<ScheduleInternetLoader*>();
    if (loader)
        loader->setToday(ImportDay);
    return loader;
}

// Queues the answers to the import's dialogs: "reject", "int:<n>" or "item:<text>".
void answerImport(TestSupport::DialogAnswerer& dialogs, const QStringList& answers)
{
    // The queue must match the dialogs one for one, in order: an answer left over counts as a
    // problem just as a dialog without an answer does. "int:2" is cut after four characters and
    // gives 2, "item:Informatique" after five and gives the name; "reject" queues a null text,
    // which cancels.
    for (const QString& answer : answers) {
        if (answer == QLatin1String("reject"))
            dialogs.inputText(QString());
        else if (answer.startsWith(QLatin1String("int:")))
            dialogs.inputInt(answer.mid(4).toInt());
        else
            dialogs.inputText(answer.mid(5));
    }
}

// A timetable on disk, loaded the way the main window loads it.
void seedStoredTimetable(const QString& file)
{
    // Two events result, one three days ahead and this one ten days ahead, hence the size of 2
    // that later tests expect when an import must leave the timetable alone.
    const QDateTime later = morningAhead();
    Schedule seed(QVector<Event>{comingEvent({"CO 1"}), makeEvent("Kept by hand", later, later.addSecs(3600))},
                  nullptr);
    // The tests then load through a Schedule that was given no file name, so `file` has to be the
    // place where such a Schedule looks by itself, schedule.xml in the pinned data folder.
    seed.setFileName(file);
    QVERIFY(seed.save());
}

} // namespace

// QTest runs the slots in the order of their declaration on one object, so the server's faults and
// log, the settings and schedule.xml carry over from test to test. Each test therefore sets up
// what it depends on. A slot named after another with _data added fills that test's table, and the
// test runs once per row.
class TestCourse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void construction_data();
    void construction();
    void stateDisplays();
    void nextEventTexts_data();
    void nextEventTexts();
    void roomButton_data();
    void roomButton();
    void changedRoomMark_data();
    void changedRoomMark();
    void changedRoomMarkHoldsForTheDay();
    void updateOnlyInNormal();
    void frenchTexts();
    void refreshesOnChangeAndTimer();
    void geometry_data();
    void geometry();

    void pressInNormalDoesNothing();
    void pressAsksForWeeks_data();
    void pressAsksForWeeks();
    void errorReturnsOnlyWithEvents();
    void singleRoomOpensMap();
    void severalRoomsOfferChoice_data();
    void severalRoomsOfferChoice();
    void importReplacesTimetable();
    void failedImportKeepsTimetable_data();
    void failedImportKeepsTimetable();
    void failedSaveAfterImportIsSaid();
    void pressStopsRunningImport_data();
    void pressStopsRunningImport();
    void weeklyPageMustBeAReport_data();
    void weeklyPageMustBeAReport();
    void retryDuringErrorDisplayKeepsUpdating();
    void manualImportAndRemovals_data();
    void manualImportAndRemovals();
    void importByItselfFillsTheCard_data();
    void importByItselfFillsTheCard();

    void dashboardPlacesCourse();
    void dashboardPassesRequests();

private:
    // The temporary folder is removed with the test object. Members go in reverse order, so the
    // server is gone before the folder is.
    QTemporaryDir dataDir;
    CampusSim::Server server;
};

// The environment is pinned first so that the settings written for the server are written under
// the test's own paths, not the user's. When a check fails here, QTest runs none of the tests.
void TestCourse::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(server.start());
    server.applyToSettings();
}

// The expected state is kept as an int because currentState() is compared as one and QCOMPARE
// wants the same type on both sides.
void TestCourse::construction_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<int>("state");
    QTest::newRow("empty timetable") << QVector<Event>() << int(CourseWidget::PressToConfig);
    // Past events still make a timetable: the card starts in Normal and says that nothing follows,
    // rather than offering a download as it does for an empty one.
    const QDateTime past(QDate(2011, 3, 7), QTime(9, 0));
    QTest::newRow("past events only")
        << QVector<Event>{makeEvent("Old", past, past.addSecs(3600))} << int(CourseWidget::Normal);
}

void TestCourse::construction()
{
    QFETCH(QVector<Event>, events);
    QFETCH(int, state);

    Schedule schedule(events, nullptr);
    CourseWidget card(nullptr, &schedule);
    // The size the card has on a dashboard of 800 x 424, see dashboardPlacesCourse().
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    QCOMPARE(card.objectName(), QStringLiteral("coursewidget"));
    QVERIFY(card.styleSheet().contains("QFrame#coursewidget"));
    QCOMPARE(card.currentState(), state);

    const Parts p = partsOf(card);
    // The lines below dereference these pointers, so a widget missing from its cell has to end the
    // test here.
    QVERIFY(p.caption && p.main && p.time && p.room && p.week && p.icon);
    QCOMPARE(p.caption->text(), QStringLiteral("Agenda"));
    QCOMPARE(p.caption->objectName(), QStringLiteral("caption"));
    QCOMPARE(p.main->objectName(), QStringLiteral("white"));
    QCOMPARE(p.time->objectName(), QStringLiteral("white"));
    QCOMPARE(p.room->objectName(), QStringLiteral("redButton"));
    QCOMPARE(p.week->objectName(), QStringLiteral("redButton"));
    QCOMPARE(p.week->text(), QStringLiteral("Week"));
    QVERIFY(p.main->wordWrap());
    QCOMPARE(p.main->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(p.main->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(p.room->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(p.room->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(p.icon->minimumSize(), QSize(40, 40));
    QCOMPARE(p.icon->maximumSize(), QSize(40, 40));
    QVERIFY(p.icon->hasScaledContents());
    QVERIFY(p.icon->isHidden());

    auto* grid = qobject_cast<QGridLayout*>(card.layout());
    QCOMPARE(grid->columnStretch(0), 0);
    QCOMPARE(grid->columnStretch(1), 10);
    QCOMPARE(grid->columnStretch(2), 10);
    QCOMPARE(grid->columnStretch(3), 0);
    // The main text begins in column 1, so the first cell of its row stays empty.
    QCOMPARE(cell(grid, 1, 0), nullptr);
    // The four numbers read row, column, rows spanned, columns spanned. The room button's {2, 2,
    // 2, 1} means that it starts in row 2, column 2 and reaches down over row 3, beside both the
    // time and the week button. partsOf() depends on these places, so moving a widget means
    // changing both.
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(p.caption), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 3}));
    grid->getItemPosition(grid->indexOf(p.main), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 1, 1, 2}));
    grid->getItemPosition(grid->indexOf(p.time), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 0, 1, 2}));
    grid->getItemPosition(grid->indexOf(p.room), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({2, 2, 2, 1}));
    grid->getItemPosition(grid->indexOf(p.week), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({3, 0, 1, 2}));

    // The week button tells the two states apart: Normal offers it even when no event follows,
    // PressToConfig hides it. The time and the room button need an event to show.
    if (state == CourseWidget::PressToConfig) {
        QCOMPARE(p.main->text(), QStringLiteral("Press to download schedule."));
        QVERIFY(p.time->isHidden());
        QVERIFY(p.room->isHidden());
        QVERIFY(p.week->isHidden());
    } else {
        QCOMPARE(p.main->text(), QStringLiteral("No next events."));
        QVERIFY(p.time->isHidden());
        QVERIFY(p.room->isHidden());
        QVERIFY(p.week->isVisible());
    }
}

// Takes one card through its four states by calling them directly, without an import. goNormal()
// follows goError() at once, long before the error display would end by itself.
void TestCourse::stateDisplays()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    const Parts p = partsOf(card);

    card.goUpdating();
    QCOMPARE(card.currentState(), int(CourseWidget::Updating));
    QCOMPARE(p.main->text(), QStringLiteral("Please wait...\nPush to abort."));
    QVERIFY(p.icon->isVisible());
    QVERIFY(p.icon->movie());
    QCOMPARE(p.icon->movie()->fileName(), QStringLiteral(":/images/loading.gif"));
    QCOMPARE(p.icon->movie()->state(), QMovie::Running);
    QVERIFY(p.time->isHidden() && p.room->isHidden() && p.week->isHidden());

    card.goError();
    QCOMPARE(card.currentState(), int(CourseWidget::Error));
    QCOMPARE(p.main->text(), QStringLiteral("Internet schedule download failed.\nPress to retry."));
    QVERIFY(p.icon->isVisible());
    // The icon shows either the running movie or a still picture, so entering Error has to take
    // the movie off the label.
    QVERIFY(!p.icon->movie());
    // QPixmap has no comparison of its own; as images the two are compared by their content.
    QCOMPARE(p.icon->pixmap().toImage(), QPixmap(":/images/warning.png").toImage());
    QVERIFY(p.time->isHidden() && p.room->isHidden() && p.week->isHidden());

    card.goNormal();
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
    QVERIFY(p.icon->isHidden());
    QVERIFY(p.main->isVisible() && p.time->isVisible() && p.room->isVisible() && p.week->isVisible());
    QCOMPARE(p.main->text(), QStringLiteral("<b>Analyse II (course)</b>"));
    QCOMPARE(p.room->text(), QStringLiteral("CO 1"));

    card.goPressToConfig();
    QCOMPARE(card.currentState(), int(CourseWidget::PressToConfig));
    QCOMPARE(p.main->text(), QStringLiteral("Press to download schedule."));
    QVERIFY(p.icon->isHidden());
    QVERIFY(p.time->isHidden() && p.room->isHidden() && p.week->isHidden());
}

void TestCourse::nextEventTexts_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("time");

    // Every row is built around this moment, 09:00, the same one the test passes to refresh().
    // "later today" starts 3600 s later and so reads 10:00, and one second from now still reads
    // 09:00, as the seconds are not shown.
    const QDateTime now = morningAhead();
    const QDate day = now.date();
    // Kept in a variable because the row's expected text needs the event's own dateString(), whose
    // wording is not spelled out here.
    const Event later = makeEvent("Physique", QDateTime(day.addDays(2), QTime(13, 15)),
                                  QDateTime(day.addDays(2), QTime(15, 0)), {"CE 3"}, Event::Exercice);
    QTest::newRow("later today")
        << makeEvent("Analyse II", now.addSecs(3600), now.addSecs(2 * 3600), {"CO 1"})
        << "<b>Analyse II (course)</b>" << "10:00 - 11:00";
    QTest::newRow("one second from now")
        << makeEvent("Analyse II", now.addSecs(1), now.addSecs(3600), {"CO 1"})
        << "<b>Analyse II (course)</b>" << "09:00 - 10:00";
    // Starts at 08:00 the next day, only 23 hours after `now`. Together with the row at 00:05 it
    // shows that "Tomorrow" goes by the calendar date and not by a distance of 24 hours.
    QTest::newRow("tomorrow")
        << makeEvent("Analyse II", now.addDays(1).addSecs(-3600), now.addDays(1), {"CO 1"})
        << "<b>Analyse II (course)</b>" << "Tomorrow\n08:00 - 09:00";
    QTest::newRow("tomorrow just after midnight")
        << makeEvent("Night lab", QDateTime(day.addDays(1), QTime(0, 5)),
                     QDateTime(day.addDays(1), QTime(1, 0)), {"BC 07"}, Event::Practical)
        << "<b>Night lab (practical)</b>" << "Tomorrow\n00:05 - 01:00";
    QTest::newRow("in two days") << later << "<b>Physique (exercice)</b>"
                                 << later.dateString() + "\n13:15 - 15:00";
    // The title is shown as rich text with the card's own bold tags, so markup in an event's name
    // has to arrive escaped, or it would be taken as formatting.
    QTest::newRow("markup in the title")
        << makeEvent("Analyse <i>II</i>", now.addSecs(3600), now.addSecs(2 * 3600), {"CO 1"})
        << "<b>Analyse &lt;i&gt;II&lt;/i&gt; (course)</b>" << "10:00 - 11:00";
}

void TestCourse::nextEventTexts()
{
    const QDateTime now = morningAhead();
    QFETCH(Event, event);
    QFETCH(QString, title);
    QFETCH(QString, time);

    // Ran from 08:00 to 08:59 and stands first in the schedule, so the card has to pass over it to
    // reach the row's event.
    const Event past = makeEvent("Done", now.addSecs(-3600), now.addSecs(-60), {"Old room"});
    Schedule schedule(QVector<Event>{past, event}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    // The refresh at `now` comes after show() and right before the widgets are read, so that the
    // texts are those of this moment and not of the real time.
    card.refresh(now);
    const Parts p = partsOf(card);

    if (p.main->text() != title || p.time->text() != time)
        qDebug() << "shown:" << p.main->text() << p.time->text();
    QCOMPARE(p.main->text(), title);
    QCOMPARE(p.main->textFormat(), Qt::RichText);
    QCOMPARE(p.time->text(), time);
    QVERIFY(p.time->isVisible());
    QVERIFY(p.room->isVisible());
    QVERIFY(p.week->isVisible());
    QCOMPARE(p.room->text(), event.locations.join('\n'));
}

// The button shows the rooms joined by line breaks, and what counts is whether that text is empty.
// {""} joins to an empty text, so the placeholder shows and the button is disabled; {"", ""} joins
// to a lone line break, which is not empty, so the button stays enabled.
void TestCourse::roomButton_data()
{
    QTest::addColumn<QStringList>("locations");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one room") << QStringList{"CO 1"} << "CO 1" << true;
    QTest::newRow("three rooms") << QStringList{"CO 1", "CO 2", "CM 1 221"} << "CO 1\nCO 2\nCM 1 221" << true;
    QTest::newRow("no room") << QStringList() << "No specified\nroom." << false;
    QTest::newRow("one empty room") << QStringList{""} << "No specified\nroom." << false;
    QTest::newRow("two empty rooms") << QStringList{"", ""} << "\n" << true;
}

void TestCourse::roomButton()
{
    const QDateTime now = morningAhead();
    QFETCH(QStringList, locations);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    Schedule schedule(QVector<Event>{makeEvent("Analyse II", now.addSecs(60), now.addSecs(3600), locations)},
                      nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    card.refresh(now);
    const Parts p = partsOf(card);
    QCOMPARE(p.room->text(), text);
    QCOMPARE(p.room->isEnabled(), enabled);
    QVERIFY(p.room->isVisible());
}

void TestCourse::changedRoomMark_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("text");  // the room button's, the mark included
    QTest::addColumn<QString>("note");  // what the button and the card tell assistive technology besides

    // The mark follows the last room, even where another room is the one that changed or went
    // away.
    const QString mark = CourseWidget::changedRoomMark();
    QTest::newRow("room changed") << QStringList{"CO 1"} << QStringList{"CO 2"} << false << "CO 2" + mark
                                  << "Room changed today: it was CO 1.";
    QTest::newRow("one room of two changed") << QStringList{"CO 1", "CO 2"} << QStringList{"CO 1", "CO 3"} << false
                                             << "CO 1\nCO 3" + mark << "Room changed today: it was CO 1, CO 2.";
    QTest::newRow("one room of two taken away") << QStringList{"CO 1", "CO 2"} << QStringList{"CO 1"} << false
                                                << "CO 1" + mark << "Room changed today: it was CO 1, CO 2.";
    QTest::newRow("a room where none was") << QStringList() << QStringList{"CO 2"} << false << "CO 2" + mark
                                           << "Room changed today: none was given before.";
    QTest::newRow("no room any more") << QStringList{"CO 1"} << QStringList() << false << "No specified\nroom." + mark
                                      << "Room changed today: it was CO 1.";
    // The time differs as well as the room, and the new event is still recognised as the earlier
    // one moved. The next row is the counterpart: a new time with the same room earns no mark.
    QTest::newRow("moved to another room") << QStringList{"CO 1"} << QStringList{"CE 4"} << true << "CE 4" + mark
                                           << "Room changed today: it was CO 1.";
    QTest::newRow("moved, same room") << QStringList{"CO 1"} << QStringList{"CO 1"} << true << "CO 1" << QString();
    // Rooms are compared regardless of their order, though the button shows them in the new one.
    QTest::newRow("same rooms in another order") << QStringList{"CO 1", "CO 2"} << QStringList{"CO 2", "CO 1"} << false
                                                 << "CO 2\nCO 1" << QString();
}

void TestCourse::changedRoomMark()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(bool, moved);
    QFETCH(QString, text);
    QFETCH(QString, note);

    // The schedule starts with the rooms of before, and replaceAll() then plays the part of an
    // import that brings the same course with the rooms of after.
    Schedule schedule(QVector<Event>{comingEvent(before)}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    Event imported = comingEvent(after);
    // Moves the event from 10:15 - 12:00 to 12:15 - 14:00 of the same day.
    if (moved) {
        imported.start = imported.start.addSecs(2 * 3600);
        imported.end = imported.end.addSecs(2 * 3600);
    }
    schedule.replaceAll({imported});

    const Parts p = partsOf(card);
    const QString rooms = after.join(", ");
    const QDate today = QDate::currentDate();
    // The last minute of the day on which the change came in: the mark still has to be there.
    card.refresh(QDateTime(today, QTime(23, 59)));
    QCOMPARE(p.room->text(), text);
    QCOMPARE(p.room->toolTip(), note);
    // Rooms and note may each be empty, and trimming removes the space the join leaves then.
    // Without a room the note stands alone, without a note the rooms do.
    QCOMPARE(p.room->accessibleDescription(), QStringList({rooms, note}).join(' ').trimmed());
    QVERIFY2(card.accessibleDescription().endsWith(note), qPrintable(card.accessibleDescription()));

    // The next day the mark is gone: the room is just the room.
    card.refresh(QDateTime(today.addDays(1), QTime(0, 0)));
    // The row's text contains the mark where one is expected; taking it out gives the plain text,
    // and for rows without a mark nothing changes.
    QCOMPARE(p.room->text(), QString(text).remove(CourseWidget::changedRoomMark()));
    QCOMPARE(p.room->toolTip(), QString());
    QCOMPARE(p.room->accessibleDescription(), rooms);
    QVERIFY(!card.accessibleDescription().contains("Room changed"));
}

void TestCourse::changedRoomMarkHoldsForTheDay()
{
    const QString mark = CourseWidget::changedRoomMark();
    Schedule schedule(QVector<Event>(), nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    const Parts p = partsOf(card);

    // A first import changes nothing: it fills an empty timetable.
    schedule.replaceAll({comingEvent({"CO 1"})});
    card.goNormal();
    QCOMPARE(p.room->text(), QStringLiteral("CO 1"));
    schedule.replaceAll({comingEvent({"CO 2"})});
    // Read without a refresh in between: the card follows the schedule's change before
    // replaceAll() returns.
    QCOMPARE(p.room->text(), "CO 2" + mark);
    // Another import of the day that brings the same finds no change; the day's mark stays.
    schedule.replaceAll({comingEvent({"CO 2"})});
    QCOMPARE(p.room->text(), "CO 2" + mark);
    QCOMPARE(p.room->toolTip(), QStringLiteral("Room changed today: it was CO 1."));
    // Changed back, it says so.
    schedule.replaceAll({comingEvent({"CO 1"})});
    // The comparison is with the rooms just before this import, CO 2, and not with those the day
    // began with. So a return to CO 1 counts as another change.
    QCOMPARE(p.room->text(), "CO 1" + mark);
    QCOMPARE(p.room->toolTip(), QStringLiteral("Room changed today: it was CO 2."));
    // The user's removal of the event takes the mark with it.
    schedule.removeEvent(&schedule.getEvents()->at(0));
    // No event is left, so the text is empty; the "No specified" placeholder is for an event
    // without a room.
    QCOMPARE(p.room->text(), QString());
}

// Refreshing must not overwrite the message of the Error or Updating state, since the card's timer
// can fire in either of them. Only in Normal do the texts follow the timetable.
void TestCourse::updateOnlyInNormal()
{
    const QDateTime now = morningAhead();
    Schedule schedule(QVector<Event>{makeEvent("Analyse II", now.addSecs(60), now.addSecs(3600), {"CO 1"})},
                      nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    const Parts p = partsOf(card);

    card.goError();
    card.refresh(now);
    QCOMPARE(p.main->text(), QStringLiteral("Internet schedule download failed.\nPress to retry."));
    QVERIFY(p.room->isHidden());
    card.goUpdating();
    card.refresh(now);
    QCOMPARE(p.main->text(), QStringLiteral("Please wait...\nPush to abort."));

    // From an event back to none: the buttons that belong to an event go away.
    card.goNormal();
    card.refresh(now);
    QCOMPARE(p.main->text(), QStringLiteral("<b>Analyse II (course)</b>"));
    // A day later the event, 09:01 to 10:00, is over and none follows.
    card.refresh(now.addDays(1));
    QCOMPARE(p.main->text(), QStringLiteral("No next events."));
    // The label was switched to rich text for the title and has to return to plain text for a
    // message. The texts of time and room are emptied too, not only hidden.
    QCOMPARE(p.main->textFormat(), Qt::PlainText);
    QCOMPARE(p.time->text(), QString());
    QCOMPARE(p.room->text(), QString());
    QVERIFY(p.time->isHidden());
    QVERIFY(p.room->isHidden());
    QVERIFY(p.week->isVisible());
}

void TestCourse::frenchTexts()
{
    const QDateTime now = morningAhead();
    QTranslator translator;
    QVERIFY(translator.load(":/translations/Velmora_fr.qm"));
    // Installed before the cards are made, because a widget takes its texts when it is
    // constructed.
    QCoreApplication::installTranslator(&translator);
    // A failing check returns from the function at once; the guard removes the translator on that
    // way out as well, so that the later tests find their English texts.
    auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    Schedule empty(QVector<Event>(), nullptr);
    CourseWidget fresh(nullptr, &empty);
    const Parts f = partsOf(fresh);
    QCOMPARE(f.main->text(), QStringLiteral("Appuyer pour t\u00e9l\u00e9charger l'emploi du temps."));
    fresh.goUpdating();
    QCOMPARE(f.main->text(), QStringLiteral("Veuillez patienter...\nAppuyer pour arr\u00eater."));
    fresh.goError();
    QCOMPARE(f.main->text(), QStringLiteral("Echec du t\u00e9l\u00e9chargement.\nAppuyer pour r\u00e9essayer."));

    // One event covers three translations: its start a day after `now` gives "Demain", its type
    // "cours", and its missing room the placeholder.
    Schedule schedule(QVector<Event>{makeEvent("Analyse II", now.addDays(1), now.addDays(1).addSecs(3600))},
                      nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    card.refresh(now);
    const Parts p = partsOf(card);
    QCOMPARE(p.caption->text(), QStringLiteral("Agenda"));
    QCOMPARE(p.week->text(), QStringLiteral("Semaine"));
    QCOMPARE(p.main->text(), QStringLiteral("<b>Analyse II (cours)</b>"));
    QCOMPARE(p.time->text(), QStringLiteral("Demain\n09:00 - 10:00"));
    QCOMPARE(p.room->text(), QStringLiteral("Pas de salle\nindiqu\u00e9e."));
    card.refresh(now.addDays(2));
    QCOMPARE(p.main->text(), QStringLiteral("Aucune activit\u00e9"));
}

void TestCourse::refreshesOnChangeAndTimer()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    const Parts p = partsOf(card);
    QCOMPARE(p.main->text(), QStringLiteral("<b>Analyse II (course)</b>"));

    // Emptying the schedule leaves the card in Normal: it says that no event follows and does not
    // go back to offering a download.
    schedule.clear();
    QCOMPARE(p.main->text(), QStringLiteral("No next events."));
    QVERIFY(p.room->isHidden());

    Event soon = comingEvent({"BC 01"});
    soon.name = "Soon";
    // Only the start is brought close; the end stays three days ahead. So the event leaves the
    // card because it has begun, not because it is over.
    soon.start = QDateTime::currentDateTime().addMSecs(200);
    schedule.append(Schedule(QVector<Event>{soon}, nullptr));
    QCOMPARE(p.main->text(), QStringLiteral("<b>Soon (course)</b>"));
    QCOMPARE(p.room->text(), QStringLiteral("BC 01"));

    // The refresh timer is the card's one running timer (the error display's waits for an error).
    QList<QTimer*> timers;
    for (QTimer* candidate : card.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (candidate->isActive())
            timers << candidate;
    }
    QCOMPARE(timers.size(), 1);
    QTimer* timer = timers.first();
    // Once a minute, and repeating: a single shot would leave the card outdated after its first
    // tick.
    QCOMPARE(timer->interval(), 60000);
    QVERIFY(!timer->isSingleShot());

    // Once the event has begun, the next tick of the refresh timer shows that nothing follows.
    QTRY_VERIFY(QDateTime::currentDateTime() > soon.start);
    // The start has passed, yet the card still shows the event, since nothing but a change or a
    // tick refreshes it.
    QCOMPARE(p.main->text(), QStringLiteral("<b>Soon (course)</b>"));
    // Raises the timer's signal by name, so the test need not wait a minute; QTimer's timeout() is
    // a private signal that other code cannot emit directly.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(p.main->text(), QStringLiteral("No next events."));
}

void TestCourse::geometry_data()
{
    // The week button is a quarter of the card's height, rounded down: 249 / 4 gives 62, 282 / 4
    // gives 70, 300 / 4 gives 75. The icon's left edge is the width less 50, so 295 gives 245 and
    // 500 gives 450: 40 for the icon and 10 beside it.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("weekHeight");
    QTest::addColumn<QPoint>("iconPos");
    QTest::newRow("dashboard 800x424") << QSize(295, 249) << 62 << QPoint(245, 5);
    QTest::newRow("dashboard 800x480") << QSize(295, 282) << 70 << QPoint(245, 5);
    QTest::newRow("wide") << QSize(500, 300) << 75 << QPoint(450, 5);
}

void TestCourse::geometry()
{
    QFETCH(QSize, size);
    QFETCH(int, weekHeight);
    QFETCH(QPoint, iconPos);

    // Three rooms make a tall text for the button that shares the lower rows with the week button,
    // whose height must not change for it.
    Schedule schedule(QVector<Event>{comingEvent({"CO 1", "CO 2", "CO 3"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.resize(size);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The error state shows the icon to be measured. The week button is hidden by then, but still
    // has its height.
    card.goError();
    const Parts p = partsOf(card);
    QTRY_COMPARE(card.size(), size);
    QCOMPARE(p.week->height(), weekHeight);
    QCOMPARE(p.icon->pos(), iconPos);
    QCOMPARE(p.icon->size(), QSize(40, 40));
}

void TestCourse::pressInNormalDoesNothing()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QSignalSpy weekSpy(&card, &CourseWidget::weekViewRequested);
    QSignalSpy mapSpy(&card, &CourseWidget::mapViewRequested);

    TestSupport::DialogAnswerer dialogs;
    pressCard(card);
    // The main text is tried as well as the bare card, as it covers the middle of it.
    QTest::mouseClick(partsOf(card).main, Qt::LeftButton);
    QCOMPARE(dialogs.seen(), QStringList());
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
    QCOMPARE(weekSpy.count(), 0);
    QCOMPARE(mapSpy.count(), 0);

    // The week button does emit its signal, which shows that the zero counts above come from the
    // press and not from a spy that is not connected.
    QTest::mouseClick(partsOf(card).week, Qt::LeftButton);
    QCOMPARE(weekSpy.count(), 1);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
}

void TestCourse::pressAsksForWeeks_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<bool>("fromError");
    QTest::newRow("empty timetable") << QVector<Event>() << false;
    // The retry row has a timetable, so the card would start in Normal, where a press does
    // nothing; goError() brings it to a state that takes the press.
    QTest::newRow("retry after a failure") << QVector<Event>{comingEvent({"CO 1"})} << true;
}

void TestCourse::pressAsksForWeeks()
{
    QFETCH(QVector<Event>, events);
    QFETCH(bool, fromError);

    Schedule schedule(events, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    if (fromError)
        card.goError();

    // The week question comes while the card shows that it is busy; cancelling it fails the
    // import.
    int stateDuringQuestion = -1;
    QString label;
    QString mainText;
    TestSupport::DialogAnswerer dialogs;
    // Runs while the question is open, within pressCard(); what it sees is kept in locals, because
    // card and dialog have moved on once the press returns. It has to close the dialog itself, or
    // the answerer records a problem.
    dialogs.input([&](QInputDialog* dialog) {
        stateDuringQuestion = card.currentState();
        label = dialog->labelText();
        mainText = partsOf(card).main->text();
        dialog->reject();
    });
    pressCard(card);
    // Checked before the values, so that a wrong dialog is reported with its reason instead of as
    // a value that was never set.
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(stateDuringQuestion, int(CourseWidget::Updating));
    QCOMPARE(label, QStringLiteral("How many weeks do you wish to download ?"));
    QCOMPARE(mainText, QStringLiteral("Please wait...\nPush to abort."));
    QCOMPARE(card.currentState(), int(CourseWidget::Error));
    QCOMPARE(schedule.size(), events.size());
}

// A failed download shows its error for a while and then gives way to the timetable. Without
// events there is nothing to return to, so the error stays until the user presses again.
// onDownloadFinished() is called directly, and no download takes place.
void TestCourse::errorReturnsOnlyWithEvents()
{
    Schedule stored(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    Schedule empty(QVector<Event>(), nullptr);
    CourseWidget withEvents(nullptr, &stored, ShortErrorDisplayMs);
    CourseWidget withoutEvents(nullptr, &empty, ShortErrorDisplayMs);

    QElapsedTimer clock;
    // Started before the failure is reported, so the measured time can only be longer than the
    // display itself, never shorter.
    clock.start();
    withEvents.onDownloadFinished(false);
    withoutEvents.onDownloadFinished(false);
    QCOMPARE(withEvents.currentState(), int(CourseWidget::Error));
    QCOMPARE(withoutEvents.currentState(), int(CourseWidget::Error));
    QCOMPARE(stored.size(), 1);
    QVERIFY(statusOf(withEvents)->errorDisplayPending());
    QVERIFY(!statusOf(withoutEvents)->errorDisplayPending());

    // Allows 1100 ms in all, the 100 ms of the display and a second to spare for a busy machine.
    // The check below sets the lower bound at 95 ms.
    QTRY_COMPARE_WITH_TIMEOUT(withEvents.currentState(), int(CourseWidget::Normal), ShortErrorDisplayMs + 1000);
    const qint64 elapsed = clock.elapsed();
    qDebug() << "back to normal after" << elapsed << "ms";
    // A coarse timer may fire up to 5 % early.
    QVERIFY(elapsed >= ShortErrorDisplayMs * 95 / 100);
    QCOMPARE(partsOf(withEvents).main->text(), QStringLiteral("<b>Analyse II (course)</b>"));
    QCOMPARE(withoutEvents.currentState(), int(CourseWidget::Error));

    // The user's card shows its error for 5 s.
    CourseWidget users(nullptr, &stored);
    users.goError();
    QCOMPARE(statusOf(users)->errorDisplayMs(), 5000);
    QVERIFY(statusOf(users)->errorDisplayPending());
}

void TestCourse::singleRoomOpensMap()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QSignalSpy mapSpy(&card, &CourseWidget::mapViewRequested);
    QPushButton* room = partsOf(card).room;

    // The map opens on the press itself, before the finger is lifted.
    TestSupport::DialogAnswerer dialogs;
    QTest::mousePress(room, Qt::LeftButton);
    QCOMPARE(mapSpy.count(), 1);
    QCOMPARE(mapSpy.at(0).at(0).toString(), QStringLiteral("CO 1"));
    // The release completes the click, and must not ask for the map a second time.
    QTest::mouseRelease(room, Qt::LeftButton);
    QCOMPARE(mapSpy.count(), 1);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
}

void TestCourse::severalRoomsOfferChoice_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("requested");
    QTest::newRow("second room") << "CO 2" << QStringList{"CO 2"};
    QTest::newRow("last room") << "CM 1 221" << QStringList{"CM 1 221"};
    // The null string stands for cancelling; the test looks at isNull(), which an empty room name
    // would not meet.
    QTest::newRow("cancelled") << QString() << QStringList();
}

void TestCourse::severalRoomsOfferChoice()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, requested);

    Schedule schedule(QVector<Event>{comingEvent({"CO 1", "CO 2", "CM 1 221"})}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QSignalSpy mapSpy(&card, &CourseWidget::mapViewRequested);
    QPushButton* room = partsOf(card).room;
    QCOMPARE(room->text(), QStringLiteral("CO 1\nCO 2\nCM 1 221"));

    QStringList items;
    QString title;
    QString label;
    QString initial;
    bool editable = true;
    QWidget* dialogParent = nullptr;
    TestSupport::DialogAnswerer dialogs;
    // The dialog is gone once the press returns, so everything to be compared is copied out here.
    // One of the two answers must close it, accept or reject.
    dialogs.input([&](QInputDialog* dialog) {
        items = dialog->comboBoxItems();
        title = dialog->windowTitle();
        label = dialog->labelText();
        initial = dialog->textValue();
        editable = dialog->isComboBoxEditable();
        dialogParent = dialog->parentWidget();
        // The finger is lifted while the question is up: the release does not reach the button.
        QTest::mouseRelease(room, Qt::LeftButton);
        if (answer.isNull()) {
            dialog->reject();
        } else {
            dialog->setTextValue(answer);
            dialog->accept();
        }
    });
    // Returns only after the choice is made, because the question runs inside the press. No
    // release follows here: the handler has already sent it.
    QTest::mousePress(room, Qt::LeftButton);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    QCOMPARE(items, QStringList({"CO 1", "CO 2", "CM 1 221"}));
    QCOMPARE(title, QStringLiteral("Select room"));
    QCOMPARE(label, QStringLiteral("Please select your room"));
    QCOMPARE(initial, QStringLiteral("CO 1"));
    QVERIFY(!editable);
    QCOMPARE(dialogParent, &card);
    QStringList got;
    for (const QList<QVariant>& args : mapSpy)
        got << args.at(0).toString();
    QCOMPARE(got, requested);
    // The button never got its release, as the modal question was in the way. Were it left down,
    // it would look pressed for good.
    QVERIFY(!room->isDown());
}

void TestCourse::importReplacesTimetable()
{
    const QString file = dataDir.filePath("schedule.xml");
    seedStoredTimetable(file);
    Schedule schedule;
    QVERIFY(schedule.load());
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // In Normal a press does nothing, so the card is put into Error, from where the press starts
    // the import.
    card.goError();
    QVERIFY(importOnFixedDay(card));

    const QMap<QString, int> classes = classesOf("Informatique");
    QVERIFY(!classes.isEmpty());
    const QString className = classes.firstKey();
    // What the simulator would serve for the two weeks asked for, the week of ImportDay and the
    // one after, joined in the order of download.
    QVector<CampusSim::SimEvent> expected = TimetableService::timetableWeek(classes.first(), ImportDay);
    expected += TimetableService::timetableWeek(classes.first(), ImportDay.addDays(7));
    QVERIFY(!expected.isEmpty());

    server.setFault(CampusSim::Fault::None);
    // Requests of earlier tests would otherwise add to the count below.
    server.clearRequestLog();
    QSignalSpy modified(&schedule, &Schedule::modified);
    // The settings hold seconds: the import's time is no earlier than the second it began in.
    const QDateTime began = QDateTime::currentDateTimeUtc().addSecs(-1);
    TestSupport::DialogAnswerer dialogs;
    answerImport(dialogs, {"int:2", "item:Informatique", "item:" + className});
    pressCard(card);
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CourseWidget::Normal), 60000);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(dialogs.seen(), QStringList({"Question | How many weeks do you wish to download ?",
                                          "Schedule choice : | Select your section :",
                                          "Schedule choice : | Select your class :"}));
    qDebug() << server.requestLog();
    // One request for the list of sections, one for the section's classes, and one for each of the
    // two weeks.
    QCOMPARE(server.requestLog().size(), 4);
    QCOMPARE(modified.count(), 2);

    // Exactly the downloaded events, in the order of the weekly pages; nothing kept from before.
    QCOMPARE(schedule.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Event& got = schedule.getEvents()->at(i);
        // The imported name can hold HTML, as it comes from a web page, while the simulator's is
        // plain; it is converted before the comparison.
        const QString name = QTextDocumentFragment::fromHtml(got.name).toPlainText();
        if (name != expected.at(i).name || got.start.time() != expected.at(i).start)
            qDebug() << i << name << got.start << "expected" << expected.at(i).name << expected.at(i).start;
        QCOMPARE(name, expected.at(i).name);
        QCOMPARE(got.start.time(), expected.at(i).start);
        QCOMPARE(got.end.time(), expected.at(i).end);
    }
    // A Schedule the import may have used on the way must not stay behind as a child of the card,
    // where one more would gather with each import.
    QVERIFY(card.findChildren<Schedule*>().isEmpty());

    // Loaded afresh from the file: the import has to save what it shows, the rooms included.
    Schedule reread;
    reread.setFileName(file);
    QVERIFY(reread.load());
    QCOMPARE(reread.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(reread.getEvents()->at(i).name, schedule.getEvents()->at(i).name);
        QCOMPARE(reread.getEvents()->at(i).start, schedule.getEvents()->at(i).start);
        QCOMPARE(reread.getEvents()->at(i).locations, schedule.getEvents()->at(i).locations);
    }

    // What was chosen is remembered for the imports made by themselves, with when it succeeded.
    QCOMPARE(ImportChoices::remembered(), (ImportChoices{TimetableService::sections().value("Informatique"), className, 2}));
    const QDateTime lastImport = ImportChoices::lastImport();
    qDebug() << "last import" << lastImport;
    QVERIFY(lastImport >= began && lastImport <= QDateTime::currentDateTimeUtc());

    // Seen from the start of the first week imported, the next course is the first one.
    card.refresh(QDateTime(ImportDay.addDays(1 - ImportDay.dayOfWeek()), QTime(0, 0)));
    const Parts p = partsOf(card);
    QCOMPARE(p.main->text(), "<b>" + schedule.getEvents()->at(0).titleString() + "</b>");
    QVERIFY(p.room->isVisible());
    QVERIFY(p.icon->isHidden());
}

void TestCourse::failedImportKeepsTimetable_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<CampusSim::Fault>("fault");
    // The number of requests tells how far an import got. Cancelling the week question, or asking
    // for 0 weeks, stops it before anything is sent; the section question needs one page, the
    // class question a second.
    QTest::addColumn<int>("requests");
    QTest::newRow("week question cancelled") << QStringList{"reject"} << CampusSim::Fault::None << 0;
    QTest::newRow("no week asked") << QStringList{"int:0"} << CampusSim::Fault::None << 0;
    QTest::newRow("section choice cancelled")
        << QStringList{"int:2", "reject"} << CampusSim::Fault::None << 1;
    QTest::newRow("class choice cancelled")
        << QStringList{"int:2", "item:Informatique", "reject"} << CampusSim::Fault::None << 2;
    // The failed page ends the import before the section question, so only the week answer is
    // queued. A garbage page does lead to that question, which the next row cancels.
    QTest::newRow("server error") << QStringList{"int:2"} << CampusSim::Fault::Http500 << 1;
    QTest::newRow("garbage pages")
        << QStringList{"int:2", "reject"} << CampusSim::Fault::Garbage << 1;
}

void TestCourse::failedImportKeepsTimetable()
{
    QFETCH(QStringList, answers);
    QFETCH(CampusSim::Fault, fault);
    QFETCH(int, requests);

    const QString file = dataDir.filePath("schedule.xml");
    seedStoredTimetable(file);
    const QByteArray before = fileBytes(file);
    Schedule schedule;
    QVERIFY(schedule.load());
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    server.setFault(fault);
    server.clearRequestLog();
    // The server outlives the test, so the fault must be cleared even when a check returns early;
    // the later tests would fail with it otherwise.
    auto noFault = qScopeGuard([this] { server.setFault(CampusSim::Fault::None); });
    // Known choices and a known time are stored first. The rows choose differently, so a failed
    // import that recorded its answers or its time would show at the end.
    const ImportChoices remembered{942293, "Architecture, Bachelor semestre 1", 3};
    remembered.remember();
    const QDateTime lastImport = QDateTime(QDate(2010, 9, 1), QTime(6, 0), Qt::UTC);
    ImportChoices::setLastImport(lastImport);
    QSignalSpy modified(&schedule, &Schedule::modified);
    TestSupport::DialogAnswerer dialogs;
    answerImport(dialogs, answers);
    // Started directly, because the card is in Normal here and would ignore a press.
    card.download();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CourseWidget::Error), 60000);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    const Parts p = partsOf(card);
    QCOMPARE(p.main->text(), QStringLiteral("Internet schedule download failed.\nPress to retry."));
    QVERIFY(p.icon->isVisible());
    qDebug() << server.requestLog();
    QCOMPARE(server.requestLog().size(), requests);
    // Not a single change was announced, so the timetable was not even replaced and put back for a
    // moment.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(schedule.size(), 2);
    QCOMPARE(fileBytes(file), before);
    QCOMPARE(ImportChoices::remembered(), remembered);
    QCOMPARE(ImportChoices::lastImport(), lastImport);
}

void TestCourse::failedSaveAfterImportIsSaid()
{
    const QString file = dataDir.filePath("schedule.xml");
    seedStoredTimetable(file);
    const QByteArray before = fileBytes(file);
    Schedule schedule;
    QVERIFY(schedule.load());
    // The folder of the file has gone: whatever the import brings cannot be written.
    const QString unwritable = dataDir.filePath("gone/schedule.xml");
    // Set after the load: the timetable is in memory already, and only the saving goes to the
    // folder that does not exist.
    schedule.setFileName(unwritable);
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(importOnFixedDay(card));

    const QMap<QString, int> classes = classesOf("Informatique");
    QVERIFY(!classes.isEmpty());
    const QString className = classes.firstKey();
    const int expected = TimetableService::timetableWeek(classes.first(), ImportDay).size();
    QVERIFY(expected > 0);

    server.setFault(CampusSim::Fault::None);
    // Cleared so that an invalid time at the end means this import did not record one, and not
    // that an earlier test's value was read.
    Settings::remove(Settings::TimetableLastImport);
    QString title;
    QString text;
    int stateDuringWarning = -1;
    TestSupport::DialogAnswerer dialogs;
    // Three answers for the import's questions, then one for the warning that follows the
    // download. The warning is closed by its own button, after what it says has been copied.
    dialogs.inputInt(1).inputText("Informatique").inputText(className).messageBox([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        stateDuringWarning = card.currentState();
        box->button(QMessageBox::Ok)->click();
    });
    card.download();
    // The warning opens when the card is back in Normal, so waiting for that state could end
    // before the warning came. The last answer being taken marks the end instead.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.pending(), 0, 60000);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(title, QStringLiteral("Timetable not saved"));
    QVERIFY(text.contains(unwritable));
    // The card shows the imported timetable, which stays for this run; the old file is as it was.
    QCOMPARE(stateDuringWarning, int(CourseWidget::Normal));
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
    QCOMPARE(schedule.size(), expected);
    QCOMPARE(fileBytes(file), before);
    QVERIFY(!QFile::exists(unwritable));
    // The choices are the user's; the time stays unknown, so that the next start imports again
    // what the file does not hold.
    QCOMPARE(ImportChoices::remembered().className, className);
    QVERIFY(!ImportChoices::lastImport().isValid());
}

void TestCourse::pressStopsRunningImport_data()
{
    // With a timetable, the card is in Error when the import starts but goes to Normal after the
    // stop: the two events are still there to show.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("state");
    QTest::newRow("with a timetable") << true << int(CourseWidget::Normal);
    QTest::newRow("without timetable") << false << int(CourseWidget::PressToConfig);
}

void TestCourse::pressStopsRunningImport()
{
    QFETCH(bool, stored);
    QFETCH(int, state);

    const QString file = dataDir.filePath("schedule.xml");
    QFile::remove(file);
    if (stored)
        seedStoredTimetable(file);
    const QByteArray before = fileBytes(file);
    Schedule schedule;
    // The result is not checked, since in one of the rows there is no file to load.
    schedule.load();
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    if (stored)
        card.goError();
    auto* loader = card.findChild<ScheduleInternetLoader*>();
    QVERIFY(loader);
    QSignalSpy finished(loader, &ScheduleInternetLoader::loadFinished);

    server.setFault(CampusSim::Fault::Slow);
    // Far longer than the test needs, so the first reply is still outstanding when the second
    // press comes.
    server.setSlowDelayMs(20000);
    server.clearRequestLog();
    auto noFault = qScopeGuard([this] { server.setFault(CampusSim::Fault::None); });
    QSignalSpy received(&server, &CampusSim::Server::requestReceived);
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputInt(2);
    pressCard(card);
    QCOMPARE(card.currentState(), int(CourseWidget::Updating));
    // The request may have arrived during the press already, and wait() only notices signals from
    // now on; the count is therefore looked at first.
    QVERIFY(received.count() > 0 || received.wait(30000));
    QCOMPARE(finished.count(), 0);

    // The press ends the download at once; the card shows what it showed before it.
    pressCard(card);
    // Checked without waiting: the stop reports its end, once and as a failure, before the press
    // returns.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(card.currentState(), state);
    const Parts p = partsOf(card);
    QVERIFY(p.icon->isHidden());
    QCOMPARE(p.main->text(), stored ? QStringLiteral("<b>Analyse II (course)</b>")
                                    : QStringLiteral("Press to download schedule."));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // Just the first page was asked for; nothing is requested after the stop.
    QCOMPARE(server.requestLog().size(), 1);
    QCOMPARE(schedule.size(), stored ? 2 : 0);
    QCOMPARE(fileBytes(file), before);
}

// A reply can arrive with success and still not be a weekly report. Then the import has to fail as
// a whole, while a genuine report that lists no events is accepted.
void TestCourse::weeklyPageMustBeAReport_data()
{
    QTest::addColumn<CampusSim::Fault>("secondWeek");
    QTest::addColumn<bool>("firstWeekHolidays");
    QTest::addColumn<bool>("imported");
    // Answered with status 200, in place of the second week's report.
    QTest::newRow("maintenance notice") << CampusSim::Fault::Maintenance << false << false;
    QTest::newRow("garbage") << CampusSim::Fault::Garbage << false << false;
    QTest::newRow("holidays: a report without events") << CampusSim::Fault::None << true << true;
}

void TestCourse::weeklyPageMustBeAReport()
{
    QFETCH(CampusSim::Fault, secondWeek);
    QFETCH(bool, firstWeekHolidays);
    QFETCH(bool, imported);

    const QString file = dataDir.filePath("schedule.xml");
    seedStoredTimetable(file);
    const QByteArray before = fileBytes(file);
    Schedule schedule;
    QVERIFY(schedule.load());
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    QVERIFY(importOnFixedDay(card));
    const QMap<QString, int> classes = classesOf("Informatique");
    QVERIFY(!classes.isEmpty());
    const QString className = classes.firstKey();
    const int classValue = classes.first();
    server.setFault(CampusSim::Fault::None);
    server.clearRequestLog();
    // Puts back both the fault and the holidays of the timetable service, in whichever row they
    // were set, and after a failed check too.
    auto reset = qScopeGuard([this] {
        server.setFault(QStringLiteral("timetable"), CampusSim::Fault::None);
        server.setOption(QStringLiteral("timetable"), QStringLiteral("holidays"), QString());
    });
    if (firstWeekHolidays)
        QVERIFY(server.setOption(QStringLiteral("timetable"), QStringLiteral("holidays"), ImportDay.toString(Qt::ISODate)));
    int reports = 0;
    // Lets the first weekly page through and sets the fault as the second request arrives, before
    // its reply, so that this reply is the one replaced. The section and class pages do not match
    // the name and are not counted.
    const QMetaObject::Connection connection =
        connect(&server, &CampusSim::Server::requestReceived, this, [&](const QString& line) {
            if (line.contains(QLatin1String("!GEDPUBLICREPORTS.html")) && ++reports == 2)
                server.setFault(QStringLiteral("timetable"), secondWeek);
        });
    // The lambda refers to `reports` and `secondWeek`, which live only as long as this function,
    // while server and test object live on. The guard is declared after them, so it disconnects
    // before they go.
    auto disconnectLater = qScopeGuard([connection] { disconnect(connection); });

    auto* loader = card.findChild<ScheduleInternetLoader*>();
    QVERIFY(loader);
    QSignalSpy finished(loader, &ScheduleInternetLoader::loadFinished);
    QSignalSpy modified(&schedule, &Schedule::modified);
    TestSupport::DialogAnswerer dialogs;
    answerImport(dialogs, {"int:2", "item:Informatique", "item:" + className});
    card.download();
    QVERIFY(finished.count() > 0 || finished.wait(60000));
    qDebug() << server.requestLog();
    // One end per import, even when it fails halfway through its weeks.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), imported);
    QCOMPARE(card.currentState(), int(imported ? CourseWidget::Normal : CourseWidget::Error));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(reports, 2);

    if (!imported) {
        // The first week was read, but nothing replaces the timetable: not in memory, not on disk.
        QCOMPARE(modified.count(), 0);
        QCOMPARE(schedule.size(), 2);
        QCOMPARE(schedule.getEvents()->at(1).name, QStringLiteral("Kept by hand"));
        QCOMPARE(fileBytes(file), before);
        return;
    }
    // Only the second week counts here: the first was the holiday week and added nothing.
    const QVector<CampusSim::SimEvent> expected = TimetableService::timetableWeek(classValue, ImportDay.addDays(7));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(schedule.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(QTextDocumentFragment::fromHtml(schedule.getEvents()->at(i).name).toPlainText(), expected.at(i).name);
        QCOMPARE(schedule.getEvents()->at(i).start.time(), expected.at(i).start);
    }
    Schedule reread;
    reread.setFileName(file);
    QVERIFY(reread.load());
    QCOMPARE(reread.size(), expected.size());
}

// The end of an error display must not touch a retry that has started meanwhile: the card would
// show Normal while the download still ran, and a press would no longer stop it.
void TestCourse::retryDuringErrorDisplayKeepsUpdating()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    CourseWidget card(nullptr, &schedule, ShortErrorDisplayMs);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    auto* loader = card.findChild<ScheduleInternetLoader*>();
    QVERIFY(loader);
    QSignalSpy finished(loader, &ScheduleInternetLoader::loadFinished);

    QElapsedTimer sinceError;
    sinceError.start();
    card.onDownloadFinished(false);
    QCOMPARE(card.currentState(), int(CourseWidget::Error));

    // The retry waits on a slow service for longer than the error display lasts.
    server.setSlowDelayMs(20000);
    server.setFault(CampusSim::Fault::Slow);
    server.clearRequestLog();
    auto noFault = qScopeGuard([this] { server.setFault(CampusSim::Fault::None); });
    QSignalSpy received(&server, &CampusSim::Server::requestReceived);
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputInt(1);
    pressCard(card);
    QCOMPARE(card.currentState(), int(CourseWidget::Updating));
    QVERIFY(received.count() > 0 || received.wait(30000));
    // Watches for 1100 ms from the error, well past the 100 ms of its display, and looks every 100
    // ms, so that even a brief change of state is likely to be caught.
    while (sinceError.elapsed() < ShortErrorDisplayMs + 1000) {
        QTest::qWait(100);
        QCOMPARE(card.currentState(), int(CourseWidget::Updating));
    }
    QCOMPARE(partsOf(card).main->text(), QStringLiteral("Please wait...\nPush to abort."));
    QCOMPARE(finished.count(), 0);

    // The press still aborts the download.
    pressCard(card);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // With an event in the schedule the stopped retry leads to Normal, not back to the error it
    // started from.
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(server.requestLog().size(), 1);
}

void TestCourse::manualImportAndRemovals_data()
{
    QTest::addColumn<int>("classIndex");
    QTest::addColumn<bool>("removalsHold");
    QTest::newRow("the same class again") << 0 << true;
    QTest::newRow("another class") << 1 << false;
}

// What the user removed stays removed when they import the same class again; another class's
// timetable comes whole, and the removals made in the first are forgotten.
void TestCourse::manualImportAndRemovals()
{
    QFETCH(int, classIndex);
    QFETCH(bool, removalsHold);

    const QMap<QString, int> classes = classesOf("Informatique");
    // The index must name an existing class; index 1 needs at least two.
    QVERIFY(classes.size() > classIndex);
    const int section = TimetableService::sections().value("Informatique");
    const QString remembered = classes.firstKey();
    // Makes the first class the one last imported, to which the removals below belong. Whether the
    // chosen class is the same decides if they hold.
    ImportChoices{section, remembered, 1}.remember();
    const QString chosen = classes.keys().at(classIndex);
    const QVector<CampusSim::SimEvent> week = TimetableService::timetableWeek(classes.value(chosen), ImportDay);
    QVERIFY(week.size() > 2);

    const QString file = dataDir.filePath("schedule.xml");
    seedStoredTimetable(file);
    Schedule schedule;
    QVERIFY(schedule.load());
    // Removed earlier: the week's first course as a whole, and the last event by itself.
    const CampusSim::SimEvent first = week.first();
    const CampusSim::SimEvent last = week.last();
    // ImportDay is a Tuesday, day 2 of the week, so 1 - 2 goes back one day to Monday, 13
    // September. The simulator's dayIndex counts on from there, with 0 for Monday.
    const QDate monday = ImportDay.addDays(1 - ImportDay.dayOfWeek());
    const QDateTime lastStart(monday.addDays(last.dayIndex), last.start);
    // Removes by name and type, so exercises of the same name stay. The line after it removes one
    // event, given by its name, start and type.
    schedule.removals()->addCourse(first.name, Event::Course);
    schedule.removals()->addEvent(makeEvent(last.name, lastStart, lastStart.addSecs(3600), {},
                                            last.kind == "E" ? Event::Exercice : Event::Course));
    // The removals have a save() of their own, apart from the timetable's.
    QVERIFY(schedule.removals()->save());

    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QVERIFY(importOnFixedDay(card));
    server.setFault(CampusSim::Fault::None);
    TestSupport::DialogAnswerer dialogs;
    answerImport(dialogs, {"int:1", "item:Informatique", "item:" + chosen});
    card.download();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CourseWidget::Normal), 60000);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    int firstCourse = 0;
    int expected = 0;
    for (const CampusSim::SimEvent& event : week) {
        // The same rule as the removal above: the name together with kind "C", the courses.
        const bool ofFirstCourse = event.name == first.name && event.kind == "C";
        const bool theLast = event.dayIndex == last.dayIndex && event.start == last.start;
        firstCourse += ofFirstCourse ? 1 : 0;
        // The condition covers the whole left side: an event drops out only if removals hold and
        // it is of the first course or the last one. An event that is both is left out once. For
        // another class each event counts 1, so the full week is expected.
        expected += removalsHold && (ofFirstCourse || theLast) ? 0 : 1;
    }
    // Without a match the removal of a course would not be tested at all.
    QVERIFY(firstCourse > 0);
    QStringList names;
    for (const Event& event : *schedule.getEvents())
        names << event.name + " " + event.start.toString(Qt::ISODate);
    qDebug() << names;
    QCOMPARE(schedule.size(), expected);
    Schedule reread;
    reread.setFileName(file);
    reread.load();
    QCOMPARE(reread.size(), expected);
    // Read back from disk: the removals survive the import of the same class, and are forgotten
    // there too after that of another.
    QCOMPARE(reread.removals()->isEmpty(), !removalsHold);
    QCOMPARE(ImportChoices::remembered().className, chosen);
}

void TestCourse::importByItselfFillsTheCard_data()
{
    QTest::addColumn<bool>("afterFailure");
    QTest::newRow("a card without timetable") << false;
    QTest::newRow("a card whose import failed") << true;
}

// An import made by itself replaces the timetable under a card that shows no event: the card
// shows the next one.
void TestCourse::importByItselfFillsTheCard()
{
    QFETCH(bool, afterFailure);
    Schedule schedule(QVector<Event>(), nullptr);
    CourseWidget card(nullptr, &schedule);
    card.show();
    if (afterFailure)
        card.goError();
    QCOMPARE(card.currentState(), int(afterFailure ? CourseWidget::Error : CourseWidget::PressToConfig));
    // Stands for an import the card did not start: neither its own loader nor a press is involved,
    // only the schedule's change.
    schedule.replaceAll({comingEvent({"CO 1"})});
    QCOMPARE(card.currentState(), int(CourseWidget::Normal));
    QCOMPARE(partsOf(card).main->text(), QStringLiteral("<b>Analyse II (course)</b>"));
    QCOMPARE(partsOf(card).room->text(), QStringLiteral("CO 1"));
}

void TestCourse::dashboardPlacesCourse()
{
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader restaurants;
    HomeWidget home(&schedule, &restaurants, nullptr);
    home.resize(800, 424);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    auto* course = home.findChild<CourseWidget*>();
    QVERIFY(course);
    // The same card size as in the first row of geometry_data(); the taller dashboard below gives
    // the 295 x 282 of the second row.
    QCOMPARE(course->geometry(), QRect(0, 162, 295, 249));
    home.resize(800, 480);
    QTRY_COMPARE(course->geometry(), QRect(0, 183, 295, 282));
}

// The dashboard passes on the requests of its card under signals of the same names, the room's
// name included.
void TestCourse::dashboardPassesRequests()
{
    Schedule schedule(QVector<Event>{comingEvent({"CO 1"})}, nullptr);
    RestoDownloader restaurants;
    HomeWidget home(&schedule, &restaurants, nullptr);
    home.resize(800, 424);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    auto* course = home.findChild<CourseWidget*>();
    QVERIFY(course);
    QSignalSpy weekSpy(&home, &HomeWidget::weekViewRequested);
    QSignalSpy mapSpy(&home, &HomeWidget::mapViewRequested);

    const Parts p = partsOf(*course);
    QTest::mouseClick(p.week, Qt::LeftButton);
    QCOMPARE(weekSpy.count(), 1);
    QTest::mouseClick(p.room, Qt::LeftButton);
    QCOMPARE(mapSpy.count(), 1);
    QCOMPARE(mapSpy.at(0).at(0).toString(), QStringLiteral("CO 1"));

    // The timetable menu command starts an import on the card, whatever it shows.
    int stateDuringQuestion = -1;
    TestSupport::DialogAnswerer dialogs;
    // Only looks at the state and cancels, which is enough to see that the command started an
    // import; no answer for a section is needed.
    dialogs.input([&](QInputDialog* dialog) {
        stateDuringQuestion = course->currentState();
        dialog->reject();
    });
    // The card is in Normal here, where a press would be ignored, but the command still asks. It
    // returns once the question is answered, so the state can be read at once.
    home.setCourse();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(stateDuringQuestion, int(CourseWidget::Updating));
    QCOMPARE(course->currentState(), int(CourseWidget::Error));
    // The cancelled import leaves the one event in place.
    QCOMPARE(schedule.size(), 1);
}

// Uses the widget application, as the cards are real windows. The test class is declared in this
// source file, so moc's output for its Q_OBJECT is included at the end; without it the class would
// not link.
VELMORA_TEST_MAIN(TestCourse)

#include "tst_course.moc"
