/*
 * Exercises the week view at three levels: the static title function with a given "today", the
 * whole ScheduleWidget inside a main window (WeekWindow), and the event grid alone at exact pixel
 * sizes (Grid). A slot ending in _data supplies the rows for the test of the same name. The view
 * opens on the week of the real current date, so tests of the whole view build their events around
 * that week, while the title tests and those on a bare Grid use fixed dates to keep texts and
 * pixels constant. Windows are shown where visibility, window sizes or mouse input through the
 * window matter; ranges and lists are filled without that.
 */
#include "testsupport.h"

#include "schedule/schedule.h"
#include "views/schedulewidget.h"
#include "views/weekeventstablewidget.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

using TestSupport::makeEvent;

// Qt numbers weekdays 1 for Monday to 7 for Sunday, so a Wednesday (3) goes back 1 - 3 = -2 days
// and a Sunday goes back 6. The result is never in the future.
QDate thisMonday()
{
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

// An event on the current week, `day` days after its Monday.
Event inThisWeek(int day, QTime start, QTime end, const QString& name = QStringLiteral("Analyse II"))
{
    // Both times fall on the same date, so an end earlier than the start gives an event that runs
    // backwards, not one past midnight; badEvents() uses this.
    const QDate date = thisMonday().addDays(day);
    return makeEvent(name, QDateTime(date, start), QDateTime(date, end));
}

// The view as the main window shows it: the central widget of a stacked view window.
struct WeekWindow
{
    // The view gets the window as its parent and then becomes its central widget, so the window
    // deletes it and `view` is only a borrowed pointer. The tests read the week's title from this
    // window. At 800 pixels wide five days fit, so the paging tests have to resize it.
    explicit WeekWindow(const QVector<Event>& events)
        : schedule(events, nullptr)
        , window(new QMainWindow)
    {
        view = new ScheduleWidget(&schedule, window.get());
        window->setCentralWidget(view);
        window->resize(800, 480);
    }

    WeekEventsTableWidget* grid() const { return view->findChild<WeekEventsTableWidget*>(); }
    // Only direct children are searched, because the grid's day headers, hour labels and event
    // names are QLabels too, deeper in the tree.
    QLabel* emptyLabel() const { return view->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly); }

    // Declared before `window` so that it is destroyed after it: the view holds a pointer to this
    // schedule until the window has deleted it.
    Schedule schedule;
    std::unique_ptr<QMainWindow> window;
    ScheduleWidget* view;
};

// The grid alone, at a size chosen by the test, over a list of events it owns.
struct Grid
{
    // `events` points into the buffer of `stored`, so `stored` must not grow or be reassigned
    // without refilling `events`. The loop goes through std::as_const so that it doesn't detach
    // the implicitly shared vector. The grid is a child of `owner`, which deletes it while
    // `events`, `stored` and `empty` still exist, as they are declared earlier.
    explicit Grid(const QVector<Event>& list)
        : stored(list)
        , owner(new ScheduleWidget(&empty, nullptr))
    {
        for (const Event& event : std::as_const(stored))
            events.append(&event);
        grid = new WeekEventsTableWidget(&events, owner.get());
    }

    Schedule empty;
    QVector<Event> stored;
    QVector<const Event*> events;
    std::unique_ptr<ScheduleWidget> owner;
    WeekEventsTableWidget* grid;
};

// Text that doesn't fit the pattern gives an invalid QDateTime, not an error.
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Events E1, E2, ... on Monday 7 March 2011, one per span such as "08:00-10:00".
QVector<Event> dayEvents(const QStringList& spans)
{
    // The names follow list order, and the tests rely on it: index 0 is E1, index 1 is E2. The
    // date is added after the split, so its own dashes don't get in the way.
    QVector<Event> events;
    for (int i = 0; i < spans.size(); ++i) {
        const QStringList ends = spans.at(i).split(QLatin1Char('-'));
        events.append(makeEvent(QStringLiteral("E%1").arg(i + 1), at(QStringLiteral("2011-03-07 ") + ends.at(0)),
                                at(QStringLiteral("2011-03-07 ") + ends.at(1))));
    }
    return events;
}

// The button of `candidates` drawn above the others: the later sibling.
QPushButton* topmost(const WeekEventsTableWidget* grid, const QList<QPushButton*>& candidates)
{
    // Qt keeps sibling widgets in stacking order in the children list, and raising a widget moves
    // it to the end. The highest index is therefore the widget in front. A candidate that isn't a
    // child of the grid has index -1 and is never picked; with no candidates the result is null.
    const QObjectList children = grid->children();
    QPushButton* top = nullptr;
    qsizetype topIndex = -1;
    for (QPushButton* button : candidates) {
        const qsizetype index = children.indexOf(button);
        if (index > topIndex) {
            topIndex = index;
            top = button;
        }
    }
    return top;
}

void sendMove(QWidget* target, QPoint pos)
{
    // For a move, the button that caused the event is NoButton, while the buttons held down are
    // given separately as the left one. The event can live on the stack because sendEvent()
    // returns only after it has been handled.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), target->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

} // namespace

// QtTest runs the private slots in the order declared here, with initTestCase() before the others.
// The _data slots aren't run as tests; each one prepares the rows for its partner.
class TestWeek : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void weekTitle_data();
    void weekTitle();
    void weekTitleInFrench();

    void range_data();
    void range();
    void emptyWeek();
    void eventAcrossWeeksShownNowhere();
    void knownWeeks_data();
    void knownWeeks();
    void navigation();

    void swipe_data();
    void swipe();
    void swipeThroughTheWindow();

    void chooserPreselection_data();
    void chooserPreselection();
    void chooserMovesToTheChosenWeek();
    void chooserCancelled();
    void chooserWarnsWithoutWeeks();

    void gridGeometry();
    void buttonsAndLabels();
    void nowLine();
    void rangeTooShortPlacesNothing();

    void overlapGroups_data();
    void overlapGroups();
    void rotationOrder();
    void rotationTimerRuns();

    void tapOpensTheEvent_data();
    void tapOpensTheEvent();
    void unknownSenderIgnored();

    void removalRedrawsTheWeek();
    void badEvents();
    void crowdedWeek();

    void narrowWidths_data();
    void narrowWidths();
    void pagingThroughDays_data();
    void pagingThroughDays();
    void currentWeekOpensOnToday();
    void followsResizes();

private:
    // A member and not a local in initTestCase(), so that the directory lasts as long as the test
    // object; it is deleted with it.
    QTemporaryDir dataDir;
};

void TestWeek::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestWeek::weekTitle_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("expected");

    // The title may depend on the week of "today" but not on its weekday, so the same six titles
    // are expected with today on each day from Monday 7 to Sunday 13 March 2011.
    const QDate monday(2011, 3, 7);
    const QStringList dayNames = {QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                  QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"),
                                  QStringLiteral("Sunday")};
    for (int day = 0; day < 7; ++day) {
        const QDate today = monday.addDays(day);
        const QByteArray on = dayNames.at(day).toLatin1();
        QTest::newRow("current week on " + on) << today << monday << "Current week.";
        QTest::newRow("next week on " + on) << today << monday.addDays(7) << "Next week.";
        QTest::newRow("two weeks ahead on " + on) << today << monday.addDays(14) << "In 2 weeks";
        QTest::newRow("three weeks ahead on " + on) << today << monday.addDays(21) << "In 3 weeks";
        // Three weeks ahead is the last one named by distance. From 28 days on, the title falls
        // back to the dates: 7 March plus 28 days is 4 April.
        QTest::newRow("four weeks ahead on " + on)
            << today << monday.addDays(28) << "Week from 04.04.2011 to 10.04.2011";
        // Past weeks have no relative wording, so even the week just before shows its dates.
        QTest::newRow("previous week on " + on) << today << monday.addDays(-7) << "Week from 28.02.2011 to 06.03.2011";
    }
    QTest::newRow("long past") << monday << QDate(2010, 9, 20) << "Week from 20.09.2010 to 26.09.2010";
    // 28 December 2011 is a Wednesday in the week of Monday 26 December, and 9 January is 14 days
    // after that Monday. Subtracting week numbers would go wrong here, since they start again with
    // the new year.
    QTest::newRow("two weeks ahead across the new year")
        << QDate(2011, 12, 28) << QDate(2012, 1, 9) << "In 2 weeks";
    // Saturday 31 December also belongs to the week of 26 December, and 2 January is 7 days later.
    QTest::newRow("next week across the new year") << QDate(2011, 12, 31) << QDate(2012, 1, 2) << "Next week.";
}

void TestWeek::weekTitle()
{
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QString, expected);
    // The function is static and takes "today" as an argument, so no widget is needed and the
    // result doesn't depend on the clock.
    const QString title = ScheduleWidget::weekTitle(start, start.addDays(6), today);
    qDebug() << "title" << title;
    QCOMPARE(title, expected);
}

void TestWeek::weekTitleInFrench()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&translator);
    const QDate monday(2011, 3, 7);
    // All titles are built while the translator is installed and compared only after it is
    // removed, so that the tests that follow find the English texts again.
    const QStringList titles = {
        ScheduleWidget::weekTitle(monday, monday.addDays(6), monday),
        ScheduleWidget::weekTitle(monday.addDays(7), monday.addDays(13), monday),
        ScheduleWidget::weekTitle(monday.addDays(14), monday.addDays(20), monday),
        ScheduleWidget::weekTitle(monday.addDays(-7), monday.addDays(-1), monday),
    };
    QCoreApplication::removeTranslator(&translator);
    qDebug() << titles;
    QCOMPARE(titles, QStringList({QStringLiteral("Semaine courante"), QStringLiteral("Semaine prochaine"),
                                  QStringLiteral("Dans 2 semaines"),
                                  QStringLiteral("Semaine du 28.02.2011 au 06.03.2011")}));
}

void TestWeek::range_data()
{
    // Range start and length are in seconds, the start counted from midnight. The first day is 1
    // for Monday, and `days` counts from the first day with an event to the last, empty days
    // between them included.
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<int>("rangeStart");
    QTest::addColumn<int>("rangeLength");
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<int>("days");

    QTest::newRow("08:15-09:45 rounds out to whole hours")
        << QVector<Event>{inThisWeek(0, QTime(8, 15), QTime(9, 45))} << 8 * 3600 << 7200 << 1 << 1;
    QTest::newRow("ending on the hour ends there")
        << QVector<Event>{inThisWeek(1, QTime(8, 15), QTime(10, 0))} << 8 * 3600 << 7200 << 2 << 1;
    // The end rounds up to 24:00, which QTime can't represent, so the range has to be reckoned in
    // seconds: 86400 - 75600 = 10800, three hours from 21:00.
    QTest::newRow("ending after 23:00 off the hour ends at 24:00")
        << QVector<Event>{inThisWeek(2, QTime(21, 0), QTime(23, 30))} << 21 * 3600 << 86400 - 21 * 3600 << 3 << 1;
    QTest::newRow("ending at 23:00 exactly")
        << QVector<Event>{inThisWeek(2, QTime(21, 0), QTime(23, 0))} << 21 * 3600 << 7200 << 3 << 1;
    // Rounding 23:10 down would give 23:00, but the start never lies later than 22:00, so the
    // range is 22:00 to 24:00, or 7200 seconds.
    QTest::newRow("late event keeps the default start of 22:00")
        << QVector<Event>{inThisWeek(4, QTime(23, 10), QTime(23, 40))} << 22 * 3600 << 7200 << 5 << 1;
    // 10:15 rounds down to 10:00 and the latest end is 16:00, giving six hours. Wednesday to
    // Friday is three days although Thursday is empty.
    QTest::newRow("Wednesday and Friday in time order")
        << QVector<Event>{inThisWeek(2, QTime(10, 15), QTime(12, 0)), inThisWeek(4, QTime(14, 15), QTime(16, 0))}
        << 10 * 3600 << 6 * 3600 << 3 << 3;
    // The second event sets the start, 08:00. The first sets the end, 18:20 rounded up to 19:00,
    // which makes 11 hours. The third, on Sunday, stretches the days to seven. Looking only at the
    // first and last list entries would get all of this wrong.
    QTest::newRow("earliest and latest come from different events")
        << QVector<Event>{inThisWeek(0, QTime(13, 0), QTime(18, 20)), inThisWeek(0, QTime(8, 0), QTime(9, 0)),
                          inThisWeek(6, QTime(9, 0), QTime(10, 0))}
        << 8 * 3600 << 11 * 3600 << 1 << 7;
}

void TestWeek::range()
{
    QFETCH(QVector<Event>, events);
    QFETCH(int, rangeStart);
    QFETCH(int, rangeLength);
    QFETCH(int, firstDay);
    QFETCH(int, days);

    // The window isn't shown: constructing the view is enough to work out the range and create the
    // buttons.
    WeekWindow week(events);
    qDebug() << "range" << week.view->getRangeStart() << week.view->getRangeLength() << "first day"
             << week.grid()->getFirstDay() << "days" << week.view->getDays();
    QCOMPARE(week.view->getRangeStart(), rangeStart);
    QCOMPARE(week.view->getRangeLength(), rangeLength);
    QCOMPARE(week.grid()->getFirstDay(), firstDay);
    QCOMPARE(week.view->getDays(), days);
    QCOMPARE(week.view->getWeekEvents().size(), events.size());
    QCOMPARE(week.grid()->getButtons().size(), events.size());
}

void TestWeek::emptyWeek()
{
    WeekWindow week({inThisWeek(2, QTime(10, 0), QTime(12, 0))});
    // isVisible() is false for a child of a hidden window, so the window must be shown before the
    // grid and the label can be told apart.
    week.window->show();
    QVERIFY(week.grid()->isVisible());
    QVERIFY(!week.emptyLabel()->isVisible());
    QCOMPARE(week.window->windowTitle(), QStringLiteral("Current week."));

    week.view->next();
    week.view->next();
    QCOMPARE(week.window->windowTitle(), QStringLiteral("In 2 weeks"));
    // The grid and the label trade places: one of them is visible at a time, depending on whether
    // the week has events.
    QVERIFY(!week.grid()->isVisible());
    QVERIFY(week.emptyLabel()->isVisible());
    QCOMPARE(week.emptyLabel()->text(), QStringLiteral("No events this week."));
    QVERIFY(week.view->getWeekEvents().isEmpty());
    QVERIFY(week.grid()->getButtons().isEmpty());
}

void TestWeek::eventAcrossWeeksShownNowhere()
{
    // From Sunday 23:00 to Monday 01:00 the event starts in one week and ends in the next. A week
    // lists an event only when it holds both ends, so neither of them does.
    const QDate sunday = thisMonday().addDays(6);
    WeekWindow week({makeEvent(QStringLiteral("Night"), QDateTime(sunday, QTime(23, 0)),
                               QDateTime(sunday.addDays(1), QTime(1, 0)))});
    QVERIFY(week.view->getWeekEvents().isEmpty());
    week.view->next();
    QVERIFY(week.view->getWeekEvents().isEmpty());
    // It still names its starting week among the known ones.
    QCOMPARE(week.view->getKnownWeeks(), QList<QDate>{thisMonday()});
}

void TestWeek::knownWeeks_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QList<QDate>>("knownWeeks");

    const QDate monday = thisMonday();
    // The two dates are independent, so a row can ask for an event that ends days before it
    // starts.
    const auto span = [](QDate from, QDate to) {
        return makeEvent(QStringLiteral("Span"), QDateTime(from, QTime(10, 0)), QDateTime(to, QTime(11, 0)));
    };
    const auto on = [&](QDate day) { return span(day, day); };
    // The default QDateTime is invalid and stands for a missing end.
    const auto endless = [](QDate day) {
        return makeEvent(QStringLiteral("Endless"), QDateTime(day, QTime(10, 0)), QDateTime());
    };

    // The expected lists follow from how an event is matched to the weeks already listed: a week
    // holds it if the event starts on or after that Monday and doesn't end after that week's
    // Sunday. If no listed week holds it, the Monday of its start is appended. Here days 15 and 16
    // share the week of day 14, and days 0 and 4 share the first one, so two weeks remain in the
    // order met, unsorted.
    QTest::newRow("in the order first met, each once")
        << QVector<Event>{on(monday.addDays(15)), on(monday), on(monday.addDays(16)), on(monday.addDays(4))}
        << QList<QDate>{monday.addDays(14), monday};
    // Starting on day 8 and ending on day 2, the event is after the first Monday and doesn't end
    // after that week, so the listed week holds it and the week of day 7 isn't added.
    QTest::newRow("one ending before it starts, held by an earlier week")
        << QVector<Event>{on(monday), span(monday.addDays(8), monday.addDays(2))} << QList<QDate>{monday};
    // The only listed week begins on day 14, later than the start on day 8, so it can't hold the
    // event and the Monday of day 8, day 7, is appended.
    QTest::newRow("one ending before it starts, with no week to hold it")
        << QVector<Event>{on(monday.addDays(14)), span(monday.addDays(8), monday.addDays(2))}
        << QList<QDate>{monday.addDays(14), monday.addDays(7)};
    // A missing end never counts as too late, so a listed week that begins before day 9 is enough.
    QTest::newRow("one without an end, held by any week before it")
        << QVector<Event>{on(monday), endless(monday.addDays(9))} << QList<QDate>{monday};
    // Day -3 lies before the only listed Monday, so the event adds its own week, which begins on
    // day -7.
    QTest::newRow("one without an end, before every known week")
        << QVector<Event>{on(monday), endless(monday.addDays(-3))} << QList<QDate>{monday, monday.addDays(-7)};
    QVector<Event> backwards;
    QList<QDate> mondays;
    // Weeks run from 59 down to 0, and within a week the Wednesday event comes before the Monday
    // one. The 120 events must still give 60 weeks, listed from the latest to the earliest.
    for (int week = 59; week >= 0; --week) {
        backwards << on(monday.addDays(7 * week + 2)) << on(monday.addDays(7 * week));
        mondays << monday.addDays(7 * week);
    }
    QTest::newRow("sixty weeks from the last to the first") << backwards << mondays;
}

void TestWeek::knownWeeks()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QList<QDate>, knownWeeks);
    WeekWindow week(events);
    QCOMPARE(week.view->getKnownWeeks(), knownWeeks);
}

void TestWeek::navigation()
{
    // Even with no events at all the view opens on the current week and can be moved.
    WeekWindow week({});
    const QDate monday = thisMonday();
    QCOMPARE(week.view->getWeekStart(), monday);
    QCOMPARE(week.view->getWeekEnd(), monday.addDays(6));
    QCOMPARE(week.view->getWeekStart().dayOfWeek(), 1);
    week.view->previous();
    QCOMPARE(week.view->getWeekStart(), monday.addDays(-7));
    QCOMPARE(week.view->getWeekEnd(), monday.addDays(-1));
    // The dates in this title change with the calendar, so the expected text comes from
    // weekTitle(), whose wording is pinned down separately with fixed dates.
    QCOMPARE(week.window->windowTitle(), ScheduleWidget::weekTitle(monday.addDays(-7), monday.addDays(-1),
                                                                   QDate::currentDate()));
    week.view->next();
    week.view->next();
    QCOMPARE(week.view->getWeekStart(), monday.addDays(7));
    QCOMPARE(week.window->windowTitle(), QStringLiteral("Next week."));
}

void TestWeek::swipe_data()
{
    // The moves are points in the view after a press at (300, 200), so x = 425 means 125 pixels to
    // the right. `weeks` is the change in weeks: dragging right goes back, dragging left goes
    // forward.
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("weeks");

    QTest::newRow("125 pixels right does nothing") << QList<QPoint>{{425, 200}} << 0;
    QTest::newRow("125 pixels left does nothing") << QList<QPoint>{{175, 200}} << 0;
    QTest::newRow("126 pixels right goes back a week") << QList<QPoint>{{426, 200}} << -1;
    QTest::newRow("126 pixels left goes forward a week") << QList<QPoint>{{174, 200}} << 1;
    // The second point is already 150 pixels away and moves the week; the three after it, up to
    // 450 pixels away, must not move it again.
    QTest::newRow("long drag moves one week only")
        << QList<QPoint>{{350, 200}, {450, 200}, {550, 200}, {650, 200}, {750, 200}} << -1;
    // The first point, 200 pixels to the left, goes forward one week. The last, 300 to the right
    // of the press, would go back if the same press could count twice.
    QTest::newRow("back and forth in one press moves once")
        << QList<QPoint>{{100, 200}, {300, 200}, {600, 200}} << 1;
    // Sideways the pointer strays by no more than 10 pixels; vertical distance isn't counted.
    QTest::newRow("vertical drag never moves") << QList<QPoint>{{300, 400}, {310, 20}, {300, 450}} << 0;
}

void TestWeek::swipe()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, weeks);

    WeekWindow week({inThisWeek(0, QTime(8, 0), QTime(9, 0))});
    week.window->show();
    // The press goes straight to the view, without passing through the window or the grid;
    // swipeThroughTheWindow() covers that route.
    QTest::mousePress(week.view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    for (const QPoint& pos : moves)
        sendMove(week.view, pos);
    QTest::mouseRelease(week.view, Qt::LeftButton, Qt::NoModifier, moves.last());
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7 * weeks));
    QCOMPARE(week.view->getWeekEnd(), thisMonday().addDays(7 * weeks + 6));

    // Moves after the release are not a swipe.
    sendMove(week.view, QPoint(0, 200));
    // x = 0 is 300 pixels left of the old press, and sendMove() still reports the left button as
    // held. The view must therefore have ended the swipe on the release itself.
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7 * weeks));
}

void TestWeek::swipeThroughTheWindow()
{
    // The whole path of real input: a drag that starts on the grid's background moves the week,
    // one that starts on an event button does not.
    WeekWindow week({inThisWeek(2, QTime(8, 0), QTime(18, 0))});
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    // The native window handle exists only once the window has been shown. Events sent to it are
    // routed by Qt to the widget under the pointer, as real input is, so the points below are in
    // window coordinates.
    QWindow* handle = week.window->windowHandle();
    QPushButton* button = week.grid()->getButtons().first();
    const QPoint onButton = button->mapTo(week.window.get(), button->rect().center());
    // Ten pixels from the left edge is inside the hour column, which is 30 wide and holds no event
    // buttons. The next check confirms it.
    const QPoint onBackground = week.grid()->mapTo(week.window.get(), QPoint(10, week.grid()->height() / 2));
    QVERIFY(!qobject_cast<QPushButton*>(week.window->childAt(onBackground)));

    QSignalSpy opened(week.view, &ScheduleWidget::eventViewRequested);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, onButton);
    // 200 pixels is beyond the swipe distance of 125, so the week would change if the view
    // received this drag. A click also needs the release to fall inside the button; the lone event
    // of the week makes it wide enough for that.
    QTest::mouseMove(handle, onButton + QPoint(200, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, onButton + QPoint(200, 0));
    QCOMPARE(week.view->getWeekStart(), thisMonday());
    // The button took the press, and the release on it is a tap.
    QCOMPARE(opened.count(), 1);

    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, onBackground);
    QTest::mouseMove(handle, onBackground + QPoint(200, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, onBackground + QPoint(200, 0));
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(-7));
    QCOMPARE(opened.count(), 1);
}

void TestWeek::chooserPreselection_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QList<QDate>>("knownWeeks");
    // An index into `knownWeeks`, not into the dialog's list; the two can differ when entries
    // share the same text.
    QTest::addColumn<int>("preselected");

    const QDate monday = thisMonday();
    auto span = [](QDate from, QDate to) {
        return makeEvent(QStringLiteral("Span"), QDateTime(from, QTime(10, 0)), QDateTime(to, QTime(11, 0)));
    };
    auto on = [](QDate day) {
        return makeEvent(QStringLiteral("Day"), QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(11, 0)));
    };

    // Day -5 belongs to the week of day -7, days 2 and 3 to the current week, and day 9 to the
    // week of day 7. The current week is therefore at index 1.
    QTest::newRow("the current week among others")
        << QVector<Event>{on(monday.addDays(-5)), on(monday.addDays(2)), on(monday.addDays(3)), on(monday.addDays(9))}
        << QList<QDate>{monday.addDays(-7), monday, monday.addDays(7)} << 1;
    // The current week isn't among these, so the choice falls back to index 0.
    QTest::newRow("two past weeks: the first")
        << QVector<Event>{on(monday.addDays(-20)), on(monday.addDays(-10))}
        << QList<QDate>{monday.addDays(-21), monday.addDays(-14)} << 0;
    // The first event runs from Sunday into Monday and lists the current week; day 8 lists the
    // next one. The third, from day 5 to day 8, ends too late for the first and starts too early
    // for the second, so the current week is appended again. The last match, index 2, is the one
    // preselected.
    QTest::newRow("the current week listed twice")
        << QVector<Event>{span(monday.addDays(6), monday.addDays(7)), on(monday.addDays(8)),
                          span(monday.addDays(5), monday.addDays(8))}
        << QList<QDate>{monday, monday.addDays(7), monday} << 2;
}

void TestWeek::chooserPreselection()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QList<QDate>, knownWeeks);
    QFETCH(int, preselected);

    WeekWindow week(events);
    QCOMPARE(week.view->getKnownWeeks(), knownWeeks);

    QString title, label, selectedText;
    // These start at values the comparisons below reject, such as -1 and an editable box, so a
    // handler that never ran can't pass.
    int selectedIndex = -1;
    QStringList items;
    bool editable = true;
    QWidget* parent = nullptr;
    TestSupport::DialogAnswerer dialogs;
    // The answer is registered before chooseWeek(), which doesn't return until its dialog has
    // closed. All the properties are copied inside the handler, while the dialog still exists.
    dialogs.input([&](QInputDialog* dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        items = dialog->comboBoxItems();
        editable = dialog->isComboBoxEditable();
        selectedText = dialog->textValue();
        parent = dialog->parentWidget();
        if (auto* combo = dialog->findChild<QComboBox*>())
            selectedIndex = combo->currentIndex();
        // Rejecting must leave the view where it was, which the last check of this test confirms.
        dialog->reject();
    });
    week.view->chooseWeek();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    QStringList expectedItems;
    for (const QDate& monday : knownWeeks)
        expectedItems.append(week.view->weekTitle(monday, monday.addDays(6)));
    qDebug() << "items" << items << "preselected" << selectedIndex << selectedText;
    QCOMPARE(title, QStringLiteral("Week selection"));
    QCOMPARE(label, QStringLiteral("Please select a week."));
    QCOMPARE(parent, static_cast<QWidget*>(week.view));
    QVERIFY(!editable);
    QCOMPARE(items, expectedItems);
    // The dialog selects by text: of entries with the same text, the first one shows selected.
    QCOMPARE(selectedIndex, int(expectedItems.indexOf(expectedItems.at(preselected))));
    QCOMPARE(selectedText, expectedItems.at(preselected));
    QCOMPARE(week.view->getWeekStart(), thisMonday());
}

void TestWeek::chooserMovesToTheChosenWeek()
{
    const QDate monday = thisMonday();
    // Five weeks ahead is beyond the titles that name a distance, so this entry reads as a date
    // range. The event itself is on the Thursday of that week, yet the view must land on its
    // Monday.
    const QDate later = monday.addDays(35);
    WeekWindow week({inThisWeek(1, QTime(9, 0), QTime(10, 0)),
                     makeEvent(QStringLiteral("Later"), QDateTime(later.addDays(3), QTime(14, 0)),
                               QDateTime(later.addDays(3), QTime(16, 0)))});
    const QString laterTitle = week.view->weekTitle(later, later.addDays(6));
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputText(laterTitle);
    week.view->chooseWeek();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(week.view->getWeekStart(), later);
    QCOMPARE(week.view->getWeekEnd(), later.addDays(6));
    QCOMPARE(week.window->windowTitle(), laterTitle);
    QCOMPARE(week.view->getWeekEvents().size(), 1);
    QCOMPARE(week.view->getWeekEvents().first()->name, QStringLiteral("Later"));
}

void TestWeek::chooserCancelled()
{
    WeekWindow week({makeEvent(QStringLiteral("Later"), QDateTime(thisMonday().addDays(15), QTime(14, 0)),
                               QDateTime(thisMonday().addDays(15), QTime(16, 0)))});
    // Moving to next week first makes a cancelled choice recognisable: the view must stay there,
    // and neither return to the current week nor jump to the event's week.
    week.view->next();
    TestSupport::DialogAnswerer dialogs;
    dialogs.inputText(QString());
    week.view->chooseWeek();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // The chooser itself was cancelled, not the warning that there is nothing to choose.
    QCOMPARE(dialogs.seen(), QStringList{QStringLiteral("Week selection | Please select a week.")});
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7));
}

void TestWeek::chooserWarnsWithoutWeeks()
{
    // Without events there are no known weeks, so chooseWeek() shows a warning in place of the
    // chooser.
    WeekWindow week({});
    week.view->next();
    QString title, text;
    QWidget* parent = nullptr;
    int buttons = 0;
    TestSupport::DialogAnswerer dialogs;
    dialogs.messageBox([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        buttons = int(box->standardButtons());
        // The box is modal; clicking its button is what lets chooseWeek() return.
        box->button(QMessageBox::Ok)->click();
    });
    week.view->chooseWeek();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(title, QStringLiteral("Warning"));
    QCOMPARE(text, QStringLiteral("There are no other weeks."));
    QCOMPARE(parent, static_cast<QWidget*>(week.view));
    QCOMPARE(buttons, int(QMessageBox::Ok));
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7));
}

void TestWeek::gridGeometry()
{
    QVector<Event> events = {
        makeEvent(QStringLiteral("Monday"), at(QStringLiteral("2011-03-07 09:00")), at(QStringLiteral("2011-03-07 10:30"))),
        makeEvent(QStringLiteral("Friday"), at(QStringLiteral("2011-03-11 09:00")), at(QStringLiteral("2011-03-11 10:30"))),
    };
    Grid grid(events);
    // A hidden widget gets its resize event only when it is shown. The second resize below expects
    // the layout to follow at once, so the owner is shown first.
    grid.owner->show();
    grid.grid->resize(530, 315);
    // The arguments are the number of days, the first day, the range length and the range start in
    // seconds. The hour column takes 30 pixels and the header row 15, leaving 500 by 300: 100
    // pixels a day and 30 an hour.
    grid.grid->setupGrid(5, 1, 10 * 3600, 8 * 3600);

    const QList<QPushButton*> buttons = grid.grid->getButtons();
    QCOMPARE(buttons.size(), 2);
    qDebug() << buttons.at(0)->geometry() << buttons.at(1)->geometry();
    // 09:00 is one hour into the range, so the top is 15 + 30 = 45, and an hour and a half is 45
    // high. Friday is the fifth column, at 30 + 4 * 100 = 430.
    QCOMPARE(buttons.at(0)->geometry(), QRect(30, 45, 100, 45));
    QCOMPARE(buttons.at(1)->geometry(), QRect(430, 45, 100, 45));
    QLabel* label = buttons.at(0)->findChild<QLabel*>();
    QCOMPARE(label->geometry(), QRect(0, 0, 100, 45));

    QList<QRect> days;
    QList<QRect> hours;
    // Direct children only, which leaves out the name labels inside the event buttons. The text
    // tells the rest apart: hours end in ":00", day names don't.
    for (QLabel* child : grid.grid->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->text().endsWith(QStringLiteral(":00")))
            hours.append(child->geometry());
        else
            days.append(child->geometry());
    }
    QCOMPARE(days.size(), 7);
    QCOMPARE(hours.size(), 23);
    QCOMPARE(days.at(0), QRect(30, 0, 100, 15));
    QCOMPARE(days.at(4), QRect(430, 0, 100, 15));
    // All seven headers exist whatever the number of days shown; those outside the range simply
    // land beyond the edge.
    QCOMPARE(days.at(5), QRect(530, 0, 100, 15));   // right of the widget
    QCOMPARE(days.at(6), QRect(630, 0, 100, 15));
    // r = 30: hour 8 centred on the top edge of the event area, hour 18 on its bottom.
    QCOMPARE(hours.at(8), QRect(0, 0, 30, 30));
    QCOMPARE(hours.at(9), QRect(0, 30, 30, 30));
    QCOMPARE(hours.at(18), QRect(0, 300, 30, 30));
    // Hours before the range go above the widget: (0 - 8) * 30 = -240.
    QCOMPARE(hours.at(0), QRect(0, -240, 30, 30));

    QList<QFrame*> lines;
    for (QFrame* frame : grid.grid->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        // QLabel derives from QFrame, so the search finds the labels as well and they have to be
        // filtered out. The colour separates the hour lines from the red line for the current
        // time.
        if (!qobject_cast<QLabel*>(frame) && frame->styleSheet().contains(QStringLiteral("#555555")))
            lines.append(frame);
    }
    QCOMPARE(lines.size(), 23);
    // The frame is one hour high and centred on its hour: 09:00 is at 15 + 30 = 45, the middle of
    // 30 to 60. Frame style 4 is QFrame::HLine, which draws its line across the middle.
    QCOMPARE(lines.at(9)->geometry(), QRect(30, 30, 500, 30));
    QCOMPARE(lines.at(9)->frameStyle(), 4);

    // Fractions truncate: 330 high gives r = 31.5 and a 09:00-10:30 event at 15 + 31.5.
    grid.grid->resize(531, 330);
    // The top is 46.5 cut to 46, and the height 1.5 * 31.5 = 47.25 cut to 47. The width behaves
    // alike: 501 / 5 = 100.2, so Friday starts at 30 + 400.8, cut to 430.
    QCOMPARE(buttons.at(0)->geometry(), QRect(30, 46, 100, 47));
    QCOMPARE(buttons.at(1)->geometry(), QRect(430, 46, 100, 47));
    // The seven day headers come before the hour labels among the children, so 7 + 9 is the label
    // for 09:00. Its top is 46.5 - 15.75 = 30.75, cut to 30.
    QCOMPARE(grid.grid->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).at(7 + 9)->geometry(),
             QRect(0, 30, 30, 31));
}

void TestWeek::buttonsAndLabels()
{
    QVector<Event> events;
    // The last value is outside the four named types and must be styled like Other. The names
    // carry markup on purpose: they have to appear literally, character for character.
    const QList<Event::Type> types = {Event::Course, Event::Exercice, Event::Practical, Event::Other, Event::Type(7)};
    for (int i = 0; i < types.size(); ++i) {
        events.append(makeEvent(QStringLiteral("<b>Bold</b> &amp; name %1").arg(i),
                                at(QStringLiteral("2011-03-07 08:00")).addDays(i),
                                at(QStringLiteral("2011-03-07 09:00")).addDays(i), types.at(i)));
    }
    Grid grid(events);
    grid.grid->resize(530, 315);
    grid.grid->setupGrid(5, 1, 3600, 8 * 3600);
    QCOMPARE(grid.grid->objectName(), QStringLiteral("table"));
    QVERIFY(grid.grid->styleSheet().contains(QStringLiteral("QPushButton#course")));

    const QStringList names = {QStringLiteral("course"), QStringLiteral("exercice"), QStringLiteral("practical"),
                               QStringLiteral("other"), QStringLiteral("other")};
    const QList<QPushButton*> buttons = grid.grid->getButtons();
    QCOMPARE(buttons.size(), names.size());
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* button = buttons.at(i);
        QCOMPARE(button->objectName(), names.at(i));
        QCOMPARE(button->parentWidget(), static_cast<QWidget*>(grid.grid));
        // The button has no text of its own; the name is in a child label, which can wrap lines
        // and be fixed to plain text.
        QVERIFY(button->text().isEmpty());
        const QList<QLabel*> labels = button->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QLabel* label = labels.first();
        QCOMPARE(label->objectName(), QStringLiteral("eventlabel"));
        QCOMPARE(label->text(), events.at(i).name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->contentsMargins(), QMargins(4, 0, 4, 0));
        // Without this attribute the label covering the button would take the mouse events and the
        // button wouldn't be clicked; tapOpensTheEvent() depends on it.
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

void TestWeek::nowLine()
{
    Grid grid(dayEvents({QStringLiteral("08:00-09:00")}));
    grid.grid->resize(530, 315);
    // Wednesday 9 March 2011 at noon.
    grid.grid->setNow(at(QStringLiteral("2011-03-09 12:00")));
    grid.grid->setupGrid(5, 1, 10 * 3600, 8 * 3600);
    QFrame* line = nullptr;
    for (QFrame* frame : grid.grid->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (frame->styleSheet().contains(QStringLiteral("#ff0000")))
            line = frame;
    }
    QVERIFY(line);
    qDebug() << "now line" << line->geometry();
    // Wednesday is the third column, 30 + 2 * 100 = 230, and noon is four hours after 08:00, 15 +
    // 4 * 30 = 135. Unlike the grey hour lines, this frame has its top edge at the time and isn't
    // centred on it.
    QCOMPARE(line->geometry(), QRect(230, 135, 100, 30));
    QCOMPARE(line->frameStyle(), 4);
    // Being the last child puts the line in front of the event buttons.
    QCOMPARE(grid.grid->children().last(), line);

    // The red is drawn where the time is, not half an hour further down.
    const QImage image = grid.grid->grab().toImage();
    // Column 280 is the middle of Wednesday's column. The scan goes from the top and stops at the
    // first row that is clearly red, with some tolerance in the colour and in the row.
    int redRow = -1;
    for (int y = 0; y < image.height() && redRow < 0; ++y) {
        const QColor pixel = image.pixelColor(280, y);
        if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
            redRow = y;
    }
    qDebug() << "red row" << redRow;
    QVERIFY(redRow >= 134 && redRow <= 137);

    // It only moves when the layout runs again.
    grid.grid->setNow(at(QStringLiteral("2011-03-11 08:30")));
    // Friday's column starts at 430, and 08:30 is half an hour, 15 pixels, below the header: 15 +
    // 15 = 30. The same frame has been moved, not replaced by a new one.
    QCOMPARE(line->geometry(), QRect(430, 30, 100, 30));
}

void TestWeek::rangeTooShortPlacesNothing()
{
    Grid grid(dayEvents({QStringLiteral("09:00-09:00")}));
    grid.grid->resize(530, 315);
    grid.grid->setupGrid(5, 1, 10 * 3600, 8 * 3600);
    QLabel* monday = grid.grid->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).first();
    const QRect before = monday->geometry();
    // One day from Wednesday with a range of length 0 leaves no height per hour to scale by, so
    // placing must be skipped. If it ran, the Monday header would move two columns to the left.
    // The button for the event is created all the same.
    grid.grid->setupGrid(1, 3, 0, 9 * 3600);
    grid.grid->resize(600, 400);
    QCOMPARE(monday->geometry(), before);
    QCOMPARE(grid.grid->getButtons().size(), 1);
}

void TestWeek::overlapGroups_data()
{
    QTest::addColumn<QStringList>("spans");
    QTest::addColumn<QList<QList<int>>>("groups");

    // The first and third don't overlap, as one ends at 10:00 and the other starts at 10:30. They
    // share a group because each event overlaps the one before it.
    QTest::newRow("chain of three") << QStringList{"08:00-10:00", "09:00-11:00", "10:30-12:00"}
                                    << QList<QList<int>>{{0, 1, 2}};
    // The third event lies within the first, but it is compared only with the second, which ended
    // at 10:00, so it stays out of the group.
    QTest::newRow("only the predecessor counts") << QStringList{"08:00-12:00", "09:00-10:00", "11:00-12:00"}
                                                 << QList<QList<int>>{{0, 1}};
    // An event that starts exactly when the previous one ends is not an overlap.
    QTest::newRow("touching events do not overlap")
        << QStringList{"08:00-10:00", "10:00-12:00"} << QList<QList<int>>{};
    // The event at 10:00 overlaps neither neighbour: one ended at 09:30 and the next starts as it
    // ends. It belongs to no group, so button 2 is missing from the expected lists.
    QTest::newRow("a gap starts a new group")
        << QStringList{"08:00-09:00", "08:30-09:30", "10:00-11:00", "11:00-12:00", "11:30-12:30"}
        << QList<QList<int>>{{0, 1}, {3, 4}};
}

void TestWeek::overlapGroups()
{
    QFETCH(QStringList, spans);
    QFETCH(QList<QList<int>>, groups);

    Grid grid(dayEvents(spans));
    grid.grid->resize(530, 315);
    grid.grid->setupGrid(1, 1, 5 * 3600, 8 * 3600);
    const QList<QPushButton*> buttons = grid.grid->getButtons();
    QList<QList<int>> actual;
    // Groups hold button pointers, so they are turned into positions in the button list, which
    // match the positions in `spans`.
    for (const QList<QPushButton*>& group : grid.grid->getOverlapGroups()) {
        QList<int> indexes;
        for (QPushButton* button : group)
            indexes.append(int(buttons.indexOf(button)));
        actual.append(indexes);
    }
    qDebug() << "groups" << actual;
    QCOMPARE(actual, groups);
    // The timer runs only while there is something to rotate; its interval is in milliseconds.
    QCOMPARE(grid.grid->findChild<QTimer*>()->isActive(), !groups.isEmpty());
    if (!groups.isEmpty())
        QCOMPARE(grid.grid->findChild<QTimer*>()->interval(), 2000);
}

void TestWeek::rotationOrder()
{
    Grid grid(dayEvents({"08:00-10:00", "09:00-11:00", "10:30-12:00"}));
    grid.grid->resize(530, 315);
    grid.grid->setupGrid(1, 1, 5 * 3600, 8 * 3600);
    const QList<QPushButton*> buttons = grid.grid->getButtons();
    // Buttons are created in event order, so the last one starts out in front.
    QCOMPARE(topmost(grid.grid, buttons), buttons.at(2));

    QStringList order;
    for (int tick = 0; tick < 5; ++tick) {
        // Invoking the slot by name performs one tick at once, without waiting for the timer.
        // Rotation begins with the second button of the group and wraps round: E2, E3, E1, then E2
        // again.
        QVERIFY(QMetaObject::invokeMethod(grid.grid, "moveOverlappedEvents"));
        order.append(topmost(grid.grid, buttons)->findChild<QLabel*>()->text());
        // The red line stays above the events.
        QVERIFY(qobject_cast<QFrame*>(grid.grid->children().last()));
        QVERIFY(!qobject_cast<QPushButton*>(grid.grid->children().last()));
    }
    qDebug() << order;
    QCOMPARE(order, QStringList({"E2", "E3", "E1", "E2", "E3"}));

    // A new week starts afresh, and one without overlaps stops the rotation.
    grid.stored = dayEvents({"08:00-09:00", "09:00-10:00"});
    // Assigning to `stored` left the old pointers invalid, so the list is refilled before
    // setupGrid() reads it. The grid keeps the address of `events` and so sees the new contents.
    grid.events = {&grid.stored.at(0), &grid.stored.at(1)};
    grid.grid->setupGrid(1, 1, 5 * 3600, 8 * 3600);
    QVERIFY(grid.grid->getOverlapGroups().isEmpty());
    QVERIFY(!grid.grid->findChild<QTimer*>()->isActive());
}

void TestWeek::rotationTimerRuns()
{
    Grid grid(dayEvents({"08:00-10:00", "09:00-11:00"}));
    grid.grid->resize(530, 315);
    grid.grid->setupGrid(1, 1, 5 * 3600, 8 * 3600);
    const QList<QPushButton*> buttons = grid.grid->getButtons();
    QCOMPARE(topmost(grid.grid, buttons), buttons.at(1));
    // The first tick raises the button already on top; the second brings the other forward.
    QTRY_COMPARE_WITH_TIMEOUT(topmost(grid.grid, buttons), buttons.at(0), 6000);
    // Ticks come every 2000 ms, so the button should change on the next one; the limit leaves room
    // for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(topmost(grid.grid, buttons), buttons.at(1), 4000);
}

void TestWeek::tapOpensTheEvent_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << QStringLiteral("Analyse II");
    // As rich text this name would contain a link that takes clicks for itself. Shown as plain
    // text, it must open the event like any other.
    QTest::newRow("name with a link") << QStringLiteral("<a href=\"https://example.org/\">Physique</a> link");
    QTest::newRow("name with markup") << QStringLiteral("<b>Chimie</b> &amp; co");
    QTest::newRow("very long name") << QString(10000, QLatin1Char('x'));
}

void TestWeek::tapOpensTheEvent()
{
    QFETCH(QString, name);
    WeekWindow week({inThisWeek(1, QTime(8, 0), QTime(10, 0), QStringLiteral("First")),
                     inThisWeek(3, QTime(9, 0), QTime(17, 0), name)});
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    QSignalSpy opened(week.view, &ScheduleWidget::eventViewRequested);

    // Tapped where the label draws the name, through the window as a finger would.
    QPushButton* button = week.grid()->getButtons().at(1);
    QLabel* label = button->findChild<QLabel*>();
    // Twelve pixels in is past the label's left margin of 4, so the point falls on the drawn name.
    const QPoint point = label->mapTo(week.window.get(), QPoint(12, label->height() / 2));
    // childAt() passes over widgets that are transparent to mouse events, so it reports the button
    // under the label.
    QCOMPARE(week.window->childAt(point), static_cast<QWidget*>(button));
    QTest::mouseClick(week.window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(opened.count(), 1);
    // The signal carries a pointer to the schedule's own event, so addresses are compared, not
    // contents.
    QCOMPARE(opened.at(0).at(0).value<const Event*>(), &week.schedule.getEvents()->at(1));
    QCOMPARE(week.view->getWeekStart(), thisMonday());

    week.grid()->getButtons().at(0)->click();
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(1).at(0).value<const Event*>(), &week.schedule.getEvents()->at(0));
}

void TestWeek::unknownSenderIgnored()
{
    WeekWindow week({inThisWeek(1, QTime(8, 0), QTime(10, 0))});
    QSignalSpy opened(week.view, &ScheduleWidget::eventViewRequested);
    // This button isn't one the grid created, so the grid has no event for it. The slot takes no
    // arguments and must tell which event is meant from the sender; for a stranger it has to do
    // nothing.
    QPushButton stranger;
    QVERIFY(QObject::connect(&stranger, SIGNAL(clicked()), week.grid(), SLOT(onClickedEvent())));
    stranger.click();
    QCOMPARE(opened.count(), 0);
    // A real button afterwards shows that the spy and the connection work, so the zero above means
    // something.
    week.grid()->getButtons().first()->click();
    QCOMPARE(opened.count(), 1);
}

void TestWeek::removalRedrawsTheWeek()
{
    WeekWindow week({inThisWeek(1, QTime(8, 0), QTime(10, 0), QStringLiteral("First")),
                     inThisWeek(2, QTime(9, 0), QTime(11, 0), QStringLiteral("Second"))});
    week.window->show();
    QCOMPARE(week.grid()->getButtons().size(), 2);

    // Only the schedule is told; the view has to notice by itself and rebuild its list and
    // buttons. The removal moves the second event to index 0, so pointers kept from before would
    // no longer be right, which is why the address is compared below.
    week.schedule.removeEvent(&week.schedule.getEvents()->at(0));
    QCOMPARE(week.grid()->getButtons().size(), 1);
    QCOMPARE(week.view->getWeekEvents().size(), 1);
    QCOMPARE(week.view->getWeekEvents().first(), &week.schedule.getEvents()->at(0));
    QCOMPARE(week.grid()->getButtons().first()->findChild<QLabel*>()->text(), QStringLiteral("Second"));
    // With Tuesday's event gone, the range starts on Wednesday, day 3.
    QCOMPARE(week.grid()->getFirstDay(), 3);

    week.schedule.removeEvent(&week.schedule.getEvents()->at(0));
    QVERIFY(week.grid()->getButtons().isEmpty());
    QVERIFY(week.emptyLabel()->isVisible());
    QVERIFY(!week.grid()->isVisible());
    // The chooser still offers the emptied week.
    QCOMPARE(week.view->getKnownWeeks(), QList<QDate>{thisMonday()});
}

void TestWeek::badEvents()
{
    const QDate monday = thisMonday();
    QVector<Event> events = {
        inThisWeek(0, QTime(10, 0), QTime(9, 0), QStringLiteral("ends before it starts")),
        inThisWeek(1, QTime(11, 0), QTime(11, 0), QStringLiteral("zero length")),
        makeEvent(QStringLiteral("over midnight"), QDateTime(monday.addDays(2), QTime(23, 0)),
                  QDateTime(monday.addDays(3), QTime(1, 0))),
        makeEvent(QStringLiteral("backwards over days"), QDateTime(monday.addDays(5), QTime(8, 0)),
                  QDateTime(monday.addDays(1), QTime(9, 0))),
        makeEvent(QStringLiteral("over weeks"), QDateTime(monday.addDays(4), QTime(8, 0)),
                  QDateTime(monday.addDays(20), QTime(9, 0))),
        makeEvent(QStringLiteral("no dates"), QDateTime(), QDateTime()),
        inThisWeek(4, QTime(8, 0), QTime(12, 0), QString(10000, QLatin1Char('w'))),
        inThisWeek(4, QTime(9, 0), QTime(12, 0), QStringLiteral("word ").repeated(2000)),
    };
    WeekWindow week(events);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    // Of the eight, the one that ends on day 20 and the one without dates are left out. The
    // backwards and zero-length ones have both ends within this week and are kept.
    QCOMPARE(week.view->getWeekEvents().size(), 6);
    // An event without a start must not put an invalid date on the chooser's list.
    QVERIFY(!week.view->getKnownWeeks().contains(QDate()));
    QVERIFY(!week.window->grab().isNull());

    // Still usable: the last event opens, the rotation turns, the weeks move.
    QSignalSpy opened(week.view, &ScheduleWidget::eventViewRequested);
    // Buttons follow the order of the events, so the last one belongs to index 7. It overlaps the
    // one before it on Friday, which gives the rotation below a group to turn.
    week.grid()->getButtons().last()->click();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).value<const Event*>(), &week.schedule.getEvents()->at(7));
    QVERIFY(QMetaObject::invokeMethod(week.grid(), "moveOverlappedEvents"));
    week.view->next();
    week.view->previous();
    QCOMPARE(week.view->getWeekEvents().size(), 6);
}

void TestWeek::crowdedWeek()
{
    QVector<Event> events;
    // Each weekday gets 40 events of four hours, starting five minutes apart: Monday has i = 0, 5,
    // 10 and so on. The last of all runs from 11:19 to 15:19.
    for (int i = 0; i < 200; ++i) {
        const QDate day = thisMonday().addDays(i % 5);
        events.append(makeEvent(QStringLiteral("Event %1").arg(i), QDateTime(day, QTime(8, 0).addSecs(60 * i)),
                                QDateTime(day, QTime(12, 0).addSecs(60 * i)), Event::Type(i % 4)));
    }
    // As built, neighbours in the list fall on different days and would never overlap. Sorted by
    // start, each day's 40 events are consecutive and each overlaps the one before, which gives
    // the five groups expected below.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    WeekWindow week(events);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    WeekEventsTableWidget* grid = week.grid();
    QCOMPARE(grid->getButtons().size(), 200);
    const auto groups = grid->getOverlapGroups();
    qsizetype grouped = 0;
    for (const auto& group : groups)
        grouped += group.size();
    qDebug() << groups.size() << "groups of" << grouped << "buttons";
    QCOMPARE(groups.size(), 5);
    QCOMPARE(grouped, qsizetype(200));
    for (QPushButton* button : grid->getButtons())
        QVERIFY(grid->rect().contains(button->geometry()));

    // Every group turns: after one tick the second of each is in front of its group.
    QVERIFY(QMetaObject::invokeMethod(grid, "moveOverlappedEvents"));
    for (const auto& group : groups)
        QCOMPARE(topmost(grid, group), group.at(1));
    QVERIFY(QMetaObject::invokeMethod(grid, "moveOverlappedEvents"));
    for (const auto& group : groups)
        QCOMPARE(topmost(grid, group), group.at(2));
    QVERIFY(!week.window->grab().isNull());
}

namespace {

// Next week, Monday to Friday, one event a day named so that its words are long.
QVector<Event> nextWorkingWeek()
{
    // Next week is used because the current week opens on today when few days fit, while another
    // week opens on its first day. The results then don't depend on the weekday the tests run on.
    QVector<Event> events;
    for (int day = 0; day < 5; ++day) {
        const QDate date = thisMonday().addDays(7 + day);
        events.append(makeEvent(QStringLiteral("Programmation système %1").arg(day + 1),
                                QDateTime(date, QTime(9, 0)), QDateTime(date, QTime(11, 0))));
    }
    return events;
}

// Matches the visible text, so it works only with the English interface. The result is null when
// no button has that text, and the caller has to check it.
QPushButton* pagerButton(const ScheduleWidget* view, const QString& text)
{
    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

void TestWeek::narrowWidths_data()
{
    // The width alone decides: one day below 400 pixels, two from 400, three at 599 and all five
    // from 600. The rows at 399 and 400, and at 599 and 600, sit on either side of a change.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("shown");

    QTest::newRow("320 upright") << QSize(320, 640) << 1;
    QTest::newRow("360 upright") << QSize(360, 720) << 1;
    QTest::newRow("399 upright") << QSize(399, 720) << 1;
    QTest::newRow("400 upright") << QSize(400, 720) << 2;
    QTest::newRow("480 upright") << QSize(480, 800) << 2;
    QTest::newRow("599 landscape") << QSize(599, 360) << 3;
    QTest::newRow("600 landscape") << QSize(600, 360) << 5;
    QTest::newRow("720 landscape") << QSize(720, 360) << 5;
    QTest::newRow("800 landscape") << QSize(800, 480) << 5;
    QTest::newRow("1280 monitor") << QSize(1280, 800) << 5;
}

void TestWeek::narrowWidths()
{
    QFETCH(QSize, size);
    QFETCH(int, shown);

    WeekWindow week(nextWorkingWeek());
    week.view->next();
    week.window->resize(size);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    WeekEventsTableWidget* grid = week.grid();
    QCOMPARE(grid->getShownDays(), shown);
    QCOMPARE(grid->getFirstShownDay(), 1);
    // The buttons for paging appear only when some of the five days don't fit.
    QCOMPARE(week.view->findChild<QWidget*>(QStringLiteral("daypager"))->isVisible(), shown < 5);

    // The shown days' buttons lie wholly inside the grid, the others are hidden outside it; the
    // longest word of a name fits its button.
    const QList<QPushButton*> buttons = grid->getButtons();
    QCOMPARE(buttons.size(), 5);
    for (int day = 0; day < 5; ++day) {
        const QRect place = buttons.at(day)->geometry();
        const QString name = week.view->getWeekEvents().at(day)->name;
        if (day < shown) {
            QVERIFY2(grid->rect().contains(place), qPrintable(name));
            // Wider windows keep the columns they always had.
            if (shown == 5)
                continue;
            const QLabel* label = buttons.at(day)->findChild<QLabel*>();
            // Wrapping breaks lines between words, so the longest single word sets the least width
            // a column may have.
            const int word = QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("Programmation"));
            QVERIFY2(word <= label->contentsRect().width(), qPrintable(QString::number(label->contentsRect().width())));
        } else {
            // The rectangle is narrowed by a pixel on either side, so a button that only touches
            // the grid's edge doesn't count as lying inside it.
            QVERIFY2(!grid->rect().adjusted(1, 0, -1, 0).intersects(place), qPrintable(name));
            // Hidden too: a day just left of the shown ones would reach into the hour column.
            QVERIFY2(!buttons.at(day)->isVisible(), qPrintable(name));
        }
    }

    // Every day header that shows is written whole.
    int headersShown = 0;
    for (QLabel* header : grid->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Keeps the headers in the top row that start inside the grid. The hour labels have x = 0,
        // left of the 30-pixel column edge, and drop out.
        if (header->y() != 0 || header->x() < 30 || header->x() >= grid->width())
            continue;
        ++headersShown;
        QVERIFY2(QFontMetrics(header->font()).horizontalAdvance(header->text()) <= header->width(),
                 qPrintable(header->text()));
    }
    // If the filter let nothing through, the loop would pass without having compared anything.
    QVERIFY(headersShown > 0);

    // The menu's commands still go by whole weeks, whatever the days shown.
    week.view->previous();
    QCOMPARE(week.view->getWeekStart(), thisMonday());
    week.view->next();
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7));
    QCOMPARE(grid->getShownDays(), shown);
    week.view->next();
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(14));
}

void TestWeek::pagingThroughDays_data()
{
    QTest::addColumn<int>("width");
    // The first day after each step forward. With two shown, the pages are days 1-2, 3-4 and then
    // 4-5: the last step is shortened so that the page stays full. With three, 1-3 is followed by
    // 3-5 for the same reason.
    QTest::addColumn<QList<int>>("firstDays");

    QTest::newRow("one day at a time") << 360 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("two days, the last page full") << 480 << QList<int>{1, 3, 4};
    QTest::newRow("three days") << 599 << QList<int>{1, 3};
}

void TestWeek::pagingThroughDays()
{
    QFETCH(int, width);
    QFETCH(QList<int>, firstDays);

    WeekWindow week(nextWorkingWeek());
    week.view->next();
    week.window->resize(width, 720);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    WeekEventsTableWidget* grid = week.grid();
    QPushButton* earlier = pagerButton(week.view, QStringLiteral("Earlier days"));
    QPushButton* later = pagerButton(week.view, QStringLiteral("Later days"));
    QVERIFY(earlier && later);
    QVERIFY(earlier->height() >= 48);
    QVERIFY(!earlier->isEnabled());

    // Starts at 1 because the first page is already showing. The later button must be enabled
    // before each step and disabled after the last.
    for (int i = 1; i < firstDays.size(); ++i) {
        QVERIFY(later->isEnabled());
        QTest::mouseClick(later, Qt::LeftButton);
        QCOMPARE(grid->getFirstShownDay(), firstDays.at(i));
        QVERIFY(earlier->isEnabled());
    }
    QVERIFY(!later->isEnabled());
    // Back by as many days as are shown.
    const int back = qMax(1, firstDays.last() - grid->getShownDays());
    QTest::mouseClick(earlier, Qt::LeftButton);
    QCOMPARE(grid->getFirstShownDay(), back);

    // A redraw of the same week keeps the days paged to; another week opens on its first day.
    week.view->setupWeek();
    QCOMPARE(grid->getFirstShownDay(), back);
    week.view->next();
    week.view->previous();
    QCOMPARE(week.view->getWeekStart(), thisMonday().addDays(7));
    QCOMPARE(grid->getFirstShownDay(), 1);
}

void TestWeek::currentWeekOpensOnToday()
{
    // An event on all seven days makes the week run from Monday to Sunday, so today is among its
    // days even at a weekend. At 360 pixels one day fits, and it must be today's.
    QVector<Event> everyDay;
    for (int day = 0; day < 7; ++day)
        everyDay.append(inThisWeek(day, QTime(10, 0), QTime(12, 0)));
    WeekWindow week(everyDay);
    week.window->resize(360, 720);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    QCOMPARE(week.grid()->getShownDays(), 1);
    QCOMPARE(week.grid()->getFirstShownDay(), QDate::currentDate().dayOfWeek());
}

void TestWeek::followsResizes()
{
    WeekWindow week(nextWorkingWeek());
    week.view->next();
    week.window->resize(360, 720);
    week.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(week.window.get()));
    QWidget* pager = week.view->findChild<QWidget*>(QStringLiteral("daypager"));

    // The turns go between narrow and wide in both directions, so the layout must take days away
    // as well as bring them back.
    const QList<QPair<QSize, int>> turns = {
        {QSize(720, 360), 5}, {QSize(360, 720), 1}, {QSize(800, 480), 5}, {QSize(480, 720), 2}, {QSize(360, 720), 1}};
    for (const auto& [size, shown] : turns) {
        week.window->resize(size);
        // The window system may apply a new size with some delay, so the test waits for the view
        // to have it before looking at the days shown.
        QTRY_COMPARE(week.view->width(), size.width());
        QCOMPARE(week.grid()->getShownDays(), shown);
        QTRY_COMPARE(pager->isVisible(), shown < 5);
        // Counts the buttons that are visible and wholly inside the grid. The week has one event a
        // day, so the count must equal the number of days shown.
        const int buttonsInside = int(std::count_if(week.grid()->getButtons().cbegin(), week.grid()->getButtons().cend(),
                                                    [&](const QPushButton* button) {
                                                        return button->isVisible()
                                                            && week.grid()->rect().contains(button->geometry());
                                                    }));
        QCOMPARE(buttonsInside, shown);
    }
}

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included here, after the class is complete.
VELMORA_TEST_MAIN(TestWeek)
#include "tst_week.moc"
