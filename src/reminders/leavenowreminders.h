#pragma once

#include "reminders/leavenow.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class DepartureSource;
class DesktopNotifications;
class ReminderLog;
class Schedule;

// Tells the student when to leave for the next course, exercise or practical (see LeaveNow):
// plans from the timetable whenever it changes, wakes at the next reminder's moment, fetches the
// departures once for a reminder that takes the metro, and notifies. Each reminder goes in the
// log as it is made.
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

    LeaveNowReminders(const Schedule* schedule, DepartureSource* departures, DesktopNotifications* notifications,
                      ReminderLog* log, QObject* parent);

    // Off: nothing is planned, and a fetch under way is not announced.
    void setSettings(bool on, const LeaveNow::Settings& settings);
    // Where "now" comes from; the wall clock unless a test fixes it.
    void setClock(Clock clock);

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
    void onFetched(bool ok, const QVector<QTime>& departures);
    void remind(const LeaveNow::Reminder& reminder, const std::optional<QVector<QTime>>& departures,
                const QDateTime& now);

    const Schedule* schedule;
    DepartureSource* departures;
    DesktopNotifications* notifications;
    ReminderLog* log;
    Clock clock;
    bool on = false;
    LeaveNow::Settings settings;
    QTimer timer;
    // The reminder that waits for its departures; one fetch at a time.
    QString fetching;
};
