#pragma once

#include "reminders/leavenow.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class DepartureSource;
class DesktopNotifications;
class ReminderLog;
class Schedule;

// Tells the student when to leave for the next course, exercise or practical (see LeaveNow):
// plans from the timetable whenever it changes, wakes at the next reminder's moment, fetches the
// departures once for a reminder that takes the metro, and notifies. A reminder counts as made,
// and goes in the log, once the notification service has taken it; one the service did not take
// is made again, with its words of that moment, until its event begins.
class LeaveNowReminders : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The longest it waits before it looks at the wall clock again. A timer counts the time the
    // machine runs, not the time it sleeps: after a wake, the reminders whose moment passed in
    // between come within this wait. The favourite station, which sets the moments, may change
    // meanwhile as well, and says nothing when it does.
    static constexpr int CheckIntervalMs = 60 * 1000;
    // After the notification service failed to take a reminder, the wait before it is tried
    // again (at once when the service comes onto the bus).
    static constexpr int RetryIntervalMs = 30 * 1000;

    LeaveNowReminders(const Schedule* schedule, DepartureSource* departures, DesktopNotifications* notifications,
                      ReminderLog* log, QObject* parent);

    // Off: nothing is planned, and nothing is sent, whatever was under way.
    void setSettings(bool on, const LeaveNow::Settings& settings);
    // Where "now" comes from; the wall clock unless a test fixes it.
    void setClock(Clock clock);
    void setRetryInterval(int ms);

    // Whether a reminder waits for its departures.
    bool isFetching() const;

    // The key of an event's notification.
    static QString notificationKey(const LeaveNow::Reminder& reminder);
    static bool isNotificationKey(const QString& key);

public slots:
    // Makes the reminders due now, and waits for the next moment.
    void replan();

private:
    QVector<LeaveNow::Reminder> planned(const QDateTime& now) const;
    void onFetched();
    void onShown(const QString& notification);
    void onFailed(const QString& notification);
    void onServiceAppeared();
    void remind(const LeaveNow::Reminder& reminder, const QDateTime& now);

    const Schedule* schedule;
    DepartureSource* departures;
    DesktopNotifications* notifications;
    ReminderLog* log;
    Clock clock;
    bool on = false;
    LeaveNow::Settings settings;
    QTimer timer;
    // Runs while the service rests after a failure; nothing is sent meanwhile.
    QTimer retryTimer;
    // The reminder that waits for its departures; one fetch at a time.
    QString fetching;
    // The reminder whose departures the last fetch brought.
    QString fetchedFor;
    // Sent and not yet answered, by notification key.
    QHash<QString, LeaveNow::Reminder> sending;
};
