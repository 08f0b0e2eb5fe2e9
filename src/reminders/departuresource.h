#pragma once

#include "reminders/leavenow.h"

#include <QObject>
#include <QTime>
#include <QVector>

// Where the leave-now reminders learn the student's way to the campus and the next departures
// on it. The metro's own classes stand behind it (their folder is out of this one's reach).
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

signals:
    // `departures` are times of day, the next ones first; none when `ok` is false.
    void fetched(bool ok, const QVector<QTime>& departures);
};
