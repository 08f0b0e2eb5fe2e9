/*
 * Puts bare clock times on a calendar day and turns them into countdowns. upcoming() sends each
 * valid time through departureTime(), which picks the day by the fetch and not by the current
 * moment, then subtracts whole clock minutes; minutesLeft() reduces that result to its counts.
 * Nothing here changes the record.
 */
#include "metro/departures.h"

namespace {

constexpr qint64 HalfDaySecs = 12 * 60 * 60;

// The minutes since the epoch: local minutes start where UTC ones do, as every zone in use is a
// whole number of minutes from UTC.
qint64 clockMinute(const QDateTime& time)
{
    return time.toMSecsSinceEpoch() / 60000;
}

} // namespace

bool Departures::operator==(const Departures& other) const
{
    return station == other.station && fetched == other.fetched && towardsRenens == other.towardsRenens
            && towardsFlon == other.towardsFlon;
}

bool Departures::showableAt(int shownStation, const QDateTime& now) const
{
    if (station != shownStation || !fetched.isValid() || !now.isValid())
        return false;
    const qint64 age = fetched.secsTo(now);
    return age >= 0 && age <= MaxAgeSecs;
}

QDateTime Departures::departureTime(const QTime& departure) const
{
    const QDateTime local = fetched.toLocalTime();
    QDateTime time(local.date(), departure);
    // Fetched at 00:02, a departure of 23:58 first lands 23 h 56 min ahead, more than half a day,
    // so it moves to the day before.
    const qint64 fromFetch = local.secsTo(time);
    if (fromFetch < -HalfDaySecs)
        time = QDateTime(local.date().addDays(1), departure);
    else if (fromFetch > HalfDaySecs)
        time = QDateTime(local.date().addDays(-1), departure);
    return time;
}

QVector<Departures::Upcoming> Departures::upcoming(const QVector<QTime>& list, const QDateTime& now) const
{
    QVector<Upcoming> next;
    for (const QTime& departure : list) {
        // Invalid and past times are left out, so positions in the result need not match those in
        // the list.
        if (!departure.isValid())
            continue;
        const QDateTime at = departureTime(departure);
        // Both sides lose their seconds before the subtraction: at 09:41:50 a 09:43:00 train
        // counts 2, though only 70 seconds remain.
        const qint64 left = clockMinute(at) - clockMinute(now);
        if (left >= 0)
            next.append({QDateTime(at.date(), QTime(at.time().hour(), at.time().minute())), int(left)});
    }
    return next;
}

QVector<int> Departures::minutesLeft(const QVector<QTime>& list, const QDateTime& now) const
{
    QVector<int> minutes;
    for (const Upcoming& departure : upcoming(list, now))
        minutes.append(departure.minutes);
    return minutes;
}
