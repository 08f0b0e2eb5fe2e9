#pragma once

#include "reminders/leavenow.h"

#include <QDateTime>
#include <QObject>

#include <optional>

// Where the leave-now reminders learn the student's way to the campus and the next departures
// on it. The metro's own classes stand behind it (their folder is out of this one's reach), and
// count the departures as the metro card does.
class DepartureSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DepartureSource() override;

    // The way from the home station, as it is at this moment.
    virtual LeaveNow::Commute commute() const = 0;
    // One fetch of the departures from the home station towards the campus; fetched() ends it.
    virtual void fetch() = 0;
    // The departures towards the campus from the home station at `now`: those of the last
    // fetch, or when it failed, those the metro card keeps if they are still fit to show. Nothing
    // when none is known.
    virtual std::optional<LeaveNow::Board> board(const QDateTime& now) const = 0;

signals:
    void fetched();
};
