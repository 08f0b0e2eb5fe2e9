#pragma once

#include "schedule/event.h"

#include <QWidget>

class Schedule;

// The page of one timetable event: title, time, date, rooms and notes, and its removal.
class ScheduleEventWidget : public QWidget
{
    Q_OBJECT

public:
    ScheduleEventWidget(const Event* event, Schedule* schedule, QWidget* window);

    // The stored element the page currently stands for, or null once it is gone.
    const Event* shownEvent() const;

public slots:
    void removeEvent();

private slots:
    void onScheduleModified();

private:
    // Points event at the stored element that equals the shown copy; false when none does.
    bool findEvent();
    void closeWindow();

    const Event* event;
    Schedule* schedule;
    QWidget* window;
    // What the page shows, so that the stored element can be found again after the store
    // changed under it: pointers into the store are only good until its next modified().
    Event shown;
    int index;
    bool closePending;
};
