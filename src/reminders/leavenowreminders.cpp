#include "reminders/leavenowreminders.h"

#include "platform/desktopnotifications.h"
#include "reminders/departuresource.h"
#include "reminders/reminderlog.h"
#include "schedule/schedule.h"

#include <algorithm>

namespace {
const QString KeyPrefix = QStringLiteral("leave-now|");
} // namespace

LeaveNowReminders::LeaveNowReminders(const Schedule* schedule, DepartureSource* departures,
                                     DesktopNotifications* notifications, ReminderLog* log, QObject* parent)
    : QObject(parent)
    , schedule(schedule)
    , departures(departures)
    , notifications(notifications)
    , log(log)
    , clock(&QDateTime::currentDateTime)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &LeaveNowReminders::replan);
    // A removed or moved event is planned no more: its old time is never announced.
    connect(schedule, &Schedule::modified, this, &LeaveNowReminders::replan);
    connect(departures, &DepartureSource::fetched, this, &LeaveNowReminders::onFetched);
}

void LeaveNowReminders::setSettings(bool isOn, const LeaveNow::Settings& newSettings)
{
    on = isOn;
    settings = newSettings;
    replan();
}

void LeaveNowReminders::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

bool LeaveNowReminders::isFetching() const
{
    return !fetching.isEmpty();
}

QString LeaveNowReminders::notificationKey(const LeaveNow::Reminder& reminder)
{
    return KeyPrefix + reminder.key;
}

bool LeaveNowReminders::isNotificationKey(const QString& key)
{
    return key.startsWith(KeyPrefix);
}

QVector<LeaveNow::Reminder> LeaveNowReminders::planned(const QDateTime& now) const
{
    return LeaveNow::plan(*schedule->getEvents(), log->keys(), settings, departures->commute(), now);
}

void LeaveNowReminders::replan()
{
    timer.stop();
    if (!on)
        return;
    const QDateTime now = clock();
    // One plan serves both: what is made now is due by now, and the next moment comes after it.
    const auto plan = planned(now);
    // While a fetch is under way, the reminders due after its own wait for its end.
    if (fetching.isEmpty()) {
        for (const LeaveNow::Reminder& reminder : LeaveNow::due(plan, now)) {
            if (reminder.leaveBy.isValid()) {
                fetching = reminder.key;
                departures->fetch();
                break;
            }
            remind(reminder, std::nullopt, now);
        }
    }
    const QDateTime next = LeaveNow::nextMoment(plan, now);
    const qint64 wait = next.isValid() ? now.msecsTo(next) : CheckIntervalMs;
    timer.start(int(std::clamp<qint64>(wait, 0, CheckIntervalMs)));
}

void LeaveNowReminders::onFetched(bool ok, const QVector<QTime>& fetched)
{
    const QString key = fetching;
    fetching.clear();
    if (on && !key.isEmpty()) {
        // The timetable may have changed while the pages loaded: the reminder is made only if
        // its event is still there, at its time, and has not begun.
        const QDateTime now = clock();
        const QVector<LeaveNow::Reminder> dueNow = LeaveNow::due(planned(now), now);
        const auto reminder = std::find_if(dueNow.cbegin(), dueNow.cend(),
                                           [&](const LeaveNow::Reminder& r) { return r.key == key; });
        if (reminder != dueNow.cend())
            remind(*reminder, ok ? std::optional<QVector<QTime>>(fetched) : std::nullopt, now);
    }
    replan();
}

void LeaveNowReminders::remind(const LeaveNow::Reminder& reminder, const std::optional<QVector<QTime>>& fetched,
                               const QDateTime& now)
{
    const LeaveNow::Text text = LeaveNow::text(reminder, departures->commute(), fetched, now);
    log->add(reminder.key, reminder.event.start, now);
    notifications->notify(notificationKey(reminder), text.summary, text.body);
}
