/*
 * Turns events into timed reminders and a reminder into its words, with `now` handed in and no
 * state kept between calls. plan() filters the events, works out each moment and sorts; due() and
 * nextMoment() then split that list at `now`, so no reminder falls to both. text() measures the
 * departures against the `leaveBy` that plan() set, and a null one tells it that no metro is
 * taken.
 */
#include "reminders/leavenow.h"

#include <QCoreApplication>

#include <algorithm>

namespace LeaveNow {

namespace {

// A student whose last event of the day ended less than this before the next one is still on
// campus.
constexpr int OnCampusSeconds = 60 * 60;
constexpr qint64 HalfDayMs = 12 * 60 * 60 * 1000;

bool isReminded(Event::Type type)
{
    return type == Event::Course || type == Event::Exercice || type == Event::Practical;
}

// Looks at events of every type, also those that get no reminder themselves. For a start at 10:15,
// an earlier event that ends at 9:16 counts and one that ends at 9:15 does not; one still running
// at 10:15 counts too. The strict comparison of starts keeps an event from following itself.
bool followsAnother(const Event& event, const QVector<Event>& events)
{
    const QDateTime hourBefore = event.start.addSecs(-OnCampusSeconds);
    return std::any_of(events.cbegin(), events.cend(), [&](const Event& other) {
        return other.start.date() == event.start.date() && other.start < event.start && other.end > hourBefore;
    });
}

QDateTime wholeMinute(const QDateTime& at)
{
    return QDateTime(at.date(), QTime(at.time().hour(), at.time().minute()));
}

// A time of day from a departure page as a moment: the one nearest to `now`, so that 00:05 seen
// at 23:58 is tomorrow's. A countdown is read as "now + N minutes" with the reader's seconds:
// the moment is rounded to its minute, as the page meant it.
QDateTime departureMoment(const QTime& time, const QDateTime& now)
{
    QDateTime at(now.date(), time);
    const qint64 fromNow = now.msecsTo(at);
    // At 23:58, today's 00:05 lies 23 h 53 min back, so it moves a day on and is 7 minutes ahead.
    // At 00:02, 23:59 moves back to yesterday.
    if (fromNow < -HalfDayMs)
        at = at.addDays(1);
    else if (fromNow >= HalfDayMs)
        at = at.addDays(-1);
    return wholeMinute(at.addSecs(30));
}

// Rounds to the nearest minute, 89 seconds to 1 and 90 to 2; a moment already past gives 0.
int minutesFrom(const QDateTime& now, const QDateTime& at)
{
    return std::max<qint64>(0, (now.msecsTo(at) + 30000) / 60000);
}

QString clock(const QDateTime& at)
{
    return at.time().toString(QStringLiteral("hh:mm"));
}

} // namespace

// The name comes last, so a "|" in it cannot blur the fields before it. One arg() call takes all
// three, so a "%1" in a name stays as written.
QString key(const Event& event)
{
    return QStringLiteral("%1|%2|%3").arg(event.start.toString(Qt::ISODate), QString::number(event.type), event.name);
}

QVector<Reminder> plan(const QVector<Event>& events, const QSet<QString>& made, const Settings& settings,
                       const Commute& commute, const QDateTime& now)
{
    QVector<Reminder> planned;
    QSet<QString> keys;
    for (const Event& event : events) {
        if (!isReminded(event.type) || !event.start.isValid() || event.start <= now)
            continue;
        const QString eventKey = key(event);
        // The same event stored twice is reminded once.
        if (made.contains(eventKey) || keys.contains(eventKey))
            continue;
        keys.insert(eventKey);
        Reminder reminder{event, eventKey, QDateTime(), QDateTime()};
        if (commute.stops > 0 && !followsAnother(event, events)) {
            // With the default settings and 6 stops, the way takes 5 + 6 * 2 = 17 minutes: for a
            // start at 10:15, `leaveBy` is 9:58 and the moment 9:48. Without a metro the moment
            // would be 10:05.
            reminder.leaveBy =
                event.start.addSecs(-60 * (settings.walkMinutes + commute.stops * settings.minutesPerStop));
            reminder.moment = reminder.leaveBy.addSecs(-60 * settings.minutesBefore);
        } else {
            reminder.moment = event.start.addSecs(-60 * settings.minutesBefore);
        }
        planned.append(reminder);
    }
    // due() keeps this order; reminders with equal moments stay in the order of the events.
    std::stable_sort(planned.begin(), planned.end(),
                     [](const Reminder& a, const Reminder& b) { return a.moment < b.moment; });
    return planned;
}

QVector<Reminder> due(const QVector<Reminder>& planned, const QDateTime& now)
{
    QVector<Reminder> dueNow;
    for (const Reminder& reminder : planned) {
        if (reminder.moment <= now && now < reminder.event.start)
            dueNow.append(reminder);
    }
    return dueNow;
}

QDateTime nextMoment(const QVector<Reminder>& planned, const QDateTime& now)
{
    QDateTime next;
    for (const Reminder& reminder : planned) {
        // A moment equal to `now` is left out, as due() already takes it.
        if (reminder.moment > now && (next.isNull() || reminder.moment < next))
            next = reminder.moment;
    }
    return next;
}

Text text(const Reminder& reminder, const Commute& commute, const std::optional<QVector<QTime>>& departures,
          const QDateTime& now)
{
    const Event& event = reminder.event;
    const QString start = clock(event.start);
    const QString rooms = event.locationsString(QStringLiteral(", "));
    Text text;
    if (rooms.isEmpty())
        text.summary = QCoreApplication::translate("LeaveNow", "%1 at %2").arg(event.name, start);
    else
        text.summary = QCoreApplication::translate("LeaveNow", "%1 at %2 in %3").arg(event.name, start, rooms);
    if (!reminder.leaveBy.isValid()) {
        text.body = QCoreApplication::translate("LeaveNow", "Starts in %1 min.").arg(minutesFrom(now, event.start));
        return text;
    }

    QVector<QDateTime> next;
    if (departures) {
        // Departures are whole minutes: at 10:07:40 the 10:07 one would seem gone if compared with
        // `now` itself. Compared with 10:07:00 it stays, and is shown as 0 min.
        const QDateTime thisMinute = wholeMinute(now);
        for (const QTime& time : *departures) {
            const QDateTime at = departureMoment(time, now);
            // An invalid time is dropped here, whatever moment was made of it.
            if (time.isValid() && at >= thisMinute)
                next.append(at);
        }
        std::sort(next.begin(), next.end());
    }
    const QString& home = commute.homeStation;
    // Reached after a failed fetch, an empty list, or one whose departures have all left.
    if (next.isEmpty()) {
        text.body = QCoreApplication::translate("LeaveNow", "The departures from %1 are unknown.").arg(home);
        return text;
    }
    QVector<QDateTime> inTime;
    // A departure at `leaveBy` itself still counts. The copy keeps the sorted order, so the first
    // two are the earliest.
    std::copy_if(next.cbegin(), next.cend(), std::back_inserter(inTime),
                 [&](const QDateTime& at) { return at <= reminder.leaveBy; });
    const auto in = [&](const QDateTime& at) { return QString::number(minutesFrom(now, at)); };
    if (inTime.size() >= 2) {
        text.body = QCoreApplication::translate(
                        "LeaveNow", "The metro towards the campus leaves %1 in %2 min (%3), the next one in %4 min (%5).")
                        .arg(home, in(inTime.at(0)), clock(inTime.at(0)), in(inTime.at(1)), clock(inTime.at(1)));
    } else if (inTime.size() == 1) {
        text.body = QCoreApplication::translate("LeaveNow", "The metro towards the campus leaves %1 in %2 min (%3).")
                        .arg(home, in(inTime.at(0)), clock(inTime.at(0)));
    } else {
        // `next` is not empty here, and its first entry is already later than `leaveBy`.
        text.body = QCoreApplication::translate(
                        "LeaveNow", "Leave now: no metro arrives in time; the earliest leaves %1 in %2 min (%3).")
                        .arg(home, in(next.at(0)), clock(next.at(0)));
    }
    return text;
}

} // namespace LeaveNow
