/*
 * Checks the two pages that take entries out of a timetable: one shows a single event and removes
 * it after a question, the other lists courses as check boxes and removes the ticked ones. A test
 * fills a Schedule in memory, opens a page on it in a window, drives it by calls and clicks, then
 * compares the store, the saved file and the window with what it expects. A message box holds up
 * the call that opens it, so its answer is set up before that call. The tests share one timetable
 * file, which init() deletes before each of them.
 */
#include "testsupport.h"

#include "platform/locations.h"
#include "schedule/schedule.h"
#include "views/checkboxeslist.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "widgets/style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Test rows carry events as column values, which Qt Test keeps by meta type; without this,
// addColumn<Event>() and QFETCH(Event, ...) would not compile.
Q_DECLARE_METATYPE(Event)

using StoreChange = std::function<void(Schedule*)>;
// Lets a test row carry a piece of code. The rows wrap their lambdas in StoreChange(...) because a
// column takes exactly its declared type, and a lambda has a type of its own.
Q_DECLARE_METATYPE(StoreChange)

namespace {

// 7 March 2011 is indeed a Monday. The labels' expected weekdays and dates, such as "Monday 7
// March", depend on this value.
const QDate MONDAY(2011, 3, 7);

// Takes the type ahead of the times, whereas the shared helper wants it after them; the call below
// reorders the arguments.
Event makeEvent(const QString& name, Event::Type type, const QDateTime& start, const QDateTime& end,
                const QStringList& locations = {}, const QStringList& notes = {})
{
    return TestSupport::makeEvent(name, start, end, type, locations, notes);
}

// An event `day` days after MONDAY, from a quarter past `hour` to the full hour two later: day 1,
// hour 13 gives Tuesday 8 March, 13:15 to 15:00. `hour` may be 21 at most, since QTime has no hour
// 24.
Event at(const QString& name, Event::Type type, int day, int hour, const QStringList& locations = {})
{
    return makeEvent(name, type, QDateTime(MONDAY.addDays(day), QTime(hour, 15)),
                     QDateTime(MONDAY.addDays(day), QTime(hour + 2, 0)), locations);
}

// Three events of one week, as an import would store them.
QVector<Event> week()
{
    // The order matters: tests address these events by index, and many show index 1, "Physique",
    // because it has a neighbour on either side that must survive its removal.
    return {at(QStringLiteral("Analyse II"), Event::Course, 0, 8, {QStringLiteral("CO 1")}),
            at(QStringLiteral("Physique"), Event::Exercice, 0, 10, {QStringLiteral("CE 6")}),
            at(QStringLiteral("Chimie"), Event::Practical, 1, 13, {QStringLiteral("BC 07")})};
}

// Adds to what the store already holds, by way of a temporary schedule. A change that stands for a
// new import therefore calls clear() first.
void fill(Schedule* store, const QVector<Event>& events)
{
    Schedule other(events, nullptr);
    store->append(other);
}

// Everything an event holds, so that lists of events compare and print in one go.
QString describe(const Event& event)
{
    // The six texts go into one arg() call, which replaces all the places in a single pass: a name
    // that itself contains "%2" stays as it is. Both times are put in local time, so that an event
    // built here and one read from the file give the same text.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(event.name, event.typeName(false), event.start.toLocalTime().toString(Qt::ISODate),
             event.end.toLocalTime().toString(Qt::ISODate),
             event.locations.join(QLatin1Char(',')), event.notes.join(QLatin1Char(',')));
}

// Keeps the order and the duplicates, so a comparison of two such lists also notices events that
// were swapped or dropped once too often.
QStringList describeAll(const QVector<Event>& events)
{
    QStringList out;
    for (const Event& event : events)
        out << describe(event);
    return out;
}

QStringList describe(const Schedule& store)
{
    return describeAll(*store.getEvents());
}

// No separator is added here: initTestCase() checks that the data folder's path ends with a slash.
QString scheduleFile()
{
    return DATA_DIR() + QStringLiteral("schedule.xml");
}

// Empty for a missing file as well as for an empty one. As init() deletes the file, an empty
// result in a test that has not saved anything itself means that the page did not save either.
QByteArray fileBytes()
{
    QFile file(scheduleFile());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The timetable as a fresh start would find it in the file.
QStringList readBack(bool* loaded = nullptr)
{
    // A second store, so that the result comes from the disk and not from the memory of the store
    // under test. `loaded` is there for timetables that end up empty, where an empty list alone
    // would not tell a good file from one that failed to load.
    Schedule reader;
    reader.setFileName(scheduleFile());
    const bool ok = reader.load();
    if (loaded)
        *loaded = ok;
    return describe(reader);
}

// Answers the next message box with `button` (-1 closes it), after running `meanwhile`, which
// stands for whatever else happens while the box waits for the user, and remembers what the
// box looked like. Any other dialog is closed and fails the test. It stops looking when it goes
// out of scope, so a box that never showed (its page was closed under it) cannot leave an
// answer behind for a later test.
class BoxAnswer
{
public:
    // Create it before the call that opens the box, as that call returns after the box has been
    // answered. The handler keeps `this`, so the object has to stay where it is until then.
    explicit BoxAnswer(int button, std::function<void()> meanwhile = {})
    {
        dialogs.messageBox([this, button, meanwhile](QMessageBox* box) {
            // Copied while the box is open, because the test reads these values after the call
            // that owned the box has returned.
            seen = true;
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            defaultButton = box->defaultButton() != nullptr;
            parent = box->parent();
            // Runs between the question and its answer, so a change made here reaches the store
            // after the page has asked and before it acts on the Yes.
            if (meanwhile)
                meanwhile();
            // A negative value matches no standard button and stands for dismissing the box, as
            // the Escape key does.
            if (button < 0)
                box->reject();
            else if (QAbstractButton* chosen = box->button(QMessageBox::StandardButton(button)))
                chosen->click();
        });
    }

    // Stays false when no box came up, which is how a test notices a removal that went ahead
    // without asking.
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // Whether the box names a default button, not which one.
    bool defaultButton = false;
    // For comparing with the page only; the answerer neither owns nor follows it.
    QObject* parent = nullptr;

private:
    // Declared last and therefore destroyed first: the watch ends while the fields its handler
    // writes to still exist.
    TestSupport::DialogAnswerer dialogs;
};

// A view window as the main window builds it, deleted at the end of the test if still open.
class ViewWindow
{
public:
    // With WA_DeleteOnClose, closing the window also deletes it, and `window` turns null. That is
    // how tests see that a page closed its window; since the deletion goes through the event loop,
    // they wait for it with QTRY_VERIFY. An `opener` becomes the parent, which passes its style
    // sheet on.
    explicit ViewWindow(QWidget* opener = nullptr)
        : window(new QMainWindow(opener))
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(800, 480);
    }
    // Once the window has closed, the QPointer is null and the delete does nothing, so a window is
    // not deleted twice.
    ~ViewWindow() { delete window.data(); }

    // Opens the page on the store's own entry, not on a copy, so shownEvent() can be compared with
    // an address in the store. `index` must be valid. The window owns the page as its central
    // widget: after the window has gone, the returned pointer must not be used.
    ScheduleEventWidget* showEvent(Schedule* store, int index)
    {
        auto* page = new ScheduleEventWidget(&store->getEvents()->at(index), store, window);
        window->setCentralWidget(page);
        window->show();
        return page;
    }

    // As for showEvent(), the page belongs to the window and goes with it.
    EventRemover* showRemover(Schedule* store)
    {
        auto* page = new EventRemover(store, window);
        window->setCentralWidget(page);
        window->show();
        return page;
    }

    // Set to null by Qt when the window is deleted, by the page's doing or by the test's.
    QPointer<QMainWindow> window;
};

// The label at a place of the event page's grid: the title is in row 0, and rows 1 to 4 have a
// caption in column 0 and its value in column 1. Null if the layout is no grid, the place is empty
// or it holds something other than a label, so tests check it before use.
QLabel* cell(QWidget* page, int row, int column)
{
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    if (!grid || !grid->itemAtPosition(row, column))
        return nullptr;
    return qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
}

// Reads the boxes from the layout, which gives them in the order shown, and skips items that are
// no check box. A page without a list gives no texts.
QStringList boxTexts(const EventRemover* remover)
{
    QStringList texts;
    const auto* list = remover->findChild<CheckBoxesList*>();
    for (int i = 0; list && i < list->layout()->count(); ++i) {
        if (auto* box = qobject_cast<QCheckBox*>(list->layout()->itemAt(i)->widget()))
            texts << box->text();
    }
    return texts;
}

// `index` counts the layout's items from 0, in the same order as boxTexts(). The list and the item
// must exist; nothing here checks for them.
QCheckBox* boxAt(const EventRemover* remover, int index)
{
    const auto* list = remover->findChild<CheckBoxesList*>();
    return qobject_cast<QCheckBox*>(list->layout()->itemAt(index)->widget());
}

// Finds the button by its text in either language, so the helper also serves frenchTexts(). Null
// if no button has one of the two texts.
QPushButton* validateButton(const EventRemover* remover)
{
    for (QPushButton* button : remover->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Validate") || button->text() == QLatin1String("Valider"))
            return button;
    }
    return nullptr;
}

// The lightest pixel of a widget's area in a picture of its window: text that stands out of a
// dark background is light.
int lightestIn(const QImage& image, const QWidget* widget, const QWidget* window)
{
    // The widget's place has to be translated into the window's coordinates, as the picture starts
    // at the window's corner. `window` must be an ancestor of `widget`.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // Lightness runs from 0 for black to 255 for white. The loops stop at the picture's edge, and
    // an area wholly beyond it leaves the 0. QRect's bottom() and right() are the last row and
    // column inside, hence the "<=".
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            lightest = qMax(lightest, QColor(image.pixel(x, y)).lightness());
    }
    return lightest;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a test once for each row of
// the slot with the same name and "_data". Each test builds its own store and windows, so a new
// one needs no clean-up beyond init().
class TestEventViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void eventLabels_data();
    void eventLabels();
    void eventLayout();
    void eventReadableOnDarkWindow();
    void refusedRemovalChangesNothing_data();
    void refusedRemovalChangesNothing();
    void confirmedRemoval_data();
    void confirmedRemoval();
    void storeChangedUnderView_data();
    void storeChangedUnderView();
    void storeChangedDuringConfirmation_data();
    void storeChangedDuringConfirmation();
    void eventViewOddNames_data();
    void eventViewOddNames();

    void courseList_data();
    void courseList();
    void removerLayout();
    void removeTickedCourses_data();
    void removeTickedCourses();
    void validateNothingTicked_data();
    void validateNothingTicked();
    void removerOddNames();
    void failedSaveIsSaid_data();
    void failedSaveIsSaid();

    void frenchTexts();

    void narrowEventPage_data();
    void narrowEventPage();
    void narrowCourseList_data();
    void narrowCourseList();
    void boxesFitPhone_data();
    void boxesFitPhone();

private:
    // The temporary folder that holds the timetable file; it is deleted together with the test
    // object, after the last test.
    QTemporaryDir dataDir;
};

// Runs once, before the first test. A failed check here makes Qt Test skip the tests, which keeps
// them from writing to another folder.
void TestEventViews::initTestCase()
{
    QVERIFY(dataDir.isValid());
    // Has to come before the first call of DATA_DIR(), which is the comparison that follows.
    TestSupport::pinEnvironment(&dataDir);
    // The data folder is fixed at its first use: every store of this test writes under dataDir.
    QCOMPARE(DATA_DIR(), dataDir.path() + QLatin1Char('/'));
}

// Runs before every test and every data row. The result of the removal is ignored, as there is
// often no file to delete.
void TestEventViews::init()
{
    QFile::remove(scheduleFile());
}

// The expected texts are those of the value column. Rooms and notes arrive as lines joined with
// <br>.
void TestEventViews::eventLabels_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("locations");
    QTest::addColumn<QString>("notes");

    QTest::newRow("one day, two rooms, two notes")
        << makeEvent(QStringLiteral("Analyse II"), Event::Course, QDateTime(MONDAY, QTime(8, 15)),
                     QDateTime(MONDAY, QTime(10, 0)), {QStringLiteral("CO 1"), QStringLiteral("CO 2")},
                     {QStringLiteral("Prof. Dupont"), QStringLiteral("Optional.")})
        << QStringLiteral("Analyse II (course)") << QStringLiteral("08:15 - 10:00") << QStringLiteral("Monday 7 March")
        << QStringLiteral("CO 1<br>CO 2") << QStringLiteral("Prof. Dupont<br>Optional.");
    // The end falls on the next day: the time still reads "23:00 - 01:00", while the date names
    // both days. Without rooms or notes the labels must exist and be empty.
    QTest::newRow("over midnight, no rooms, no notes")
        << makeEvent(QStringLiteral("Night lab"), Event::Practical, QDateTime(MONDAY, QTime(23, 0)),
                     QDateTime(MONDAY.addDays(1), QTime(1, 0)))
        << QStringLiteral("Night lab (practical)") << QStringLiteral("23:00 - 01:00")
        << QStringLiteral("from Monday 7 March to Tuesday 8 March") << QString() << QString();
}

void TestEventViews::eventLabels()
{
    QFETCH(Event, event);
    QFETCH(QString, title);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(QString, locations);
    QFETCH(QString, notes);
    Schedule store;
    fill(&store, {event});
    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, 0);

    // Captions and values are listed from grid row 1 on, so row r is compared with entry r - 1.
    const QStringList captions = {QStringLiteral("<b>Time :</b> "), QStringLiteral("<b>Date :</b> "),
                                  QStringLiteral("<b>Location(s) :</b> "), QStringLiteral("<b>Notes :</b> ")};
    const QStringList expected = {time, date, locations, notes};
    QVERIFY(cell(page, 0, 0));
    QCOMPARE(cell(page, 0, 0)->text(), title);
    for (int row = 1; row <= 4; ++row) {
        QVERIFY(cell(page, row, 0));
        QVERIFY(cell(page, row, 1));
        QCOMPARE(cell(page, row, 0)->text(), captions.at(row - 1));
        QCOMPARE(cell(page, row, 1)->text(), expected.at(row - 1));
    }
}

// Pins what the long texts depend on: which labels wrap, how the columns share the width, and
// which labels take plain text.
void TestEventViews::eventLayout()
{
    Schedule store;
    fill(&store, week());
    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, 0);
    auto* grid = qobject_cast<QGridLayout*>(page->layout());
    QVERIFY(grid);
    QCOMPARE(page->parentWidget(), view.window.data());

    QLabel* title = cell(page, 0, 0);
    QCOMPARE(cell(page, 0, 1), title); // one label spanning both columns
    QCOMPARE(title->font().pixelSize(), 30);
    QCOMPARE(title->font().weight(), QFont::Bold);
    // The title and the notes can be of any length and must wrap; the time is short and stays on
    // one line.
    QVERIFY(title->wordWrap());
    QVERIFY(cell(page, 4, 1)->wordWrap());
    QVERIFY(!cell(page, 1, 1)->wordWrap());
    for (int row = 1; row <= 4; ++row)
        QVERIFY2(cell(page, row, 0)->alignment() & Qt::AlignRight, qPrintable(cell(page, row, 0)->text()));
    // With stretch factors 0 and 10, spare width goes to the values, and the captions keep the
    // width of their texts.
    QCOMPARE(grid->columnStretch(0), 0);
    QCOMPARE(grid->columnStretch(1), 10);
    // The event's own texts are never read as markup (rooms and notes are escaped into lines).
    for (int row = 0; row <= 2; ++row)
        QCOMPARE(cell(page, row, row == 0 ? 0 : 1)->textFormat(), Qt::PlainText);
}

void TestEventViews::eventReadableOnDarkWindow()
{
    // As in the program: the view window stacks over a main window that styles everything.
    QMainWindow main;
    // A resource that cannot be read would leave the window unstyled, and the colours checked
    // below would then say nothing about the program.
    const QString commons = Style::read(QStringLiteral(":/style/commons.css"));
    QVERIFY(!commons.isEmpty());
    main.setStyleSheet(commons);
    Schedule store;
    fill(&store, {makeEvent(QStringLiteral("Analyse II"), Event::Course, QDateTime(MONDAY, QTime(8, 15)),
                            QDateTime(MONDAY, QTime(10, 0)), {QStringLiteral("CO 1")}, {QStringLiteral("Optional.")})});
    // The main window has to be the parent, since a style sheet reaches child windows through
    // their parent.
    ViewWindow view(&main);
    ScheduleEventWidget* page = view.showEvent(&store, 0);
    const QImage picture = view.window->grab().toImage();
    // Samples the background two pixels in from the lower right corner, at (798, 478) in a window
    // of 800 by 480, away from the texts.
    const int background = QColor(picture.pixel(picture.width() - 2, picture.height() - 2)).lightness();
    // Has to be checked first: on a light background the lightest pixel of a label would be light
    // even if its text could not be read.
    QVERIFY2(background < 100, qPrintable(QString::number(background)));
    for (QLabel* label : page->findChildren<QLabel*>()) {
        // An empty label paints no text, so there is nothing light to find in it.
        if (label->text().isEmpty())
            continue;
        const int lightest = lightestIn(picture, label, view.window);
        QVERIFY2(lightest > 200, qPrintable(label->text() + QStringLiteral(": ") + QString::number(lightest)));
    }

    ViewWindow removerView(&main);
    EventRemover* remover = removerView.showRemover(&store);
    const QImage removerPicture = removerView.window->grab().toImage();
    const auto labels = remover->findChildren<QLabel*>();
    // The instruction above the list is the page's one label; the courses are check boxes, which
    // this test does not look at.
    QCOMPARE(labels.size(), 1);
    const int lightest = lightestIn(removerPicture, labels.first(), removerView.window);
    QVERIFY2(lightest > 200, qPrintable(QString::number(lightest)));
}

// Both ways to turn the question down: the No button, and closing the box, which BoxAnswer does
// for -1.
void TestEventViews::refusedRemovalChangesNothing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("box closed") << -1;
}

void TestEventViews::refusedRemovalChangesNothing()
{
    QFETCH(int, answer);
    Schedule store;
    fill(&store, week());
    // Saved up front so that there is a file to compare byte for byte. Any later write with other
    // content would show.
    QVERIFY(store.save());
    const QByteArray before = fileBytes();
    const QStringList events = describe(store);
    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, 1);
    const QString titleBefore = cell(page, 0, 0)->text();
    QSignalSpy modified(&store, &Schedule::modified);

    BoxAnswer seen(answer);
    page->removeEvent();

    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Confirmation"));
    QCOMPARE(seen.text, QStringLiteral("Do you really want to remove this event ?"));
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!seen.defaultButton);
    QCOMPARE(seen.parent, page);

    QCOMPARE(modified.count(), 0);
    QCOMPARE(describe(store), events);
    QCOMPARE(fileBytes(), before);
    // A window that had wrongly closed might still be waiting for its deletion. processEvents()
    // alone does not carry out such deletions here, so they are sent explicitly before the window
    // is looked at.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(view.window);
    QVERIFY(view.window->isVisible());
    QCOMPARE(cell(page, 0, 0)->text(), titleBefore);
    // The page still points at the same entry in the store, so it could be asked to remove it
    // again.
    QCOMPARE(page->shownEvent(), &store.getEvents()->at(1));
}

// In the row with twins the order tells which one went. From Analyse, Physique, Analyse, taking
// out index 2 leaves Analyse, Physique, as expected; taking out the equal entry at index 0 would
// leave Physique, Analyse.
void TestEventViews::confirmedRemoval_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("left");

    const QVector<Event> three = week();
    QTest::newRow("middle of three") << three << 1 << describeAll({three.at(0), three.at(2)});
    QTest::newRow("last of three") << three << 2 << describeAll({three.at(0), three.at(1)});
    // Ends with an empty timetable, which still has to be written as a file that loads.
    QTest::newRow("the only event") << QVector<Event>{three.at(0)} << 0 << QStringList();
    // Two identical entries (a page imported twice): only one of them goes.
    QTest::newRow("one of two twins") << QVector<Event>{three.at(0), three.at(1), three.at(0)} << 2
                                      << describeAll({three.at(0), three.at(1)});
}

void TestEventViews::confirmedRemoval()
{
    QFETCH(QVector<Event>, events);
    QFETCH(int, shown);
    QFETCH(QStringList, left);
    Schedule store;
    fill(&store, events);
    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, shown);
    QSignalSpy modified(&store, &Schedule::modified);

    BoxAnswer seen(QMessageBox::Yes);
    page->removeEvent();

    QVERIFY(seen.seen);
    // One removal announces itself once; a second signal would mean the store was changed twice.
    QCOMPARE(modified.count(), 1);
    QCOMPARE(describe(store), left);
    bool loaded = false;
    const QStringList saved = readBack(&loaded);
    QVERIFY(loaded);
    QCOMPARE(saved, left);
    // The page closes its window after a removal, having nothing left to show; the window
    // disappears once the event loop has run.
    QTRY_VERIFY(view.window.isNull());
}

// Each row changes the store while the page is open. The lambdas copy the events they need with
// [=], because they run after this function has returned and its variables have gone.
void TestEventViews::storeChangedUnderView_data()
{
    QTest::addColumn<StoreChange>("change");
    QTest::addColumn<int>("foundAt");  // where the view finds its event again; -1: it closes
    QTest::addColumn<QStringList>("afterRemoval");

    // The view shows "Physique", stored second.
    const QVector<Event> w = week();
    // An event that is not in week(), to shift the others to new places or to fill the one left
    // free.
    const Event other = at(QStringLiteral("Algèbre"), Event::Course, 2, 8);
    // Equal to the shown event but for its room. That is enough for it to count as a different
    // event, so the page closes instead of showing it.
    Event moved = w.at(1);
    moved.locations = {QStringLiteral("CE 4")};

    // The new order is Algèbre, Analyse II, Chimie, Physique: the shown event moves from index 1
    // to 3, and its removal leaves the first three.
    QTest::newRow("import brings it back elsewhere") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {other, w.at(0), w.at(2), w.at(1)});
    }) << 3 << describeAll({other, w.at(0), w.at(2)});
    QTest::newRow("import without it") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {w.at(0), other, w.at(2)});
    }) << -1 << QStringList();
    QTest::newRow("import changed its room") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {w.at(0), moved, w.at(2)});
    }) << -1 << QStringList();
    // With Analyse II gone, Physique moves from index 1 to 0. The page must follow it there, and
    // removing it leaves Chimie alone.
    QTest::newRow("an earlier event removed") << StoreChange([](Schedule* s) {
        s->removeEvent(&s->getEvents()->at(0));
    }) << 0 << describeAll({w.at(2)});
    QTest::newRow("its course removed") << StoreChange([](Schedule* s) {
        s->removeCourse(QStringLiteral("Physique"), Event::Exercice);
    }) << -1 << QStringList();
    QTest::newRow("the store emptied") << StoreChange([](Schedule* s) { s->clear(); }) << -1 << QStringList();
}

void TestEventViews::storeChangedUnderView()
{
    QFETCH(StoreChange, change);
    QFETCH(int, foundAt);
    QFETCH(QStringList, afterRemoval);
    Schedule store;
    fill(&store, week());
    ViewWindow view;
    // A QPointer, because the page is deleted with its window in the rows where the event is gone.
    QPointer<ScheduleEventWidget> page = view.showEvent(&store, 1);

    change(&store);
    const QStringList changed = describe(store);
    if (foundAt < 0) {
        // Checked with no event loop run since the change: the page lets go of its event at once,
        // as the store may no longer hold the entry it pointed to.
        QCOMPARE(page->shownEvent(), nullptr);
        // Even before its window has gone, a removal through the page removes nothing.
        BoxAnswer seen(QMessageBox::Yes);
        page->removeEvent();
        QCOMPARE(describe(store), changed);
        QTRY_VERIFY(view.window.isNull());
        QVERIFY(page.isNull());
        QCOMPARE(describe(store), changed);
        // The change itself is not saved by this test, so any file would have been written by the
        // page.
        QVERIFY(fileBytes().isEmpty());
        return;
    }

    // Gives a mistaken close the chance to take effect before the window is declared alive.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(view.window);
    QVERIFY(view.window->isVisible());
    // Compares addresses: the page has to point into the store as it is now, not at the place
    // where the event was before the change.
    QCOMPARE(page->shownEvent(), &store.getEvents()->at(foundAt));

    BoxAnswer seen(QMessageBox::Yes);
    page->removeEvent();
    QCOMPARE(describe(store), afterRemoval);
    QCOMPARE(readBack(), afterRemoval);
    QTRY_VERIFY(view.window.isNull());
}

// Here the change comes while the question is on the screen. A Yes applies to the event that was
// shown, wherever it is now, and to nothing else.
void TestEventViews::storeChangedDuringConfirmation_data()
{
    QTest::addColumn<StoreChange>("change");
    QTest::addColumn<bool>("removes");

    const QVector<Event> w = week();
    const Event other = at(QStringLiteral("Algèbre"), Event::Course, 2, 8);
    // The same lecture with one note more. The user agreed to remove the event without it, so this
    // one must stay.
    Event changedCopy = w.at(1);
    changedCopy.notes = {QStringLiteral("Cancelled")};

    QTest::newRow("import brings it back elsewhere") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {w.at(2), other, w.at(0), w.at(1)});
    }) << true;
    // Index 1 now holds Algèbre. A page that remembered the index, or the old address, would
    // remove an event the user never saw.
    QTest::newRow("import puts another event in its place") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {w.at(0), other, w.at(2)});
    }) << false;
    QTest::newRow("import changed its notes") << StoreChange([=](Schedule* s) {
        s->clear();
        fill(s, {w.at(0), changedCopy, w.at(2)});
    }) << false;
    QTest::newRow("its course removed") << StoreChange([](Schedule* s) {
        s->removeCourse(QStringLiteral("Physique"), Event::Exercice);
    }) << false;
}

void TestEventViews::storeChangedDuringConfirmation()
{
    QFETCH(StoreChange, change);
    QFETCH(bool, removes);
    Schedule store;
    fill(&store, week());
    ViewWindow view;
    QPointer<ScheduleEventWidget> page = view.showEvent(&store, 1);
    // Described from a fresh week(), so the text does not depend on the store, whose entries are
    // replaced during the test.
    const QString shown = describe(week().at(1));

    QStringList changed;
    // Runs inside removeEvent(), while the box is open, and records the store right after the
    // change as the starting point for what is expected.
    BoxAnswer seen(QMessageBox::Yes, [&] {
        change(&store);
        changed = describe(store);
    });
    page->removeEvent();
    QVERIFY(seen.seen);

    // In the first row the change gives Chimie, Algèbre, Analyse II, Physique, and the Yes takes
    // out Physique. In the others the store must stay exactly as the change left it, and nothing
    // is saved.
    QStringList expected = changed;
    if (removes)
        expected.removeOne(shown);
    QCOMPARE(describe(store), expected);
    if (removes)
        QCOMPARE(readBack(), expected);
    else
        QVERIFY(fileBytes().isEmpty());
    // Either way the page has nothing left to show.
    QTRY_VERIFY(view.window.isNull());
}

// Texts that could break the page: words too long to wrap, and names that look like markup or
// entities.
void TestEventViews::eventViewOddNames_data()
{
    QTest::addColumn<Event>("event");
    // A single word of 10,000 letters has no place for a line break, so wrapping cannot help.
    const QString huge(10000, QLatin1Char('x'));
    QTest::newRow("10,000 characters everywhere")
        << makeEvent(huge, Event::Exercice, QDateTime(MONDAY, QTime(8, 15)), QDateTime(MONDAY, QTime(10, 0)),
                     {huge, QStringLiteral("CO 1")}, {huge, QStringLiteral("word ").repeated(2000)});
    QTest::newRow("markup")
        << makeEvent(QStringLiteral("<b>Bold</b> &amp; <a href=\"http://example.org\">link</a>"), Event::Other,
                     QDateTime(MONDAY, QTime(8, 15)), QDateTime(MONDAY, QTime(10, 0)),
                     {QStringLiteral("<i>CO 1</i>")}, {QStringLiteral("A &amp; B")});
    QTest::newRow("lone ampersand and bracket")
        << makeEvent(QStringLiteral("R&D < 1"), Event::Course, QDateTime(MONDAY, QTime(8, 15)),
                     QDateTime(MONDAY, QTime(10, 0)));
}

void TestEventViews::eventViewOddNames()
{
    QFETCH(Event, event);
    Schedule store;
    fill(&store, {event});
    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, 0);
    // The sizes checked below are those of a window that has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(view.window));

    // The title is plain text, so it is compared as it stands; rooms and notes are rich text and
    // are turned back into plain text first. A room called "<i>CO 1</i>" has to come back with its
    // tags, which it does only if they were escaped.
    QCOMPARE(cell(page, 0, 0)->text(), event.titleString());
    // Each room and note on a line of its own, as written.
    QCOMPARE(QTextDocumentFragment::fromHtml(cell(page, 3, 1)->text()).toPlainText(),
             event.locationsString(QStringLiteral("\n")));
    QCOMPARE(QTextDocumentFragment::fromHtml(cell(page, 4, 1)->text()).toPlainText(),
             event.notesString(QStringLiteral("\n")));
    // The window keeps its size: a long word is cut at the edge, not widening the page.
    QVERIFY2(page->minimumSizeHint().width() <= 800, qPrintable(QString::number(page->minimumSizeHint().width())));
    QCOMPARE(view.window->width(), 800);
    // Painting such texts must work too, not just laying them out.
    QVERIFY(!view.window->grab().isNull());

    BoxAnswer seen(QMessageBox::Yes);
    page->removeEvent();
    QCOMPARE(store.size(), 0);
    QTRY_VERIFY(view.window.isNull());
}

void TestEventViews::courseList_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("empty timetable") << QVector<Event>() << QStringList();
    // A course is a name together with a type. Three events make two boxes here: both lectures
    // share one, and the exercises have their own.
    QTest::newRow("lecture and exercises of one name")
        << QVector<Event>{at(QStringLiteral("Analyse I"), Event::Course, 0, 8),
                          at(QStringLiteral("Analyse I"), Event::Exercice, 0, 10),
                          at(QStringLiteral("Analyse I"), Event::Course, 2, 8)}
        << QStringList{QStringLiteral("[course] Analyse I"), QStringLiteral("[exercice] Analyse I")};
    QTest::newRow("names differing in case")
        << QVector<Event>{at(QStringLiteral("Physique"), Event::Course, 0, 8),
                          at(QStringLiteral("physique"), Event::Course, 1, 8)}
        << QStringList{QStringLiteral("[course] Physique"), QStringLiteral("[course] physique")};
    // Six events give four boxes, in the order in which the courses first appear and not sorted by
    // name or type.
    QTest::newRow("first-seen order, every type")
        << QVector<Event>{at(QStringLiteral("Chimie"), Event::Practical, 0, 8), at(QStringLiteral("Anglais"), Event::Other, 0, 10),
                          at(QStringLiteral("Chimie"), Event::Practical, 1, 8), at(QStringLiteral("Algèbre"), Event::Course, 1, 10),
                          at(QStringLiteral("Anglais"), Event::Other, 2, 8), at(QStringLiteral("Algèbre"), Event::Exercice, 2, 10)}
        << QStringList{QStringLiteral("[practical] Chimie"), QStringLiteral("[other] Anglais"),
                       QStringLiteral("[course] Algèbre"), QStringLiteral("[exercice] Algèbre")};
    // A button hides a lone "&" as a shortcut marker; doubled, the name shows as written.
    QTest::newRow("markup shows as written")
        << QVector<Event>{at(QStringLiteral("<b>R&amp;D</b>"), Event::Course, 0, 8)}
        << QStringList{QStringLiteral("[course] <b>R&&amp;D</b>")};
}

void TestEventViews::courseList()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QStringList, boxes);
    Schedule store;
    fill(&store, events);
    ViewWindow view;
    EventRemover* remover = view.showRemover(&store);

    const QStringList texts = boxTexts(remover);
    QCOMPARE(texts, boxes);
    const auto* list = remover->findChild<CheckBoxesList*>();
    // Counts every check box below the list, including any that are not in its layout, where
    // boxTexts() would miss them.
    QCOMPARE(list->findChildren<QCheckBox*>().size(), boxes.size());
    for (QCheckBox* box : list->findChildren<QCheckBox*>()) {
        QVERIFY2(!box->isChecked(), qPrintable(box->text()));
        QCOMPARE(box->parentWidget(), list);
    }
}

// Pins the order of the page from top to bottom: instruction, scrolling list, button.
void TestEventViews::removerLayout()
{
    Schedule store;
    fill(&store, week());
    ViewWindow view;
    EventRemover* remover = view.showRemover(&store);
    auto* layout = qobject_cast<QVBoxLayout*>(remover->layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);

    auto* label = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Select the courses you don't go to, then validate."));
    auto* area = qobject_cast<QScrollArea*>(layout->itemAt(1)->widget());
    QVERIFY(area);
    // Lets the scroll area fit the list to its own width. Without this the list would keep its own
    // size, whatever the window's.
    QVERIFY(area->widgetResizable());
    QVERIFY(qobject_cast<CheckBoxesList*>(area->widget()));
    QCOMPARE(area->property("FingerScrollable"), QVariant(true));
    auto* button = qobject_cast<QPushButton*>(layout->itemAt(2)->widget());
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Validate"));
    QVERIFY(qobject_cast<QVBoxLayout*>(area->widget()->layout()));
}

void TestEventViews::removeTickedCourses_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("boxesAfter");
    QTest::addColumn<QStringList>("left");

    // The two lectures differ in day alone and make one course; the exercises share their name but
    // not their type.
    const Event lecture1 = at(QStringLiteral("Analyse I"), Event::Course, 0, 8);
    const Event exercise = at(QStringLiteral("Analyse I"), Event::Exercice, 0, 10);
    const Event lecture2 = at(QStringLiteral("Analyse I"), Event::Course, 2, 8);
    const Event upper = at(QStringLiteral("Physique"), Event::Course, 1, 8);
    const Event lower = at(QStringLiteral("physique"), Event::Course, 1, 10);

    QTest::newRow("lecture leaves its exercises")
        << QVector<Event>{lecture1, exercise, lecture2} << QList<int>{0}
        << QStringList{QStringLiteral("[exercice] Analyse I")} << describeAll({exercise});
    QTest::newRow("only the ticked case")
        << QVector<Event>{upper, lower} << QList<int>{1}
        << QStringList{QStringLiteral("[course] Physique")} << describeAll({upper});
    // The boxes are lecture, Physique, exercises, physique; the second lecture adds none. Ticking
    // 0 and 3 therefore removes three events and leaves Physique and the exercises.
    QTest::newRow("several ticked")
        << QVector<Event>{lecture1, upper, exercise, lower, lecture2} << QList<int>{0, 3}
        << QStringList{QStringLiteral("[course] Physique"), QStringLiteral("[exercice] Analyse I")}
        << describeAll({upper, exercise});
    QTest::newRow("everything ticked")
        << QVector<Event>{lecture1, exercise} << QList<int>{0, 1} << QStringList() << QStringList();
}

void TestEventViews::removeTickedCourses()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QList<int>, ticked);
    QFETCH(QStringList, boxesAfter);
    QFETCH(QStringList, left);
    Schedule store;
    fill(&store, events);
    ViewWindow view;
    EventRemover* remover = view.showRemover(&store);
    const QList<QCheckBox*> before = remover->findChildren<QCheckBox*>();
    // Watches the old boxes, as the list is built anew after a removal. Their addresses alone
    // could not tell, since a new box may take the place of a deleted one.
    QList<QPointer<QCheckBox>> oldBoxes;
    for (QCheckBox* box : before)
        oldBoxes << box;
    // All boxes are ticked before the click: the indices are those of the list as first shown.
    for (int index : ticked)
        boxAt(remover, index)->setChecked(true);
    QSignalSpy modified(&store, &Schedule::modified);

    QTest::mouseClick(validateButton(remover), Qt::LeftButton);

    // One signal for each ticked course, not for each event: "several ticked" gives two signals
    // for three removed events.
    QCOMPARE(modified.count(), ticked.size());
    QCOMPARE(describe(store), left);
    bool loaded = false;
    QCOMPARE(readBack(&loaded), left);
    QVERIFY(loaded);
    QCOMPARE(boxTexts(remover), boxesAfter);
    // No event loop runs between the click and this check, so the old boxes must have been deleted
    // during the click itself.
    for (const auto& box : oldBoxes)
        QVERIFY(box.isNull());
    for (QCheckBox* box : remover->findChildren<QCheckBox*>())
        QVERIFY(!box->isChecked());
    QVERIFY(view.window->isVisible());
}

void TestEventViews::validateNothingTicked_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::newRow("empty timetable") << QVector<Event>();
    QTest::newRow("three courses") << week();
}

// The button saves and rebuilds the list even if no box is ticked, and the timetable keeps all its
// events.
void TestEventViews::validateNothingTicked()
{
    QFETCH(QVector<Event>, events);
    Schedule store;
    fill(&store, events);
    ViewWindow view;
    EventRemover* remover = view.showRemover(&store);
    const QStringList boxes = boxTexts(remover);
    // Null from the start for the empty timetable, which has no boxes; the last check says
    // something for the three courses alone.
    QPointer<QCheckBox> oldBox = remover->findChild<QCheckBox*>();
    // Shows that the file found after the click was written by that click.
    QVERIFY(!QFile::exists(scheduleFile()));

    QTest::mouseClick(validateButton(remover), Qt::LeftButton);

    QVERIFY(QFile::exists(scheduleFile()));
    bool loaded = false;
    QCOMPARE(readBack(&loaded), describeAll(events));
    QVERIFY(loaded);
    QCOMPARE(boxTexts(remover), boxes);
    QVERIFY(oldBox.isNull());
}

// The same kinds of odd names as for the event page, and an event without a name, which still gets
// a box that can be told by its type.
void TestEventViews::removerOddNames()
{
    const QString huge(10000, QLatin1Char('y'));
    const QString markup = QStringLiteral("<a href=\"http://example.org\">link</a> &amp; <b>x</b>");
    Schedule store;
    fill(&store, {at(huge, Event::Course, 0, 8), at(markup, Event::Other, 0, 10), at(QString(), Event::Other, 0, 12)});
    ViewWindow view;
    EventRemover* remover = view.showRemover(&store);
    QVERIFY(QTest::qWaitForWindowExposed(view.window));

    // In a box's text each "&" is doubled, so the name's "&amp;" is expected as "&&amp;", while
    // the brackets stay as written.
    QCOMPARE(boxTexts(remover),
             QStringList({QStringLiteral("[course] ") + huge, QStringLiteral("[other] ") + QString(markup).replace(QStringLiteral("&"), QStringLiteral("&&")),
                          QStringLiteral("[other] ")}));
    // The scroll area takes the long line; the page keeps the window's width.
    QVERIFY2(remover->minimumSizeHint().width() <= 800, qPrintable(QString::number(remover->minimumSizeHint().width())));
    QCOMPARE(view.window->width(), 800);

    // Both odd courses are removed by their names, so the doubled "&" must be a matter of display
    // and not reach the store.
    boxAt(remover, 0)->setChecked(true);
    boxAt(remover, 1)->setChecked(true);
    QTest::mouseClick(validateButton(remover), Qt::LeftButton);
    QCOMPARE(describe(store), describeAll({at(QString(), Event::Other, 0, 12)}));
    QCOMPARE(boxTexts(remover), QStringList{QStringLiteral("[other] ")});
}

void TestEventViews::failedSaveIsSaid_data()
{
    QTest::addColumn<bool>("wholeCourse");
    QTest::newRow("event removal") << false;
    QTest::newRow("course removal") << true;
}

// Both pages change the store first and save afterwards. When the save fails, the user is told,
// the change remains in memory and the old file remains on the disk.
void TestEventViews::failedSaveIsSaid()
{
    QFETCH(bool, wholeCourse);
    Schedule store;
    fill(&store, week());
    // Written while there is room, so that there is an older timetable for the failed save to
    // spare.
    QVERIFY(store.save());
    const QByteArray before = fileBytes();
    const QStringList left = describeAll({week().at(0), week().at(2)});
    ViewWindow view;
    QString warning;
    TestSupport::DialogAnswerer dialogs;
    // The event page asks before it removes, the course page does not. The expected boxes are set
    // up in the order they appear: the question, then the warning.
    if (!wholeCourse)
        dialogs.messageBox(QMessageBox::Yes, QStringLiteral("Confirmation"));
    dialogs.messageBox([&warning](QMessageBox* box) {
        warning = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Timetable not saved"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::Ok)->click();
    });
    {
        // Far less than the timetable needs, as when the disk fills up.
        TestSupport::FileSizeLimit limit(64);
        // Without a working limit the save would succeed, and the test would wait for a warning
        // that has no reason to appear.
        QVERIFY(limit.isActive());
        if (wholeCourse) {
            EventRemover* remover = view.showRemover(&store);
            boxAt(remover, 1)->setChecked(true);  // [exercice] Physique
            QTest::mouseClick(validateButton(remover), Qt::LeftButton);
            // The list shows the removal although it could not be saved, in step with the store.
            QCOMPARE(boxTexts(remover), QStringList({QStringLiteral("[course] Analyse II"), QStringLiteral("[practical] Chimie")}));
        } else {
            view.showEvent(&store, 1)->removeEvent();
        }
    }
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    qDebug() << warning;
    // The warning names the file in the platform's own spelling, so the user can find it.
    QVERIFY(warning.contains(QDir::toNativeSeparators(scheduleFile())));
    // The change stays for this run; the file keeps the timetable as it was, and nothing half
    // written is left beside it.
    QCOMPARE(describe(store), left);
    QCOMPARE(fileBytes(), before);
    // The pattern also matches longer names that start with schedule.xml, and hidden files are
    // included, so a leftover temporary file beside it would be listed.
    QCOMPARE(QDir(dataDir.path()).entryList({QStringLiteral("schedule.xml*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("schedule.xml")});
    if (!wholeCourse)
        QTRY_VERIFY(view.window.isNull());

    // Once the disk has room again, the next change saves everything.
    store.removeEvent(&store.getEvents()->at(0));
    // The limit ended with the block above, so this save has room. It writes the earlier removal
    // together with the new one: of the three events, Chimie is left.
    QVERIFY(store.save());
    QCOMPARE(readBack(), describeAll({week().at(2)}));
}

void TestEventViews::frenchTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    // Installed before the pages are built, as they take their texts when they are created.
    QCoreApplication::installTranslator(&translator);
    // The translator supplies the program's own texts; the names of days and months, as in "lundi
    // 7 mars", come from the default locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Switzerland));
    // Puts English back when the test ends, also when a failed check returns early; the tests that
    // follow compare English texts. Declared after the translator, it is destroyed before it, so
    // the translator is removed while it still exists.
    struct Restore
    {
        QTranslator* translator;
        ~Restore()
        {
            QCoreApplication::removeTranslator(translator);
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        }
    } restore{&translator};

    Schedule store;
    fill(&store, {makeEvent(QStringLiteral("Analyse II"), Event::Course, QDateTime(MONDAY, QTime(23, 0)),
                            QDateTime(MONDAY.addDays(1), QTime(1, 0))),
                  at(QStringLiteral("Analyse II"), Event::Exercice, 1, 10)});

    ViewWindow view;
    ScheduleEventWidget* page = view.showEvent(&store, 0);
    QCOMPARE(cell(page, 0, 0)->text(), QStringLiteral("Analyse II (cours)"));
    QCOMPARE(cell(page, 1, 0)->text(), QStringLiteral("<b>Heure :</b> "));
    QCOMPARE(cell(page, 3, 0)->text(), QStringLiteral("<b>Salle(s) :</b> "));
    QCOMPARE(cell(page, 2, 1)->text(), QStringLiteral("de lundi 7 mars à mardi 8 mars"));
    // Answering No keeps both events in the store, and the course list below needs them.
    BoxAnswer seen(QMessageBox::No);
    page->removeEvent();
    QCOMPARE(seen.title, QStringLiteral("Confirmation"));
    QCOMPARE(seen.text, QStringLiteral("Voulez-vous vraiment supprimer cet évènement?"));

    ViewWindow removerView;
    EventRemover* remover = removerView.showRemover(&store);
    QCOMPARE(remover->findChild<QLabel*>()->text(), QStringLiteral("Selectionnez les cours à supprimer, puis valider"));
    QVERIFY(validateButton(remover));
    QCOMPARE(validateButton(remover)->text(), QStringLiteral("Valider"));
    QCOMPARE(boxTexts(remover), QStringList({QStringLiteral("[cours] Analyse II"), QStringLiteral("[exercices] Analyse II")}));

    QString warningTitle;
    QString warningText;
    TestSupport::DialogAnswerer dialogs;
    // Stores the texts for comparison after the click, then closes the box so that the click can
    // return.
    dialogs.messageBox([&](QMessageBox* box) {
        warningTitle = box->windowTitle();
        warningText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    {
        TestSupport::FileSizeLimit limit(64);
        // No box is ticked. The button saves all the same, and the limit makes that save fail,
        // which brings up the warning.
        QTest::mouseClick(validateButton(remover), Qt::LeftButton);
    }
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(warningTitle, QStringLiteral("Emploi du temps non enregistré"));
    QCOMPARE(warningText, QStringLiteral("L'emploi du temps n'a pas pu être écrit dans %1 : le disque est peut-être plein ou "
                                         "le dossier protégé en écriture. La modification est gardée jusqu'à la fermeture "
                                         "de Velmora.").arg(QDir::toNativeSeparators(scheduleFile())));
}

namespace {

// The window sizes shared by both tests of narrow pages, from a small phone held upright to the
// 800 by 480 that ViewWindow uses by default.
void addWidths()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("320 upright") << QSize(320, 640);
    QTest::newRow("360 upright") << QSize(360, 720);
    QTest::newRow("480 upright") << QSize(480, 800);
    QTest::newRow("599 landscape") << QSize(599, 360);
    QTest::newRow("600 landscape") << QSize(600, 360);
    QTest::newRow("800 landscape") << QSize(800, 480);
}

// A course as long as a timetable writes them, with three rooms and long notes.
Event longEvent()
{
    // Takes the place and time from at(), then gets rooms and notes of its own, since at() sets no
    // notes.
    Event event = at(QStringLiteral("Introduction à la thermodynamique des systèmes hors équilibre"), Event::Course, 0, 8);
    event.locations = {QStringLiteral("CO 1"), QStringLiteral("BC 420, salle de cours du bâtiment BC"),
                       QStringLiteral("INM 202 (retransmission)")};
    event.notes = {QStringLiteral("Les exercices de la semaine sont à rendre au début de la séance, "
                                  "sur papier ou par le dépôt en ligne du cours."),
                   QStringLiteral("Apporter la calculatrice.")};
    return event;
}

} // namespace

void TestEventViews::narrowEventPage_data()
{
    addWidths();
}

void TestEventViews::narrowEventPage()
{
    QFETCH(QSize, size);
    Schedule store;
    fill(&store, {longEvent()});
    ViewWindow view;
    // Replaces the size set by ViewWindow, and does so before the page is shown, so the page is
    // laid out at this width from the start.
    view.window->resize(size);
    ScheduleEventWidget* page = view.showEvent(&store, 0);
    QVERIFY(QTest::qWaitForWindowExposed(view.window));

    // Nothing makes the page wider than the window, and every text shows whole.
    QVERIFY2(page->minimumSizeHint().width() <= size.width(), qPrintable(QString::number(page->minimumSizeHint().width())));
    // A layout whose minimum is wider than the window would push the window wider. The new size
    // may arrive late, so the check waits for it.
    QTRY_COMPARE(view.window->width(), size.width());
    const QString problems = TestSupport::fitProblems(page, size);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestEventViews::narrowCourseList_data()
{
    addWidths();
}

void TestEventViews::narrowCourseList()
{
    QFETCH(QSize, size);
    Schedule store;
    fill(&store, {longEvent(), at(QStringLiteral("Analyse I"), Event::Exercice, 1, 10)});
    ViewWindow view;
    view.window->resize(size);
    EventRemover* remover = view.showRemover(&store);
    QVERIFY(QTest::qWaitForWindowExposed(view.window));
    QTRY_COMPARE(view.window->width(), size.width());

    auto* area = remover->findChild<QScrollArea*>();
    QVERIFY(area);
    // The list may be taller than its viewport, since it scrolls that way, but not wider.
    QVERIFY2(area->widget()->minimumSizeHint().width() <= area->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(area->widget()->minimumSizeHint().width()).arg(area->viewport()->width())));
    // A range that ends at 0 leaves nothing to scroll sideways to.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    // Checked twice, against two sizes: the list within the viewport, then the whole page within
    // the window.
    const QString problems = TestSupport::fitProblems(area->widget(), area->viewport()->size());
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    const QString pageProblems = TestSupport::fitProblems(remover, size);
    QVERIFY2(pageProblems.isEmpty(), qPrintable(pageProblems));

    // The wrapped name takes the tap as the box does: a tap at its end ticks it.
    QCheckBox* box = boxAt(remover, 0);
    QVERIFY(!box->isChecked());
    // Five pixels in from the lower right corner, far from the square that shows the tick: in a
    // box of 300 by 60 that is the point (295, 55).
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 5, box->height() - 5));
    QVERIFY(box->isChecked());
    // The name wraps on the screen alone; the text of the box has no line breaks added to it.
    QCOMPARE(box->text(), QStringLiteral("[course] Introduction à la thermodynamique des systèmes hors équilibre"));
}

// One row for each language, since the same box can fit in one and be too wide in another.
void TestEventViews::boxesFitPhone_data()
{
    TestSupport::addLanguageRows();
}

// On a phone's screen the removal's question and the warning of a failed save, with its long
// file name, are no larger than the screen and show their texts whole.
void TestEventViews::boxesFitPhone()
{
    QFETCH(QString, language);
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    Schedule store;
    fill(&store, week());
    // Comes before the limit is set, so that this first save succeeds.
    QVERIFY(store.save());
    ViewWindow view;
    QVERIFY2(TestSupport::putOnPhone(view.window), "no phone screen: see tests/data/screens.json");

    QStringList problems;
    int looked = 0;
    TestSupport::DialogAnswerer dialogs;
    // Collects what it finds instead of checking on the spot: a failed QVERIFY would leave just
    // this lambda, with the box still open and the page waiting for an answer.
    const auto look = [&](QMessageBox* box, QMessageBox::StandardButton answer) {
        ++looked;
        if (box->screen() != TestSupport::phoneScreen())
            problems << box->windowTitle() + QStringLiteral(": not on the phone's screen");
        // The box has to fit an upright screen of 360 by 640.
        const QString found = TestSupport::fitProblems(box, QSize(360, 640));
        if (!found.isEmpty())
            problems << box->windowTitle() + QStringLiteral(": ") + found;
        box->button(answer)->click();
    };
    // One removal brings up both boxes: the question, answered with Yes, and then the warning
    // about the save that fails under the limit.
    dialogs.messageBox([&](QMessageBox* box) { look(box, QMessageBox::Yes); });
    dialogs.messageBox([&](QMessageBox* box) { look(box, QMessageBox::Ok); });
    {
        TestSupport::FileSizeLimit limit(64);
        QVERIFY(limit.isActive());
        ScheduleEventWidget* page = view.showEvent(&store, 1);
        QVERIFY(QTest::qWaitForWindowExposed(view.window));
        page->removeEvent();
    }
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // Makes sure that both boxes were really looked at; an empty list of problems would also
    // result if neither had appeared.
    QCOMPARE(looked, 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

VELMORA_TEST_MAIN(TestEventViews)
#include "tst_eventviews.moc"
