#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>

class DesktopNotifications;
class DishSource;
class ReminderLog;

// Once a day, at the time the user chose, names the restaurant that serves the most favourite
// dishes today, if any does. A start or a wake later in the day makes the day's notice at once;
// one the notification service did not take is made again until the day is over.
class DishNotice : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // As for the leave-now reminders: the timer does not count a machine's sleep.
    static constexpr int CheckIntervalMs = 60 * 1000;
    // As for the leave-now reminders: the wait after the service failed to take the notice.
    static constexpr int RetryIntervalMs = 30 * 1000;

    DishNotice(DishSource* dishes, DesktopNotifications* notifications, ReminderLog* log, QObject* parent);

    void setSettings(bool on, const QTime& at);
    void setClock(Clock clock);
    void setRetryInterval(int ms);

    // The key of its notification: each day's replaces the day before's.
    static QString notificationKey();
    // The restaurant of the last notice shown, or -1.
    int restaurant() const;

    // Whether the notice of `now`'s day is due: from `at` to the end of that day.
    static bool isDue(const QTime& at, const QDateTime& now);
    // When the next day's notice is due, after `now`.
    static QDateTime nextMoment(const QTime& at, const QDateTime& now);
    // The log's key of the notice of a day.
    static QString dayKey(const QDate& day);

public slots:
    void replan();

private:
    void onFound(int restaurant, const QString& name, const QStringList& dishes);
    void onShown(const QString& notification);
    void onFailed(const QString& notification);
    void onServiceAppeared();

    DishSource* dishes;
    DesktopNotifications* notifications;
    ReminderLog* log;
    Clock clock;
    bool on = false;
    QTime at;
    QTimer timer;
    // Runs while the service rests after a failure.
    QTimer retryTimer;
    // The day whose search is under way, and the day whose notice waits for the service's answer.
    QDate searching;
    QDate sending;
    int sendingRestaurant = -1;
    int shownRestaurant = -1;
};
