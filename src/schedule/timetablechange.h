#pragma once

#include "schedule/event.h"

#include <QVector>

class QDateTime;

// One difference between the timetable before an import and after it, for an event of the
// coming days: its room changed, it moved, it is gone, or it is new. find() compares two
// timetables at a given moment.
class TimetableChange
{
public:
    enum Kind {
        RoomChanged,  // same event, same hours, other rooms
        Moved,        // same name and type, other hours that day or another day of that week
        Cancelled,    // no longer in the timetable
        Added,        // not in the timetable before
    };

    // How far ahead of "now" a change is told.
    static constexpr int NoticeDays = 14;

    Kind kind = RoomChanged;
    // As the timetable held it, for every kind but Added.
    Event before;
    // As the import brought it, for every kind but Cancelled.
    Event after;

    // The event as a notice names it: as it was, or for a new one as it is.
    const Event& event() const;
    // Whether the rooms differ (in any order, blank ones left out), for a room change or a move.
    bool roomsChanged() const;

    // The changes between `before` and `after` among the events that have not ended at `now`
    // and start within NoticeDays of it (a move counts when either of its ends does), earliest
    // first. Events that are the same in both, rooms in another order included, are no change.
    // The user's removals are in neither: the store lost them when they were removed, and an
    // import leaves them out before it replaces the store.
    static QVector<TimetableChange> find(const QVector<Event>& before, const QVector<Event>& after,
                                         const QDateTime& now);
};
