#include "schedule/timetablechange.h"

#include "schedule/moment.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace {

QDate mondayOf(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

bool sameHours(const Event& before, const Event& after)
{
    return before.start == after.start && before.end == after.end;
}

bool sameDay(const Event& before, const Event& after)
{
    return before.start.date() == after.start.date();
}

bool sameWeek(const Event& before, const Event& after)
{
    return mondayOf(before.start.date()) == mondayOf(after.start.date());
}

// The events of a timetable by name and type, each group in the order of their starts, so that
// of two events of the same name on one day the earlier pairs with the earlier.
QHash<QString, QVector<int>> groups(const QVector<Event>& events)
{
    QVector<int> order(events.size());
    for (int i = 0; i < events.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&events](int a, int b) { return events.at(a).start < events.at(b).start; });
    QHash<QString, QVector<int>> grouped;
    for (const int i : qAsConst(order))
        grouped[QString::number(events.at(i).type) + QLatin1Char('|') + events.at(i).name].append(i);
    return grouped;
}

// The rooms in order, blank entries left out: the report may list the same rooms in another order.
QStringList namedRooms(const Event& event)
{
    QStringList rooms;
    for (const QString& room : event.locations) {
        if (!room.trimmed().isEmpty())
            rooms.append(room);
    }
    rooms.sort();
    return rooms;
}

} // namespace

const Event& TimetableChange::event() const
{
    return kind == Added ? after : before;
}

bool TimetableChange::roomsChanged() const
{
    return namedRooms(before) != namedRooms(after);
}

QVector<TimetableChange> TimetableChange::find(const QVector<Event>& before, const QVector<Event>& after,
                                               const QDateTime& now)
{
    const Moment from(now);
    const Moment until(now.addDays(NoticeDays));
    const auto coming = [&from, &until](const Event& event) {
        return event.start.isValid() && event.end.isValid() && from.like(event.end) < event.end
            && event.start < until.like(event.start);
    };

    // Each event of `before` is paired with one of `after` of the same name and type: first at
    // the same hours, then among the rest on the same day, then in the same week. What stays
    // unpaired is gone or new.
    QVector<int> pairedWith(before.size(), -1);
    QVector<bool> taken(after.size(), false);
    const QHash<QString, QVector<int>> beforeGroups = groups(before);
    const QHash<QString, QVector<int>> afterGroups = groups(after);
    for (const auto pairs : {&sameHours, &sameDay, &sameWeek}) {
        for (auto group = beforeGroups.cbegin(); group != beforeGroups.cend(); ++group) {
            const QVector<int> candidates = afterGroups.value(group.key());
            for (const int i : group.value()) {
                if (pairedWith.at(i) >= 0)
                    continue;
                for (const int j : candidates) {
                    if (!taken.at(j) && pairs(before.at(i), after.at(j))) {
                        pairedWith[i] = j;
                        taken[j] = true;
                        break;
                    }
                }
            }
        }
    }

    QVector<TimetableChange> changes;
    for (int i = 0; i < before.size(); ++i) {
        const Event& was = before.at(i);
        TimetableChange change;
        change.before = was;
        if (pairedWith.at(i) < 0) {
            change.kind = Cancelled;
            if (coming(was))
                changes.append(change);
            continue;
        }
        change.after = after.at(pairedWith.at(i));
        if (!coming(was) && !coming(change.after))
            continue;
        if (!sameHours(was, change.after)) {
            change.kind = Moved;
            changes.append(change);
        } else if (change.roomsChanged()) {
            change.kind = RoomChanged;
            changes.append(change);
        }
    }
    for (int j = 0; j < after.size(); ++j) {
        if (taken.at(j) || !coming(after.at(j)))
            continue;
        TimetableChange change;
        change.kind = Added;
        change.after = after.at(j);
        changes.append(change);
    }
    std::stable_sort(changes.begin(), changes.end(), [](const TimetableChange& a, const TimetableChange& b) {
        return a.event().start < b.event().start;
    });
    return changes;
}
