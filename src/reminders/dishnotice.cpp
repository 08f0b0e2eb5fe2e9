/*
 * Runs a cycle that sets itself again: the timer, a change of settings and the end of a search all
 * lead to replan(), which searches if the day's notice is due and not logged. The answer comes
 * back through onFound(), which logs the day even when no dish was found, so an empty answer also
 * settles it. `searching` holds the day from request to answer and keeps a second search from
 * starting meanwhile.
 */
#include "reminders/dishnotice.h"

#include "platform/desktopnotifications.h"
#include "reminders/dishsource.h"
#include "reminders/reminderlog.h"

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
    connect(dishes, &DishSource::found, this, &DishNotice::onFound);
}

void DishNotice::setSettings(bool isOn, const QTime& time)
{
    on = isOn;
    at = time;
    replan();
}

void DishNotice::setClock(Clock newClock)
{
    clock = std::move(newClock);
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

QDateTime DishNotice::nextMoment(const QTime& at, const QDateTime& now)
{
    const QDateTime today(now.date(), at);
    // The comparison is strict because isDue() already holds at the moment itself: with `at`
    // 11:00, a `now` of 11:00 gives tomorrow's 11:00.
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
    if (searching.isNull() && isDue(at, now) && !log->contains(dayKey(now.date()))) {
        // Set before find(), so that an answer given within that call finds its day; set after it,
        // the day would stay and block later searches.
        searching = now.date();
        dishes->find();
    }
    timer.start(int(std::clamp<qint64>(now.msecsTo(nextMoment(at, now)), 0, CheckIntervalMs)));
}

void DishNotice::onFound(int found, const QString& name, const QStringList& dishesFound)
{
    const QDate day = searching;
    searching = QDate();
    // An answer that comes while the notice is off is dropped unlogged, so switching it on again
    // that day can search anew.
    if (!on || day.isNull())
        return;
    const QDateTime now = clock();
    log->add(dayKey(day), QDateTime(day.addDays(1), QTime(0, 0)), now);
    if (found >= 0) {
        shownRestaurant = found;
        notifications->notify(notificationKey(), tr("%1 serves your favourite dishes today").arg(name),
                              dishesFound.join(QStringLiteral(", ")));
    }
    replan();
}
