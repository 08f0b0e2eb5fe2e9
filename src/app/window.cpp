#include "app/window.h"

#include "app/homewidget.h"
#include "export/calendarexporter.h"
#include "platform/stackedwindow.h"
#include "platform/style.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"

#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>

Window::Window(QWidget* parent)
    : QMainWindow(parent)
    , home(nullptr)
    , autoUpdateAction(nullptr)
{
    schedule.load();

    home = new HomeWidget(&schedule, nullptr);
    setCentralWidget(home);
    connect(home, &HomeWidget::weekViewRequested, this, &Window::goWeekView);
    setWindowTitle(home->windowTitle());

    const QString commons = Style::read(QStringLiteral(":/style/commons.css"));
    if (!commons.isEmpty())
        setStyleSheet(commons);

    QSettings settings;
    autoUpdateAction = menuBar()->addAction(tr("Auto update"));
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(settings.value(QStringLiteral("auto_update"), false).toBool());
    connect(autoUpdateAction, &QAction::triggered, this, &Window::autoUpdateModeChange);

    connect(menuBar()->addAction(tr("Schedule settings")), &QAction::triggered, home, &HomeWidget::setCourse);
    connect(menuBar()->addAction(tr("Camipro settings")), &QAction::triggered, home, &HomeWidget::setCamipro);
    connect(menuBar()->addAction(tr("About")), &QAction::triggered, this, &Window::goAboutView);

    if (settings.value(QStringLiteral("first_use"), QStringLiteral("true")).toString() == QLatin1String("true")) {
        settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
        settings.sync();
        const auto answer = QMessageBox::question(
            this, tr("Welcome to Velmora !"), tr("Do you want to enable automaticinformations update ?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        autoUpdateModeChange(answer == QMessageBox::Yes);
    }
}

Window::~Window()
{
    // The dashboard and the view windows point at the timetable: they go before it does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

Schedule* Window::timetable()
{
    return &schedule;
}

HomeWidget* Window::dashboard() const
{
    return home;
}

ScheduleWidget* Window::currentWeekView() const
{
    return weekView;
}

void Window::goWeekView()
{
    QMainWindow* window = StackedWindow::create(this);
    auto* view = new ScheduleWidget(&schedule, window);
    window->setCentralWidget(view);
    weekView = view;
    connect(view, &ScheduleWidget::eventViewRequested, this, &Window::goEventView);

    QMenuBar* menu = window->menuBar();
    connect(menu->addAction(tr("Previous week")), &QAction::triggered, view, &ScheduleWidget::previous);
    connect(menu->addAction(tr("Next week")), &QAction::triggered, view, &ScheduleWidget::next);
    connect(menu->addAction(tr("Go to week")), &QAction::triggered, view, &ScheduleWidget::chooseWeek);
    connect(menu->addAction(tr("Remove events")), &QAction::triggered, this, &Window::goEventRemoveView);
    connect(menu->addAction(tr("Export schedule")), &QAction::triggered, this, &Window::exportSchedule);
    StackedWindow::show(window);
}

void Window::goEventView(const Event* event)
{
    // The event view stacks on the week view it was asked from.
    QWidget* opener = weekView ? static_cast<QWidget*>(weekView) : this;
    QMainWindow* window = StackedWindow::create(opener);
    auto* view = new ScheduleEventWidget(event, &schedule, window);
    window->setCentralWidget(view);
    connect(window->menuBar()->addAction(tr("Remove event")), &QAction::triggered, view,
            &ScheduleEventWidget::removeEvent);
    StackedWindow::show(window);
}

void Window::goEventRemoveView()
{
    QMainWindow* window = StackedWindow::create(this);
    window->setCentralWidget(new EventRemover(&schedule, window));
    StackedWindow::show(window);
}

void Window::goAboutView()
{
    QMessageBox::about(this, tr("About Velmora"),
                       tr("<b>Velmora</b> %1<br>Your campus companion: timetable, metro, campus card "
                          "and restaurants on one screen.<br><br>Written by the Velmora team.")
                           .arg(QStringLiteral(PROJECT_VERSION)));
}

void Window::exportSchedule()
{
    bool exported = false;
    {
        CalendarExporter exporter(&schedule);
        exported = exporter.exportNow();
    }
    // The box belongs to the window in front, the week view's, when there is one.
    QWidget* parent = weekView ? weekView->parentWidget() : this;
    if (exported) {
        QMessageBox box(QMessageBox::Information, tr("information"), tr("Export was successful"),
                        QMessageBox::Ok, parent);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        box.exec();
    } else {
        QMessageBox::warning(parent, tr("Warning"), tr("The export to the calendar failed."));
    }
}

void Window::autoUpdateModeChange(bool autoUpOn)
{
    QSettings().setValue(QStringLiteral("auto_update"), autoUpOn);
    autoUpdateAction->setChecked(autoUpOn);
}
