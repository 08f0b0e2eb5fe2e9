#pragma once

#include <QDateTime>

// A moment in both time specs that the timetable's events come in: read from the file they
// carry the system's zone, just imported they are in local time. QDateTime compares a local time
// with a time of another spec by asking the C library for the local time's offset, which reads
// the system's zone file again, at every comparison; the moment is converted once instead. Each
// comparison is still one of instants, so a change of the clocks between an event and the moment
// is counted as it happened. An invalid moment is compared as it is, as QDateTime orders it.
class Moment
{
public:
    explicit Moment(const QDateTime& moment)
        : local(moment.isValid() ? moment.toLocalTime() : moment)
        , utc(moment.isValid() ? moment.toUTC() : moment)
    {
    }

    // The moment, in a spec that compares with `time` without converting either again.
    const QDateTime& like(const QDateTime& time) const
    {
        return time.timeSpec() == Qt::LocalTime ? local : utc;
    }

private:
    QDateTime local;
    QDateTime utc;
};
