/*
 * Turns a daily menu search into at most one logged notice, in steps that wait for signals. When
 * the day's notice is due, replan() starts a search, onFound() hands a hit to the notification
 * service, and onShown() enters the day in the log, which keeps later passes from searching again.
 * `searching`, `sending` and the running retry timer mark a step still open and hold back a second
 * search meanwhile. A failure leaves the day unlogged, so the retry begins again with a search.
 */
#include "reminders/dishnotice.h"

#include "platform/desktopnotifications.h"
#include "reminders/dishsource.h"
#include "reminders/reminderlog.h"
#include "reminders/remindersettings.h"

#include <algorithm>

DishNotice::DishNotice(DishSource* dishes, DesktopNotifications* notifications, ReminderLog* log, QObject* parent)
    : QObject(parent)
    , dishes(dishes)
    , notifications(notifications)
    , log(log)
    , clock(&QDateTime::currentDateTime)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &DishNotice::replan);
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(RetryIntervalMs);
    connect(&retryTimer, &QTimer::timeout, this, &DishNotice::replan);
    connect(dishes, &DishSource::found, this, &DishNotice::onFound);
    connect(notifications, &DesktopNotifications::shown, this, &DishNotice::onShown);
    connect(notifications, &DesktopNotifications::failed, this, &DishNotice::onFailed);
    connect(notifications, &DesktopNotifications::serviceAppeared, this, &DishNotice::onServiceAppeared);
}

void DishNotice::setSettings(bool isOn, const QTime& time)
{
    on = isOn;
    at = time;
    // `sending` is left alone: a notice already handed over is still logged when the service
    // reports it shown.
    if (!on) {
        // A search under way ends unheard.
        searching = QDate();
        retryTimer.stop();
    }
    replan();
}

void DishNotice::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

void DishNotice::setRetryInterval(int ms)
{
    retryTimer.setInterval(ms);
}

QString DishNotice::notificationKey()
{
    return QStringLiteral("dish");
}

int DishNotice::restaurant() const
{
    return shownRestaurant;
}

bool DishNotice::isDue(const QTime& at, const QDateTime& now)
{
    return now.time() >= at;
}

// Strictly after `now`: with `at` 11:00, 10:59 gives today at 11:00, while 11:00 sharp, when
// isDue() already holds, gives tomorrow.
QDateTime DishNotice::nextMoment(const QTime& at, const QDateTime& now)
{
    const QDateTime today(now.date(), at);
    return today > now ? today : today.addDays(1);
}

QString DishNotice::dayKey(const QDate& day)
{
    return QStringLiteral("dish|") + day.toString(Qt::ISODate);
}

void DishNotice::replan()
{
    timer.stop();
    if (!on)
        return;
    const QDateTime now = clock();
    log->retrySave(now);
    // A notice of yesterday still unanswered does not hold up today's search, because `sending` is
    // compared with today's date.
    if (searching.isNull() && sending != now.date() && !retryTimer.isActive() && isDue(at, now)
        && !log->contains(dayKey(now.date()))) {
        // Set before find(), since onFound() drops an answer that arrives while this is null.
        searching = now.date();
        dishes->find();
    }
    // Sleeps at most a minute at a time: three hours ahead gives 60000 ms, 20 seconds ahead gives
    // 20000.
    timer.start(int(std::clamp<qint64>(now.msecsTo(nextMoment(at, now)), 0, CheckIntervalMs)));
}

void DishNotice::onFound(int found, const QString& name, const QStringList& dishesFound)
{
    const QDate day = searching;
    searching = QDate();
    if (!on || day.isNull())
        return;
    const QDateTime now = clock();
    // A day that comes to an end while its menus are searched has no notice left to make.
    if (day != now.date()) {
        replan();
        return;
    }
    if (found < 0) {
        // A day without a favourite dish is logged too, or the replan() below would search it
        // again at once.
        log->add(dayKey(day), QDateTime(day.addDays(1), QTime(0, 0)), now);
    } else if (ReminderSettings::read().dishNotice) {
        // What is stored holds, as for the leave-now reminders.
        sending = day;
        sendingRestaurant = found;
        notifications->notify(notificationKey(), tr("%1 serves your favourite dishes today").arg(name),
                              dishesFound.join(QStringLiteral(", ")));
    }
    replan();
}

void DishNotice::onShown(const QString& notification)
{
    if (notification != notificationKey() || sending.isNull())
        return;
    // Logs the day the notice was made for, even when the answer comes after midnight.
    log->add(dayKey(sending), QDateTime(sending.addDays(1), QTime(0, 0)), clock());
    shownRestaurant = sendingRestaurant;
    sending = QDate();
}

void DishNotice::onFailed(const QString& notification)
{
    if (notification != notificationKey() || sending.isNull())
        return;
    sending = QDate();
    if (on && !retryTimer.isActive())
        retryTimer.start();
}

void DishNotice::onServiceAppeared()
{
    if (!retryTimer.isActive())
        return;
    // Stopped first, because replan() starts no search while this timer runs.
    retryTimer.stop();
    replan();
}
