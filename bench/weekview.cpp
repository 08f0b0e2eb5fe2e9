// Opening the week view over a timetable of 10,000 events, one a day over 27 years, against a
// lower bound measured in the same run: opening it over the same week's events alone (the same
// buttons on screen), plus one pass over the whole timetable that reads each event's days. The
// view lists the weeks the timetable knows as it opens: that must cost in proportion to the
// events, not to the events times the weeks. Prints the ratio and its bound; exits non-zero over it.
#include "schedule/schedule.h"
#include "views/schedulewidget.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 15;
constexpr int Events = 10000;
// The view goes through the timetable twice as it opens (its weeks, then the week it shows);
// twice the bound leaves room for that, not for a look through every known week for each event.
constexpr double Bound = 2;

// `count` events, one a day at 10:00, the last of them today.
QVector<Event> dailyEvents(int count)
{
    QVector<Event> events;
    const QDate last = QDate::currentDate();
    for (int i = count - 1; i >= 0; --i) {
        Event event;
        event.name = QStringLiteral("Analyse %1").arg(i % 97);
        event.start = QDateTime(last.addDays(-i), QTime(10, 0));
        event.end = QDateTime(last.addDays(-i), QTime(11, 45));
        event.type = Event::Course;
        events << event;
    }
    return events;
}

volatile qint64 sink = 0;

double timeOpening(Schedule* schedule, int* weeks)
{
    QWidget window;
    QElapsedTimer clock;
    clock.start();
    auto* view = new ScheduleWidget(schedule, &window);
    const double elapsed = double(clock.nsecsElapsed());
    *weeks = int(view->getKnownWeeks().size());
    return elapsed;
}

double timePass(const Schedule& schedule)
{
    QElapsedTimer clock;
    clock.start();
    qint64 days = 0;
    for (const Event& event : *schedule.getEvents())
        days += event.start.date().toJulianDay() + event.end.date().toJulianDay();
    sink = days;
    return double(clock.nsecsElapsed());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QVector<Event> events = dailyEvents(Events);
    Schedule large(events, nullptr);
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    QVector<Event> thisWeek;
    std::copy_if(events.cbegin(), events.cend(), std::back_inserter(thisWeek),
                 [&](const Event& event) { return event.start.date() >= monday; });
    Schedule week(thisWeek, nullptr);

    // Each round times the three back to back, so that they see the same machine; the best of
    // each over all rounds is compared.
    double largeTime = 1e300, weekTime = 1e300, passTime = 1e300;
    int largeWeeks = 0, weekWeeks = 0;
    for (int i = 0; i < Rounds; ++i) {
        largeTime = std::min(largeTime, timeOpening(&large, &largeWeeks));
        weekTime = std::min(weekTime, timeOpening(&week, &weekWeeks));
        passTime = std::min(passTime, timePass(large));
    }
    const double ratio = largeTime / (weekTime + passTime);
    std::printf("week view opened over %d events in %d weeks: %.2f ms; over this week's %lld alone: %.2f ms; one pass "
                "over the %d events: %.2f ms\n",
                Events, largeWeeks, largeTime / 1e6, qlonglong(thisWeek.size()), weekTime / 1e6, Events,
                passTime / 1e6);
    std::printf("opened over %d events / this week's alone and one pass: %.2fx (bound <= %gx) %s\n", Events, ratio,
                Bound, ratio <= Bound ? "met" : "NOT MET");
    return ratio <= Bound && weekWeeks == 1 ? 0 : 1;
}
