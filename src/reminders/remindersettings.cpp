/*
 * Carries the reminders' settings between the store and a plain struct: read() puts defaults in
 * place of unusable minutes and times, while write() stores the fields unchecked. The struct keeps
 * no link to the store, so a copy read earlier does not follow later changes.
 */
#include "reminders/remindersettings.h"

#include "platform/settings.h"

namespace {

const QString TimeFormat = QStringLiteral("HH:mm");

int minutes(const Settings::Key<int>& key)
{
    const int value = Settings::value(key);
    // Both ends are allowed: 0 and 180 are kept, while -1 and 181 give the key's default, not the
    // nearest bound.
    return value >= 0 && value <= ReminderSettings::MaxMinutes ? value : key.byDefault;
}

} // namespace

ReminderSettings ReminderSettings::read()
{
    ReminderSettings read;
    read.leaveNow = Settings::value(Settings::LeaveNowReminders);
    read.minutesBefore = minutes(Settings::MinutesBefore);
    read.minutesPerStop = minutes(Settings::MinutesPerStop);
    read.walkMinutes = minutes(Settings::WalkMinutes);
    read.dishNotice = Settings::value(Settings::DishNotice);
    const QTime dishTime = QTime::fromString(Settings::value(Settings::DishTime), TimeFormat);
    // A text such as "25:00" parses to an invalid time.
    read.dishTime = dishTime.isValid() ? dishTime : ReminderSettings().dishTime;
    read.timetableChanges = Settings::value(Settings::TimetableChangeNotices);
    read.startAtLogin = Settings::value(Settings::StartAtLogin);
    // A name of blanks alone becomes empty, and so stands for the most picked station.
    read.homeStation = Settings::value(Settings::HomeStation).trimmed();
    return read;
}

void ReminderSettings::write() const
{
    Settings::setValue(Settings::LeaveNowReminders, leaveNow);
    Settings::setValue(Settings::MinutesBefore, minutesBefore);
    Settings::setValue(Settings::MinutesPerStop, minutesPerStop);
    Settings::setValue(Settings::WalkMinutes, walkMinutes);
    Settings::setValue(Settings::DishNotice, dishNotice);
    Settings::setValue(Settings::DishTime, dishTime.toString(TimeFormat));
    Settings::setValue(Settings::TimetableChangeNotices, timetableChanges);
    Settings::setValue(Settings::StartAtLogin, startAtLogin);
    if (homeStation.isEmpty())
        Settings::remove(Settings::HomeStation);
    else
        Settings::setValue(Settings::HomeStation, homeStation);
}

LeaveNow::Settings ReminderSettings::leaveNowSettings() const
{
    // Filled by position: the order must match the members of LeaveNow::Settings, and as all three
    // values are ints, a swap would still compile.
    return {minutesBefore, minutesPerStop, walkMinutes};
}

bool ReminderSettings::anyOn() const
{
    return leaveNow || dishNotice;
}
