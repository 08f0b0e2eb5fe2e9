/*
 * Computes the reminders of a timetable and their wording from the arguments alone. plan() turns
 * events into reminders sorted by moment, due() picks those to show now, nextMoment() tells when
 * to look again, and text() words one of them with the departures known. Whether `leaveBy` is set
 * in plan() decides everything later: with it the moment counts back from the departure and the
 * text speaks of the metro, without it both rest on the event's start.
 */
#include "reminders/leavenow.h"

#include "schedule/moment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>

#include <algorithm>

namespace LeaveNow {

namespace {

// A student whose last event of the day ended less than this before the next one is still on
// campus.
constexpr int OnCampusSeconds = 60 * 60;

// Events of other types get no reminder, but they still count in followsAnother() as a sign that
// the student is on campus.
bool isReminded(Event::Type type)
{
    return type == Event::Course || type == Event::Exercice || type == Event::Practical;
}

// `sameDay`: the events of the event's day. Looked up by day, so that a plan over a long
// timetable looks at each day's few events, not at every event for every event.
bool followsAnother(const Event& event, const QVector<const Event*>& sameDay)
{
    // For an event at 14:00 the bound is 13:00: another ending at 13:01 counts, one ending at
    // 13:00 sharp does not. The strict comparison of starts keeps the event from following itself,
    // and one still running when this one starts counts as well.
    const QDateTime hourBefore = event.start.addSecs(-OnCampusSeconds);
    return std::any_of(sameDay.cbegin(), sameDay.cend(), [&](const Event* other) {
        return other->start < event.start && other->end > hourBefore;
    });
}

int minutesFrom(const QDateTime& now, const QDateTime& at)
{
    // Rounds to the nearest minute, half up: 89 seconds give 1, 90 seconds give 2. A moment
    // already past gives 0, not a negative count.
    return std::max<qint64>(0, (now.msecsTo(at) + 30000) / 60000);
}

QString clock(const QDateTime& at)
{
    return at.time().toString(QStringLiteral("hh:mm"));
}

} // namespace

QString key(const Event& event)
{
    // A digest: an event's name comes from the timetable service, whatever its length, and the
    // log keeps a key per reminder.
    const QString identity =
        QStringLiteral("%1|%2|%3").arg(event.start.toString(Qt::ISODate), QString::number(event.type), event.name);
    // Always 64 hex digits. The type goes in as its number, so renumbering Event::Type would
    // change the keys and repeat reminders already made; a change of room or end time leaves the
    // key as it is.
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QVector<Reminder> plan(const QVector<Event>& events, const QSet<QString>& made, const Settings& settings,
                       const Commute& commute, const QDateTime& now)
{
    // Only the days still to come, and today's, hold what a reminder may follow.
    QHash<QDate, QVector<const Event*>> byDay;
    // Holds events of every type, as pointers into `events`, which must stay unchanged while the
    // map is used.
    for (const Event& event : events) {
        if (event.start.date() >= now.date())
            byDay[event.start.date()].append(&event);
    }
    const Moment moment(now);
    QVector<Reminder> planned;
    QSet<QString> keys;
    for (const Event& event : events) {
        if (!isReminded(event.type) || !event.start.isValid() || !(moment.like(event.start) < event.start))
            continue;
        const QString eventKey = key(event);
        // The same event stored twice is reminded once.
        if (made.contains(eventKey) || keys.contains(eventKey))
            continue;
        keys.insert(eventKey);
        Reminder reminder{event, eventKey, QDateTime(), QDateTime()};
        if (commute.stops > 0 && !followsAnother(event, byDay.value(event.start.date()))) {
            // With a 10 minute walk and 5 stops of 2 minutes, an event at 10:15 gives 09:55;
            // `minutesBefore` of 10 then makes the reminder due at 09:45.
            reminder.leaveBy =
                event.start.addSecs(-60 * (settings.walkMinutes + commute.stops * settings.minutesPerStop));
            reminder.moment = reminder.leaveBy.addSecs(-60 * settings.minutesBefore);
        } else {
            reminder.moment = event.start.addSecs(-60 * settings.minutesBefore);
        }
        planned.append(reminder);
    }
    // Stable, so reminders due at the same moment keep the order of `events`.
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
        // Strictly after `now`, where due() takes a moment equal to `now`: a reminder is thus
        // either due or still ahead, never both.
        if (reminder.moment > now && (next.isNull() || reminder.moment < next))
            next = reminder.moment;
    }
    return next;
}

Text text(const Reminder& reminder, const Commute& commute, const std::optional<Board>& board, const QDateTime& now)
{
    const Event& event = reminder.event;
    const QString start = clock(event.start);
    const QString rooms = event.locationsString(QStringLiteral(", "));
    // The texts below fill their places in one arg() call where they take a name, so a "%2" inside
    // an event or station name stays as written.
    Text text;
    if (rooms.isEmpty())
        text.summary = QCoreApplication::translate("LeaveNow", "%1 at %2").arg(event.name, start);
    else
        text.summary = QCoreApplication::translate("LeaveNow", "%1 at %2 in %3").arg(event.name, start, rooms);
    // Returns before `board` is looked at, so the caller may pass none for such a reminder.
    if (!reminder.leaveBy.isValid()) {
        text.body = QCoreApplication::translate("LeaveNow", "Starts in %1 min.").arg(minutesFrom(now, event.start));
        return text;
    }

    const QString& home = commute.homeStation;
    if (!board || board->next.isEmpty()) {
        text.body = QCoreApplication::translate("LeaveNow", "Leave %1 by %2 at the latest: the departures are unknown.")
                        .arg(home, clock(reminder.leaveBy));
        return text;
    }
    // Keeps the board's order, so the first entry is the next metro and not the last possible one.
    // With `leaveBy` 09:55 and departures at 09:48, 09:55 and 10:02, the text names 09:48 and
    // 09:55.
    QVector<Departure> inTime;
    std::copy_if(board->next.cbegin(), board->next.cend(), std::back_inserter(inTime),
                 [&](const Departure& departure) { return departure.at <= reminder.leaveBy; });
    const auto in = [](const Departure& departure) { return QString::number(departure.minutes); };
    if (inTime.size() >= 2) {
        text.body = QCoreApplication::translate("LeaveNow",
                                                "Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time, "
                                                "and so does the next one at %4 (in %5 min).")
                        .arg(home, clock(inTime.at(0).at), in(inTime.at(0)), clock(inTime.at(1).at), in(inTime.at(1)));
    } else if (inTime.size() == 1) {
        text.body =
            QCoreApplication::translate("LeaveNow", "Leave %1 by %2: the metro at %2 (in %3 min) gets you there in time.")
                .arg(home, clock(inTime.at(0).at), in(inTime.at(0)));
    } else {
        // There is a first entry: an empty board has returned above.
        const Departure& earliest = board->next.at(0);
        text.body = QCoreApplication::translate(
                        "LeaveNow", "Leave %1 by %2, with the earliest metro (in %3 min): none gets you there in time.")
                        .arg(home, clock(earliest.at), in(earliest));
    }
    // Added to whichever of the three texts was chosen, since the minutes then rest on an earlier
    // fetch.
    if (board->asOf.isValid()) {
        text.body += QLatin1Char(' ')
            + QCoreApplication::translate("LeaveNow", "Departures as of %1.").arg(clock(board->asOf.toLocalTime()));
    }
    return text;
}

} // namespace LeaveNow
