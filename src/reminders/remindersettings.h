#pragma once

#include "reminders/leavenow.h"

#include <QTime>

// The reminders' settings, under "reminders/" in the settings store.
struct ReminderSettings
{
    bool leaveNow = true;         // "reminders/leave_now"
    int minutesBefore = LeaveNow::Settings().minutesBefore;    // "reminders/minutes_before"
    int minutesPerStop = LeaveNow::Settings().minutesPerStop;  // "reminders/minutes_per_stop"
    int walkMinutes = LeaveNow::Settings().walkMinutes;        // "reminders/walk_minutes"
    bool dishNotice = false;      // "reminders/dish_notice"
    QTime dishTime = QTime(11, 0);  // "reminders/dish_time", "HH:mm"
    bool startAtLogin = false;    // "reminders/start_at_login"
    // "reminders/home_station": the name of the station the leave-now reminders start from;
    // empty for the metro card's most picked one.
    QString homeStation;

    // The longest a minutes setting may be: a value out of 0 to this (a negative or absurd one
    // written by hand) counts as its default.
    static constexpr int MaxMinutes = 180;

    static ReminderSettings read();
    void write() const;

    LeaveNow::Settings leaveNowSettings() const;
    // Whether any reminder is on, which is what keeps the program running with its window closed.
    bool anyOn() const;
};
