#pragma once

#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"

#include <QMainWindow>
#include <QPointer>

class HomeWidget;
class QAction;
class ScheduleWidget;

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

private slots:
    void goWeekView();
    void goMapView(QString room);
    void goEventView(const Event* event);
    void goRestoView();
    void goEventRemoveView();
    void goAboutView();
    // Stores the language of the next start (setting "ui/language").
    void chooseLanguage();
    void autoUpdateModeChange(bool autoUpOn);
    void exportSchedule();
    void onDamagedFileKept(const QString& copy);

private:
    HomeWidget* home;
    Schedule schedule;
    RestoDownloader restoDownloader;
    QPointer<ScheduleWidget> weekView;
    QAction* autoUpdateAction;
};
