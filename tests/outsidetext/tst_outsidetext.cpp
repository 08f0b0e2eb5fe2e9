// Names, rooms and notes come from report pages and from the timetable file. Every screen that
// shows them must show them as written: read as markup, a name like <img src="/dev/zero"> makes a
// label load the device as a picture until memory runs out.
//
// Each check looks at what a label will read before the screen is shown, so that a label that
// would load the picture fails the test instead of loading it.
#include "testsupport.h"

#include "app/headerwidget.h"
#include "schedule/schedule.h"
#include "views/checkboxeslist.h"
#include "views/coursewidget.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"
#include "views/weekeventstablewidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

Q_DECLARE_METATYPE(Event)

namespace {

QDate thisMonday()
{
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

// Monday of this week, 10:15 to 12:00: in the week view's current week, and the moment 11:00
// that day is during it while 09:00 is before it.
Event hostileEvent(const QString& name, const QString& room, const QString& note)
{
    const QDate day = thisMonday();
    return TestSupport::makeEvent(name, QDateTime(day, QTime(10, 15)), QDateTime(day, QTime(12, 0)), Event::Course,
                                  {room, QStringLiteral("CO 2")}, {note});
}

// What a label puts on the screen. A label that reads markup shows its document's text, in
// which an image is one object character and tags are gone; the source then no longer matches.
// The document is only parsed here, never laid out, so no image is loaded.
QString shownText(const QLabel* label)
{
    const bool markup = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!markup)
        return label->text();
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

// What a button shows: "&&" is one "&", a lone "&" marks the next letter as a shortcut.
QString shownText(const QAbstractButton* button)
{
    const QString text = button->text();
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

QWidget* gridCell(QWidget* widget, int row, int column)
{
    auto* grid = qobject_cast<QGridLayout*>(widget->layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

// Shows the screen once its texts have been checked: it must draw without reading anything.
void drawAt800x480(QWidget* screen)
{
    screen->resize(800, 480);
    screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    QVERIFY(!screen->grab().isNull());
}

} // namespace

class TestOutsideText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void headerCard_data() { hostileTexts(); }
    void headerCard();
    void courseCard_data() { hostileTexts(); }
    void courseCard();
    void weekGrid_data() { hostileTexts(); }
    void weekGrid();
    void eventView_data() { hostileTexts(); }
    void eventView();
    void courseRemoval_data() { hostileTexts(); }
    void courseRemoval();

private:
    void hostileTexts();

    QTemporaryDir dataDir;
};

void TestOutsideText::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestOutsideText::hostileTexts()
{
    QTest::addColumn<Event>("event");
    QTest::newRow("picture of a device")
        << hostileEvent(QStringLiteral("<img src=\"/dev/zero\">Analyse"), QStringLiteral("<img src=\"/dev/zero\">CO 1"),
                        QStringLiteral("<img src=\"file:///dev/zero\" width=\"10\">"));
    QTest::newRow("tags, entity and link")
        << hostileEvent(QStringLiteral("<b>Bold</b> &amp; <a href=\"file:///etc/passwd\">link</a>"),
                        QStringLiteral("<i>CO 1</i> &lt; R&D"), QStringLiteral("A &amp; B <br> <b>C</b>"));
}

void TestOutsideText::headerCard()
{
    QFETCH(Event, event);
    Schedule schedule(QVector<Event>{event}, nullptr);
    HeaderWidget header(nullptr, &schedule);
    header.refresh(QDateTime(thisMonday(), QTime(11, 0)));
    auto* name = header.findChild<QLabel*>(QStringLiteral("event"));
    QVERIFY(name);
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(shownText(name), event.name);
    drawAt800x480(&header);
}

void TestOutsideText::courseCard()
{
    QFETCH(Event, event);
    Schedule schedule(QVector<Event>{event}, nullptr);
    CourseWidget card(nullptr, &schedule);
    card.refresh(QDateTime(thisMonday(), QTime(9, 0)));
    auto* title = qobject_cast<QLabel*>(gridCell(&card, 1, 1));
    auto* rooms = qobject_cast<QPushButton*>(gridCell(&card, 2, 2));
    QVERIFY(title);
    QVERIFY(rooms);
    // The card makes the title bold around the name: the name inside stays as written.
    QCOMPARE(shownText(title), event.name + QStringLiteral(" (course)"));
    QCOMPARE(shownText(rooms), event.locations.join(QLatin1Char('\n')));
    drawAt800x480(&card);
}

void TestOutsideText::weekGrid()
{
    QFETCH(Event, event);
    Schedule schedule(QVector<Event>{event}, nullptr);
    QMainWindow window;
    auto* view = new ScheduleWidget(&schedule, &window);
    window.setCentralWidget(view);
    auto* grid = view->findChild<WeekEventsTableWidget*>();
    QVERIFY(grid);
    QCOMPARE(grid->getButtons().size(), 1);
    const QList<QLabel*> labels = grid->getButtons().first()->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->textFormat(), Qt::PlainText);
    QCOMPARE(shownText(labels.first()), event.name);
    drawAt800x480(&window);
}

void TestOutsideText::eventView()
{
    QFETCH(Event, event);
    Schedule schedule(QVector<Event>{event}, nullptr);
    QMainWindow window;
    auto* page = new ScheduleEventWidget(&schedule.getEvents()->at(0), &schedule, &window);
    window.setCentralWidget(page);
    auto* title = qobject_cast<QLabel*>(gridCell(page, 0, 0));
    auto* rooms = qobject_cast<QLabel*>(gridCell(page, 3, 1));
    auto* notes = qobject_cast<QLabel*>(gridCell(page, 4, 1));
    QVERIFY(title);
    QVERIFY(rooms);
    QVERIFY(notes);
    QCOMPARE(shownText(title), event.titleString());
    // One room or note per line, each as written.
    QCOMPARE(shownText(rooms), event.locations.join(QLatin1Char('\n')));
    QCOMPARE(shownText(notes), event.notes.join(QLatin1Char('\n')));
    drawAt800x480(&window);
}

void TestOutsideText::courseRemoval()
{
    QFETCH(Event, event);
    Schedule schedule(QVector<Event>{event}, nullptr);
    QMainWindow window;
    auto* remover = new EventRemover(&schedule, &window);
    window.setCentralWidget(remover);
    const QList<QCheckBox*> boxes = remover->findChild<CheckBoxesList*>()->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(shownText(boxes.first()), QStringLiteral("[course] ") + event.name);
    drawAt800x480(&window);
}

VELMORA_TEST_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
