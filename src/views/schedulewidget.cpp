#include "views/schedulewidget.h"

#include "schedule/schedule.h"
#include "views/weekeventstablewidget.h"
#include "widgets/screenfit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <set>

namespace {

// How far a finger must travel sideways before the week moves.
constexpr int SWIPE_DISTANCE = 125;

// Below this width the week's days no longer fit side by side, and the view pages through them.
constexpr int WHOLE_WEEK_WIDTH = 600;
// The narrowest column in which an event's name still reads in whole words.
constexpr int MINIMUM_DAY_WIDTH = 185;
// With the widths above, the division in daysThatFit() reaches 3 at most (569 / 185 for a width of
// 599), so this limit only takes effect if those constants change.
constexpr int MOST_PAGED_DAYS = 3;
// Room for a finger on the pager's buttons.
constexpr int FINGER_HEIGHT = 48;

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days, a Sunday 6
// and a Monday none.
QDate mondayOf(QDate date)
{
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

ScheduleWidget::ScheduleWidget(Schedule* schedule, QWidget* window)
    : QWidget(window)
    , schedule(schedule)
    , titledWindow(window)
    , weekStart(mondayOf(QDate::currentDate()))
    , weekEnd(weekStart.addDays(6))
    , rangeStart(0)
    , rangeLength(0)
    , days(1)
    , pressed(false)
    , pressX(0)
    , table(nullptr)
    , emptyLabel(nullptr)
    , dayPager(nullptr)
    , earlierDays(nullptr)
    , laterDays(nullptr)
{
    // The known weeks in order of their days, to find among many the one that holds an event.
    std::set<QDate> weeks;
    for (const Event& event : *schedule->getEvents()) {
        const QDate startDate = event.start.date();
        const QDate endDate = event.end.date();
        if (!startDate.isValid())
            continue;
        // A known week holds the event when it begins on or before the event's first day and
        // ends on or after its last: of the weeks that end late enough, the earliest is the one
        // that may begin early enough.
        const auto holder = weeks.lower_bound(endDate.addDays(-6));
        if (holder == weeks.end() || startDate < *holder) {
            knownWeeks.append(mondayOf(startDate));
            weeks.insert(mondayOf(startDate));
        }
    }

    table = new WeekEventsTableWidget(&weekEvents, this);
    connect(table, &WeekEventsTableWidget::eventClicked, this, &ScheduleWidget::goEvent);
    emptyLabel = new QLabel(tr("No events this week."), this);
    emptyLabel->setObjectName(QStringLiteral("white"));
    emptyLabel->setAlignment(Qt::AlignCenter);

    dayPager = new QWidget(this);
    dayPager->setObjectName(QStringLiteral("daypager"));
    dayPager->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* pagerLayout = new QHBoxLayout(dayPager);
    pagerLayout->setContentsMargins(0, 0, 0, 0);
    earlierDays = new QPushButton(tr("Earlier days"), dayPager);
    laterDays = new QPushButton(tr("Later days"), dayPager);
    for (QPushButton* button : {earlierDays, laterDays}) {
        button->setObjectName(QStringLiteral("custom"));
        button->setMinimumHeight(FINGER_HEIGHT);
        pagerLayout->addWidget(button);
    }
    connect(earlierDays, &QPushButton::clicked, this, &ScheduleWidget::showEarlierDays);
    connect(laterDays, &QPushButton::clicked, this, &ScheduleWidget::showLaterDays);
    // Shown only once a resize finds the view too narrow for the whole week.
    dayPager->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dayPager);
    layout->addWidget(table);
    layout->addWidget(emptyLabel);

    setupWeek();
    pressed = false;
    connect(schedule, &Schedule::modified, this, &ScheduleWidget::setupWeek);
}

QString ScheduleWidget::weekTitle(QDate start, QDate end) const
{
    return weekTitle(start, end, QDate::currentDate());
}

// The tests go from near to far, which leaves the counted title with 2 or 3 weeks only. A past
// week, or one further ahead, gets its dates.
QString ScheduleWidget::weekTitle(QDate start, QDate end, QDate today)
{
    if (start <= today && today <= end)
        return tr("Current week.");
    if (start.addDays(-7) <= today && today <= end.addDays(-7))
        return tr("Next week.");
    if (start > today) {
        // Counted from this week's Monday: on a Wednesday, a week starting in 12 days lies 14 days
        // from Monday and so 2 weeks ahead, where 12 / 7 would give 1.
        const qint64 weeksAhead = mondayOf(today).daysTo(start) / 7;
        if (weeksAhead <= 3)
            return tr("In %n weeks", nullptr, int(weeksAhead));
    }
    const QString pattern = tr("dd.MM.yyyy");
    return tr("Week from %1 to %2").arg(start.toString(pattern), end.toString(pattern));
}

// Returns 0 for the whole week, else a number of columns: a width of 400 gives 370 / 185 = 2, 399
// gives 1, and 200 gives 0, which is raised to 1.
int ScheduleWidget::daysThatFit(int width)
{
    if (width >= WHOLE_WEEK_WIDTH)
        return 0;
    return qBound(1, (width - 30) / MINIMUM_DAY_WIDTH, MOST_PAGED_DAYS);
}

QDate ScheduleWidget::getWeekStart() const
{
    return weekStart;
}

QDate ScheduleWidget::getWeekEnd() const
{
    return weekEnd;
}

// The pointers lead into the schedule, and each setupWeek() replaces them.
const QVector<const Event*>& ScheduleWidget::getWeekEvents() const
{
    return weekEvents;
}

int ScheduleWidget::getRangeStart() const
{
    return rangeStart;
}

int ScheduleWidget::getRangeLength() const
{
    return rangeLength;
}

int ScheduleWidget::getDays() const
{
    return days;
}

const QList<QDate>& ScheduleWidget::getKnownWeeks() const
{
    return knownWeeks;
}

void ScheduleWidget::previous()
{
    weekStart = weekStart.addDays(-7);
    weekEnd = weekEnd.addDays(-7);
    setupWeek();
}

void ScheduleWidget::next()
{
    weekStart = weekStart.addDays(7);
    weekEnd = weekEnd.addDays(7);
    setupWeek();
}

void ScheduleWidget::showWeekOf(const QDate& day)
{
    weekStart = mondayOf(day);
    weekEnd = weekStart.addDays(6);
    setupWeek();
    table->showFromDay(day.dayOfWeek());
    updateDayPager();
}

void ScheduleWidget::goEvent(const Event* event)
{
    emit eventViewRequested(event);
}

void ScheduleWidget::chooseWeek()
{
    if (knownWeeks.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("There are no other weeks."));
        return;
    }

    // Read once, so that all titles are measured against the same day even around midnight.
    const QDate today = QDate::currentDate();
    const QDate thisMonday = mondayOf(today);
    QStringList entries;
    int current = 0;
    for (int i = 0; i < knownWeeks.size(); ++i) {
        entries.append(weekTitle(knownWeeks.at(i), knownWeeks.at(i).addDays(6), today));
        if (knownWeeks.at(i) == thisMonday)
            current = i;
    }

    bool ok = false;
    const QString chosen = ScreenFit::chooseItem(this, tr("Week selection"), tr("Please select a week."),
                                                 entries, current, &ok);
    if (!ok)
        return;
    // The dialog hands back a text, so the week is found again by the position of its title, which
    // matches that in knownWeeks.
    const int index = entries.indexOf(chosen);
    if (index < 0)
        return;
    weekStart = knownWeeks.at(index);
    weekEnd = weekStart.addDays(6);
    setupWeek();
}

void ScheduleWidget::setupWeek()
{
    if (titledWindow)
        titledWindow->setWindowTitle(weekTitle(weekStart, weekEnd));

    // Gives way to earlier events, each rounded down to its full hour: a start at 08:15 makes it
    // 08:00.
    QTime earliest(22, 0);
    // Milliseconds after midnight rather than a QTime: the range may have to end at 24:00.
    int latest = MIDNIGHT.msecsSinceStartOfDay();
    days = 1;
    int firstDay = 7;
    weekEvents.clear();

    for (const Event& event : *schedule->getEvents()) {
        // Both ends must lie in the week for an event to be listed.
        if (!(event.start.date() >= weekStart && event.end.date() <= weekEnd))
            continue;
        const int startDay = event.start.date().dayOfWeek();
        if (startDay < firstDay)
            firstDay = startDay;
        const QTime startTime = event.start.time();
        if (startTime < earliest)
            earliest = QTime(startTime.hour(), 0);
        const QTime endTime = event.end.time();
        // Rounded up to the full hour: 17:00 stays, 17:45 becomes 18:00, and 23:30 becomes
        // 86400000, the 24:00 that a QTime cannot hold.
        if (endTime.msecsSinceStartOfDay() > latest) {
            if (endTime.minute() == 0)
                latest = endTime.msecsSinceStartOfDay();
            else
                latest = (endTime.hour() + 1) * 3600 * 1000;
        }
        const int n = 1 - firstDay + event.end.date().dayOfWeek();
        if (n > days)
            days = n;
        weekEvents.append(&event);
    }

    // Both values are in seconds: hours from 08:00 to 18:00 give a start of 28800 and a length of
    // 64800 - 28800 = 36000.
    rangeStart = MIDNIGHT.secsTo(earliest);
    rangeLength = latest / 1000 - rangeStart;

    if (weekEvents.isEmpty()) {
        table->hide();
        emptyLabel->show();
    } else {
        emptyLabel->hide();
        table->show();
    }
    table->setupGrid(days, firstDay, rangeLength, rangeStart);

    // A new week opens on today when it holds today, else on its first day; a redraw of the
    // same week keeps the days the user paged to.
    if (weekStart != pagedWeek) {
        pagedWeek = weekStart;
        const QDate today = QDate::currentDate();
        table->showFromDay(weekStart <= today && today <= weekEnd ? today.dayOfWeek() : firstDay);
    }
    // Comes last, as it depends on whether the table is shown and on the days it now stands at.
    updateDayPager();
}

void ScheduleWidget::showEarlierDays()
{
    table->showEarlierDays();
    updateDayPager();
}

void ScheduleWidget::showLaterDays()
{
    table->showLaterDays();
    updateDayPager();
}

void ScheduleWidget::updateDayPager()
{
    // isVisibleTo() tells whether the table would show along with this view, so the answer is also
    // right before the window opens, when isVisible() is still false.
    const bool paged = table->isVisibleTo(this) && (table->hasEarlierDays() || table->hasLaterDays());
    dayPager->setVisible(paged);
    earlierDays->setEnabled(table->hasEarlierDays());
    laterDays->setEnabled(table->hasLaterDays());
}

void ScheduleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before the first paint, so a window that opens narrow never shows the whole week first.
    table->setShownDays(daysThatFit(width()));
    // Noted before updateDayPager() may change it. Without the activate() below, the new layout
    // would wait for a later event.
    const bool pagerWasShown = dayPager->isVisibleTo(this);
    updateDayPager();
    // The pager has just come or gone: the grid takes its new height at once.
    if (dayPager->isVisibleTo(this) != pagerWasShown)
        layout()->activate();
}

void ScheduleWidget::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    pressX = event->position().toPoint().x();
}

void ScheduleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    pressed = false;
}

void ScheduleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed)
        return;
    // Measured from where the press began, not from the last move, so a slow drag adds up.
    const int dx = event->position().toPoint().x() - pressX;
    // Exactly 125 pixels are not yet enough; 126 move the week.
    if (std::abs(dx) <= SWIPE_DISTANCE)
        return;
    // One press moves one week at most, as further movement is ignored until the next press.
    pressed = false;
    // Dragging right brings in the week before, dragging left the week after.
    const int step = dx > 0 ? -7 : 7;
    weekStart = weekStart.addDays(step);
    weekEnd = weekEnd.addDays(step);
    setupWeek();
}
