#pragma once

#include <QDateTime>
#include <QTime>
#include <QVector>

// The departures one good refresh brought for a station: both directions as clock times, and
// when they were fetched. The metro card counts down from them until the next good refresh
// replaces them, and keeps them on disk for the next start.
struct Departures
{
    // Fetched longer ago than this, departures are not shown: the trains have long gone, and
    // whatever a passenger reads from them would be a guess.
    static constexpr qint64 MaxAgeSecs = 2 * 60 * 60;

    int station = -1;
    QDateTime fetched;
    QVector<QTime> towardsRenens;
    QVector<QTime> towardsFlon;

    bool operator==(const Departures& other) const;
    bool operator!=(const Departures& other) const { return !(*this == other); }

    // Whether they may be shown at `now` for `shownStation`: they are for that station, and
    // were fetched at most MaxAgeSecs before `now` (not after it).
    bool showableAt(int shownStation, const QDateTime& now) const;

    // When the clock time `departure` is: the day is the fetch's, or the next or the previous
    // one when that brings it within twelve hours of the fetch (a page read at 23:55 shows the
    // 00:07 of tomorrow).
    QDateTime departureTime(const QTime& departure) const;

    // A departure as every screen and notice says it at a moment: the minute of the clock it
    // leaves in, and the minutes to it.
    struct Upcoming
    {
        QDateTime at;  // on the minute: the seconds of a countdown read are dropped
        int minutes = 0;
    };

    // The departures of `list` that are still to come at `now`, in list order, counted on the
    // clock: from the minute `now` is in to the minute of the departure. So the count changes as
    // the clock's minute does, a train of this minute shows 0 until the minute is over, and the
    // clock time said beside a count is always `now`'s minute plus the count. The metro card and
    // the leave-now reminders both count with this, so that what they say at the same second
    // agrees.
    QVector<Upcoming> upcoming(const QVector<QTime>& list, const QDateTime& now) const;
    // The minutes alone of upcoming().
    QVector<int> minutesLeft(const QVector<QTime>& list, const QDateTime& now) const;
};
