#pragma once

#include "reminders/reminderlog.h"

#include <QDate>
#include <QObject>

class DesktopNotifications;
class DishNotice;
class LeaveNowReminders;
class MetroDepartures;
class RestaurantDishes;
class RestoDownloader;
class Schedule;
class TimetableNotice;

// The reminders of the running program, put together: the leave-now reminders over the
// timetable and the metro, the favourite-dish notice over the restaurants' menus, both through
// the desktop's notifications, under the settings of the reminders dialog, and the notices of
// what an import changed in the timetable. A press on a notification asks for the card or the
// week it is about.
class ReminderService : public QObject
{
    Q_OBJECT

public:
    ReminderService(const Schedule* schedule, RestoDownloader* restaurants, QObject* parent);
    ~ReminderService() override;

    // Takes the settings as they are stored (at start, and after the dialog).
    void applySettings();

    // The door to the desktop's notifications, for the program's other notices.
    DesktopNotifications* notifications() const;

signals:
    // A leave-now reminder was pressed: the home screen, with the next course and the metro.
    void homeRequested();
    // The favourite-dish notice was pressed: the menus, on that restaurant.
    void menusRequested(int restaurant);
    // A notice of the timetable's changes was pressed: the week view, on the week of `day`.
    void weekRequested(const QDate& day);

private:
    void onActivated(const QString& key);

    ReminderLog log;
    DesktopNotifications* desktop;
    MetroDepartures* departures;
    RestaurantDishes* dishes;
    LeaveNowReminders* leaveNow;
    DishNotice* dish;
    TimetableNotice* timetableChanges;
};
