#include "reminders/leavenowreminders.h"

#include "platform/desktopnotifications.h"
#include "reminders/departuresource.h"
#include "reminders/reminderlog.h"
#include "reminders/remindersettings.h"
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
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(RetryIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &LeaveNowReminders::replan);
    // A removed or moved event is planned no more: its old time is never announced.
    connect(schedule, &Schedule::modified, this, &LeaveNowReminders::replan);
    connect(departures, &DepartureSource::fetched, this, &LeaveNowReminders::onFetched);
    connect(notifications, &DesktopNotifications::shown, this, &LeaveNowReminders::onShown);
    connect(notifications, &DesktopNotifications::failed, this, &LeaveNowReminders::onFailed);
    connect(notifications, &DesktopNotifications::serviceAppeared, this, &LeaveNowReminders::onServiceAppeared);
}

void LeaveNowReminders::setSettings(bool isOn, const LeaveNow::Settings& newSettings)
{
    on = isOn;
    settings = newSettings;
    if (!on) {
        // A fetch under way ends unheard, and what it was for is fetched anew when turned on.
        fetching.clear();
        fetchedFor.clear();
        retryTimer.stop();
    }
    replan();
}

void LeaveNowReminders::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

void LeaveNowReminders::setRetryInterval(int ms)
{
    retryTimer.setInterval(ms);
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
    log->retrySave(now);
    // One plan serves both: what is made now is due by now, and the next moment comes after it.
    const auto plan = planned(now);
    // While a fetch is under way, the reminders due after its own wait for its end; while the
    // service rests after a failure, all of them do.
    if (fetching.isEmpty() && !retryTimer.isActive()) {
        for (const LeaveNow::Reminder& reminder : LeaveNow::due(plan, now)) {
            if (sending.contains(notificationKey(reminder)))
                continue;
            if (reminder.leaveBy.isValid() && fetchedFor != reminder.key) {
                fetching = reminder.key;
                departures->fetch();
                break;
            }
            remind(reminder, now);
        }
    }
    const QDateTime next = LeaveNow::nextMoment(plan, now);
    const qint64 wait = next.isValid() ? now.msecsTo(next) : CheckIntervalMs;
    timer.start(int(std::clamp<qint64>(wait, 0, CheckIntervalMs)));
}

void LeaveNowReminders::onFetched()
{
    // The timetable may have changed while the pages loaded: the next plan makes the reminder
    // only if its event is still there, at its time, and has not begun.
    if (fetching.isEmpty())
        return;
    fetchedFor = fetching;
    fetching.clear();
    replan();
}

void LeaveNowReminders::remind(const LeaveNow::Reminder& reminder, const QDateTime& now)
{
    // The settings reach this object once the reminders dialog is closed, and the dialog may
    // still be waiting on a warning of its own after it stored them: what is stored holds.
    if (!ReminderSettings::read().leaveNow)
        return;
    const std::optional<LeaveNow::Board> board =
        reminder.leaveBy.isValid() ? departures->board(now) : std::nullopt;
    const LeaveNow::Text text = LeaveNow::text(reminder, departures->commute(), board, now);
    const QString key = notificationKey(reminder);
    sending.insert(key, reminder);
    notifications->notify(key, text.summary, text.body);
}

void LeaveNowReminders::onShown(const QString& notification)
{
    const auto it = sending.constFind(notification);
    if (it == sending.cend())
        return;
    log->add(it->key, it->event.start, clock());
    sending.erase(it);
}

void LeaveNowReminders::onFailed(const QString& notification)
{
    if (!sending.remove(notification))
        return;
    if (on && !retryTimer.isActive())
        retryTimer.start();
}

void LeaveNowReminders::onServiceAppeared()
{
    if (!retryTimer.isActive())
        return;
    retryTimer.stop();
    replan();
}
