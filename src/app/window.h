#pragma once

#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"

#include <QMainWindow>
#include <QPointer>

class HomeWidget;
class QAction;
class QSystemTrayIcon;
class ReminderService;
class ScheduleWidget;
struct ReminderSettings;

// The program's top-level window: owns the timetable, shows the home screen and the
// application menu, and opens every other view as a window stacked over it.
class Window : public QMainWindow
{
    Q_OBJECT

public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    Schedule* timetable();
    RestoDownloader* restaurants();
    HomeWidget* dashboard() const;

    // The week view of the most recently opened week window, while it is open.
    ScheduleWidget* currentWeekView() const;

    // Whether closing the window leaves the program running in the background: with a reminder
    // on and a system tray to bring the window back from, or when the user has it start at
    // login (another start brings the window back).
    static bool keepsRunningWhenClosed(const ReminderSettings& settings, bool trayAvailable);
    bool keepsRunningWhenClosed() const;

    // Hides the window (and the views over it) and goes on with the reminders, with an icon in
    // the system tray when there is one.
    void runInBackground();

public slots:
    // Shows the tray icon while a reminder is on and there is a system tray, and takes it away
    // otherwise, the window shown or not; to be called once the reminders' settings change.
    void updateTray();
    // Brings up the window on the home screen, in front, the views stacked over it closed
    // (unless a dialog is open over them).
    void goHome();
    // Ends the program, whatever closing the window would do.
    void quitProgram();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void goWeekView();
    // The window brought up, with the week view over it on the week of `day`.
    void goWeekOf(const QDate& day);
    void goMapView(QString room);
    void goEventView(const Event* event);
    void goRestoView();
    void goMenusOf(int resto);
    void goEventRemoveView();
    void goRemindersView();
    void goAboutView();
    // Stores the language of the next start (setting "ui/language").
    void chooseLanguage();
    void autoUpdateModeChange(bool autoUpOn);
    void exportSchedule();
    // Takes the timetable out of the desktop's calendar, and the exported calendar off the imports.
    void removeFromDesktopCalendar();
    void onDamagedFileKept(const QString& copy);

private:
    // Closes the view windows stacked over this one, unless a dialog is open.
    void closeViews();

    HomeWidget* home;
    Schedule schedule;
    RestoDownloader restoDownloader;
    QPointer<ScheduleWidget> weekView;
    QAction* autoUpdateAction;
    ReminderService* reminders;
    QSystemTrayIcon* tray = nullptr;
    bool quitting = false;
};
