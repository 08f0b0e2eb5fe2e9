#pragma once

#include "schedule/schedule.h"

#include <QMainWindow>

class HomeWidget;
class QAction;

// The program's top-level window: owns the timetable, shows the home screen and the
// application menu, and opens every other view as a window stacked over it.
class Window : public QMainWindow
{
    Q_OBJECT

public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    Schedule* timetable();
    HomeWidget* dashboard() const;

private slots:
    void goAboutView();
    void autoUpdateModeChange(bool autoUpOn);

private:
    // A new view window over `opener` holding `view`; the caller adds its menu entries.
    QMainWindow* openViewWindow(QWidget* opener);

    HomeWidget* home;
    Schedule schedule;
    QAction* autoUpdateAction;
};
