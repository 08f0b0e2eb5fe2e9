#pragma once

#include "platform/settings.h"
#include "reminders/leavenow.h"

#include <QTime>

// The reminders' settings, under "reminders/" in the settings store (Settings::LeaveNowReminders
// and the keys after it), with their defaults.
struct ReminderSettings
{
    bool leaveNow = Settings::LeaveNowReminders.byDefault;
    int minutesBefore = Settings::MinutesBefore.byDefault;
    int minutesPerStop = Settings::MinutesPerStop.byDefault;
    int walkMinutes = Settings::WalkMinutes.byDefault;
    bool dishNotice = Settings::DishNotice.byDefault;
    QTime dishTime = QTime::fromString(Settings::DishTime.byDefault, QStringLiteral("HH:mm"));
    bool timetableChanges = Settings::TimetableChangeNotices.byDefault;
    bool startAtLogin = Settings::StartAtLogin.byDefault;
    // The name of the station the leave-now reminders start from; empty for the metro card's
    // most picked one.
    QString homeStation = Settings::HomeStation.byDefault;

    // The longest a minutes setting may be: a value out of 0 to this (a negative or absurd one
    // written by hand) counts as its default.
    static constexpr int MaxMinutes = 180;

    static ReminderSettings read();
    void write() const;

    LeaveNow::Settings leaveNowSettings() const;
    // Whether any reminder is on, which is what keeps the program running with its window closed.
    // The timetable's change notices do not count: they come with an import, not at a moment.
    bool anyOn() const;
};
