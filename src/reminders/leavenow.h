#pragma once

#include "platform/settings.h"
#include "schedule/event.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

// When to tell the student to leave for a course, an exercise or a practical, and what to tell:
// from the timetable, the reminders already made, the settings, the departures from home
// towards the campus and "now". Plain functions, no clock and no network.
namespace LeaveNow {

struct Settings
{
    int minutesBefore = ::Settings::MinutesBefore.byDefault;  // before the moment to leave
    int minutesPerStop = ::Settings::MinutesPerStop.byDefault;  // the ride, per station
    int walkMinutes = ::Settings::WalkMinutes.byDefault;  // from the campus station to the room
};

// The way from home to the campus: the metro from the home station, `stops` stations from the
// campus's; none when home is the campus station.
struct Commute
{
    QString homeStation;
    int stops = 0;
};

struct Reminder
{
    Event event;
    QString key;
    QDateTime moment;  // when it is due
    // The last departure from home that arrives in time; null when no metro is taken (the
    // student is on campus already), and the reminder names the event and its rooms only.
    QDateTime leaveBy;
};

struct Text
{
    QString summary;
    QString body;
};

// A departure from home towards the campus as the metro card counts it at a moment: the minute
// of the clock it leaves in, and the minutes to it.
struct Departure
{
    QDateTime at;
    int minutes = 0;
};

// The departures from home towards the campus at a moment, the next ones first.
struct Board
{
    QVector<Departure> next;
    // When they were fetched, for departures kept from an earlier fetch because the one just
    // made failed; null for those of the fetch just made.
    QDateTime asOf;
};

// The identity under which an event is reminded once: its name, its type and its start. An
// import that brings the event back unchanged keeps it; a move gives the new time a reminder.
QString key(const Event& event);

// The reminders of the courses, exercises and practicals that have not begun at `now` and whose
// key is not in `made`, in order of their moments. One that follows another event of its day
// ending less than an hour before it, or one with no metro to take, is due `minutesBefore`
// before it starts; any other that long before the moment to leave.
QVector<Reminder> plan(const QVector<Event>& events, const QSet<QString>& made, const Settings& settings,
                       const Commute& commute, const QDateTime& now);

// The planned reminders whose moment has come at `now`, earliest first: at their moment, or at
// once when `now` is later (a start or a wake after it), as long as their event has not begun.
QVector<Reminder> due(const QVector<Reminder>& planned, const QDateTime& now);

// The first moment after `now` at which a planned reminder becomes due; null when none will.
QDateTime nextMoment(const QVector<Reminder>& planned, const QDateTime& now);

// What the notification says. `board` holds the departures from home towards the campus at
// `now`, or nothing when none are known; it is not looked at for a reminder that takes no metro.
Text text(const Reminder& reminder, const Commute& commute, const std::optional<Board>& board, const QDateTime& now);

} // namespace LeaveNow
