#include "reminders/remindersettings.h"

#include <QSettings>

namespace {

const QString LeaveNowKey = QStringLiteral("reminders/leave_now");
const QString MinutesBeforeKey = QStringLiteral("reminders/minutes_before");
const QString MinutesPerStopKey = QStringLiteral("reminders/minutes_per_stop");
const QString WalkMinutesKey = QStringLiteral("reminders/walk_minutes");
const QString DishNoticeKey = QStringLiteral("reminders/dish_notice");
const QString DishTimeKey = QStringLiteral("reminders/dish_time");
const QString StartAtLoginKey = QStringLiteral("reminders/start_at_login");
const QString HomeStationKey = QStringLiteral("reminders/home_station");
const QString TimeFormat = QStringLiteral("HH:mm");

int minutes(const QSettings& settings, const QString& key, int byDefault)
{
    bool ok = false;
    const int value = settings.value(key, byDefault).toInt(&ok);
    return ok && value >= 0 && value <= ReminderSettings::MaxMinutes ? value : byDefault;
}

} // namespace

ReminderSettings ReminderSettings::read()
{
    const QSettings settings;
    const ReminderSettings defaults;
    ReminderSettings read;
    read.leaveNow = settings.value(LeaveNowKey, defaults.leaveNow).toBool();
    read.minutesBefore = minutes(settings, MinutesBeforeKey, defaults.minutesBefore);
    read.minutesPerStop = minutes(settings, MinutesPerStopKey, defaults.minutesPerStop);
    read.walkMinutes = minutes(settings, WalkMinutesKey, defaults.walkMinutes);
    read.dishNotice = settings.value(DishNoticeKey, defaults.dishNotice).toBool();
    const QTime dishTime = QTime::fromString(settings.value(DishTimeKey).toString(), TimeFormat);
    read.dishTime = dishTime.isValid() ? dishTime : defaults.dishTime;
    read.startAtLogin = settings.value(StartAtLoginKey, defaults.startAtLogin).toBool();
    read.homeStation = settings.value(HomeStationKey, defaults.homeStation).toString().trimmed();
    return read;
}

void ReminderSettings::write() const
{
    QSettings settings;
    settings.setValue(LeaveNowKey, leaveNow);
    settings.setValue(MinutesBeforeKey, minutesBefore);
    settings.setValue(MinutesPerStopKey, minutesPerStop);
    settings.setValue(WalkMinutesKey, walkMinutes);
    settings.setValue(DishNoticeKey, dishNotice);
    settings.setValue(DishTimeKey, dishTime.toString(TimeFormat));
    settings.setValue(StartAtLoginKey, startAtLogin);
    if (homeStation.isEmpty())
        settings.remove(HomeStationKey);
    else
        settings.setValue(HomeStationKey, homeStation);
}

LeaveNow::Settings ReminderSettings::leaveNowSettings() const
{
    return {minutesBefore, minutesPerStop, walkMinutes};
}

bool ReminderSettings::anyOn() const
{
    return leaveNow || dishNotice;
}
