#include "app/window.h"

#include "app/homewidget.h"
#include "app/style.h"
#include "platform/stackedwindow.h"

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
    setWindowTitle(home->windowTitle());

    const QString commons = Style::read(QStringLiteral(":/style/commons.css"));
    if (!commons.isEmpty())
        setStyleSheet(commons);

    QSettings settings;
    autoUpdateAction = menuBar()->addAction(tr("Auto update"));
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(settings.value(QStringLiteral("auto_update"), false).toBool());
    connect(autoUpdateAction, &QAction::triggered, this, &Window::autoUpdateModeChange);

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

QMainWindow* Window::openViewWindow(QWidget* opener)
{
    return StackedWindow::create(opener);
}

void Window::goAboutView()
{
    QMessageBox::about(this, tr("About Velmora"),
                       tr("<b>Velmora</b> %1<br>Your campus companion: timetable, metro, campus card "
                          "and restaurants on one screen.<br><br>Written by the Velmora team.")
                           .arg(QStringLiteral(PROJECT_VERSION)));
}

void Window::autoUpdateModeChange(bool autoUpOn)
{
    QSettings().setValue(QStringLiteral("auto_update"), autoUpOn);
    autoUpdateAction->setChecked(autoUpOn);
}
