/*
 * Builds the reminders on their shared sources, hands them the stored settings and turns a pressed
 * notification into a signal for the window. The notification's key alone decides which signal
 * goes out.
 */
#include "app/reminderservice.h"

#include "app/metrodepartures.h"
#include "app/restaurantdishes.h"
#include "platform/desktopnotifications.h"
#include "reminders/dishnotice.h"
#include "reminders/leavenowreminders.h"
#include "reminders/remindersettings.h"
#include "reminders/timetablenotice.h"

// Members are initialised in the order the class declares them, so the sources and the desktop
// must stay declared before the reminders that receive them.
ReminderService::ReminderService(const Schedule* schedule, RestoDownloader* restaurants, QObject* parent)
    : QObject(parent)
    , desktop(new DesktopNotifications(this))
    , departures(new MetroDepartures(this))
    , dishes(new RestaurantDishes(restaurants, this))
    , leaveNow(new LeaveNowReminders(schedule, departures, desktop, &log, this))
    , dish(new DishNotice(dishes, desktop, &log, this))
    , timetableChanges(new TimetableNotice(schedule, desktop, this))
{
    connect(desktop, &DesktopNotifications::activated, this, &ReminderService::onActivated);
}

ReminderService::~ReminderService()
{
    // The reminders go before what they use: the log, and the sources whose last signals would
    // otherwise reach them.
    delete dish;
    // Left to QObject, the children would go only after the member log, to which these two hold a
    // pointer.
    delete leaveNow;
}

void ReminderService::applySettings()
{
    const ReminderSettings settings = ReminderSettings::read();
    leaveNow->setSettings(settings.leaveNow, settings.leaveNowSettings());
    dish->setSettings(settings.dishNotice, settings.dishTime);
}

DesktopNotifications* ReminderService::notifications() const
{
    return desktop;
}

// A dish notice pressed while restaurant() is negative does not ask for the menus.
void ReminderService::onActivated(const QString& key)
{
    if (LeaveNowReminders::isNotificationKey(key))
        emit homeRequested();
    else if (key == DishNotice::notificationKey() && dish->restaurant() >= 0)
        emit menusRequested(dish->restaurant());
    else if (TimetableNotice::isNotificationKey(key))
        emit weekRequested(timetableChanges->firstDay(key));
}
