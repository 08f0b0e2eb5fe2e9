#pragma once

#include <QObject>

class Schedule;

// Keeps the exported calendar in step with the timetable once the user has exported it
// (Settings::CalendarExported): every import writes it again. A calendar no longer exported
// (the setting taken away) leaves the desktop's calendar when the follower starts.
class CalendarFollower : public QObject
{
    Q_OBJECT

public:
    explicit CalendarFollower(Schedule* schedule, QObject* parent = nullptr);

private:
    void follow();

    Schedule* schedule;
};
