/*
 * Builds the main window around the dashboard and opens the other views as stacked windows over
 * it. The views, the dashboard and the reminders work on the one timetable and the one restaurant
 * downloader held here by value, which decides the order of destruction. Closing takes one of two
 * ways: closeEvent() hides the window and lets the reminders run on, or lets the program end;
 * goHome() leads back from the hidden state. The way taken depends on the reminder settings, the
 * system tray and the quitting flag. The weekView pointer follows the week view opened last and
 * becomes null when that is destroyed, so users of it test it first or have just set it.
 */
#include "app/window.h"

#include "app/homewidget.h"
#include "app/language.h"
#include "app/logging.h"
#include "app/metrodepartures.h"
#include "app/reminderservice.h"
#include "app/timetableupdater.h"
#include "export/calendarexporter.h"
#include "export/calendarfollower.h"
#include "map/mapwidget.h"
#include "platform/settings.h"
#include "reminders/remindersdialog.h"
#include "reminders/remindersettings.h"
#include "restaurants/restowidget.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"
#include "widgets/screenfit.h"
#include "widgets/stackedwindow.h"
#include "widgets/style.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

Window::Window(QWidget* parent)
    : QMainWindow(parent)
    , home(nullptr)
    , autoUpdateAction(nullptr)
    , reminders(nullptr)
{
    // Loaded before the dashboard and the reminders are built, so that they start from the stored
    // events.
    schedule.load();
    // Queued: the save that makes the copy runs in the middle of a removal or an import, which
    // finishes before the user is told.
    connect(&schedule, &Schedule::damagedFileKept, this, &Window::onDamagedFileKept, Qt::QueuedConnection);
    new CalendarFollower(&schedule, this);

    // The shared style sheet goes on before the dashboard is built inside the window: each
    // card's own style sheet then takes effect once, where applying the shared one afterwards
    // makes Qt work out the style of every card again.
    const QString commons = Style::read(QStringLiteral(":/style/commons.css"));
    if (!commons.isEmpty())
        setStyleSheet(commons);
    home = new HomeWidget(&schedule, &restoDownloader, this);
    setCentralWidget(home);
    connect(home, &HomeWidget::weekViewRequested, this, &Window::goWeekView);
    connect(home, &HomeWidget::mapViewRequested, this, &Window::goMapView);
    connect(home, &HomeWidget::restoViewRequested, this, &Window::goRestoView);
    setWindowTitle(home->windowTitle());

    autoUpdateAction = menuBar()->addAction(tr("Auto update"));
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(Settings::value(Settings::AutoUpdate));
    // Bound to triggered, which setChecked() does not emit: the slot can set the check mark itself
    // without being called again.
    connect(autoUpdateAction, &QAction::triggered, this, &Window::autoUpdateModeChange);

    connect(menuBar()->addAction(tr("Schedule settings")), &QAction::triggered, home, &HomeWidget::setCourse);
    connect(menuBar()->addAction(tr("Camipro settings")), &QAction::triggered, home, &HomeWidget::setCamipro);
    connect(menuBar()->addAction(tr("Reload TSOL")), &QAction::triggered, home, &HomeWidget::reloadTSOL);
    connect(menuBar()->addAction(tr("Reminders")), &QAction::triggered, this, &Window::goRemindersView);
    connect(menuBar()->addAction(tr("About")), &QAction::triggered, this, &Window::goAboutView);

    reminders = new ReminderService(&schedule, &restoDownloader, this);
    connect(reminders, &ReminderService::homeRequested, this, &Window::goHome);
    connect(reminders, &ReminderService::menusRequested, this, &Window::goMenusOf);
    connect(reminders, &ReminderService::weekRequested, this, &Window::goWeekOf);
    reminders->applySettings();
    updateTray();
    home->timetableUpdater()->setNotifications(reminders->notifications());
    // The notice may be pressed while the window is hidden in the background, so goHome() brings
    // it up before the dashboard is asked for the course.
    connect(home->timetableUpdater(), &TimetableUpdater::importRequested, this, [this] {
        goHome();
        home->setCourse();
    });

    if (Settings::value(Settings::FirstUse) == QLatin1String("true")) {
        // Asked once, even should the program be ended while the question is up.
        Settings::setValue(Settings::FirstUse, QStringLiteral("false"));
        QMessageBox question(QMessageBox::Question, tr("Welcome to Velmora !"),
                             tr("Do you want to enable automaticinformations update ?"),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setDefaultButton(static_cast<QPushButton*>(nullptr));
        // Said from the question's own loop, once the box is up: the start waits for the answer.
        QTimer::singleShot(0, &question, [] { qCDebug(appLog, "Waiting for the first-use answer."); });
        // Any answer but Yes turns the updates off, closing the box included. The question comes
        // last in the constructor because the answer is passed to the menu action and the
        // dashboard, which must exist by then.
        autoUpdateModeChange(question.exec() == QMessageBox::Yes);
    }
}

Window::~Window()
{
    // The reminders, the dashboard and the view windows point at the timetable and the menus:
    // they go before those do.
    delete reminders;
    delete tray;
    // Left to Qt, the child widgets would be deleted in the base class's destructor, which runs
    // after the members schedule and restoDownloader are destroyed. The direct children are
    // enough, as each takes its own children with it.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

Schedule* Window::timetable()
{
    return &schedule;
}

RestoDownloader* Window::restaurants()
{
    return &restoDownloader;
}

HomeWidget* Window::dashboard() const
{
    return home;
}

ScheduleWidget* Window::currentWeekView() const
{
    return weekView;
}

bool Window::keepsRunningWhenClosed(const ReminderSettings& settings, bool trayAvailable)
{
    // With a reminder on but no tray, and no start at login, this gives false and closing the
    // window ends the program. With the start at login set, neither the tray nor the reminders
    // matter.
    return settings.startAtLogin || (settings.anyOn() && trayAvailable);
}

bool Window::keepsRunningWhenClosed() const
{
    // Both answers are fetched at the moment of asking, so a tray that has come or gone since the
    // start counts.
    return keepsRunningWhenClosed(ReminderSettings::read(), QSystemTrayIcon::isSystemTrayAvailable());
}

void Window::runInBackground()
{
    // The window may come back from the tray or from another start; until then only quitting
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // The views are windows of their own, so they are closed along with the main window's hiding;
    // under an open dialog closeViews() leaves them.
    closeViews();
    hide();
    updateTray();
}

void Window::updateTray()
{
    if (!ReminderSettings::read().anyOn() || !QSystemTrayIcon::isSystemTrayAvailable()) {
        // The icon is hidden, not deleted: when a reminder is turned on again, the same icon, menu
        // and connections serve once more.
        if (tray)
            tray->hide();
        return;
    }
    if (!tray) {
        tray = new QSystemTrayIcon(windowIcon(), this);
        tray->setToolTip(tr("Velmora: reminders on"));
        // setContextMenu() does not take the menu over, so the window is its parent and deletes
        // it.
        auto* menu = new QMenu(this);
        connect(menu->addAction(tr("Open Velmora")), &QAction::triggered, this, &Window::goHome);
        connect(menu->addAction(tr("Quit")), &QAction::triggered, this, &Window::quitProgram);
        tray->setContextMenu(menu);
        // Other reasons are passed over, among them the click that opens the context menu:
        // choosing Quit there must not bring the window up first.
        connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                goHome();
        });
    }
    tray->show();
}

void Window::closeViews()
{
    // A dialog's loop may run inside a view's code: the view stays as long as the dialog does.
    if (QApplication::activeModalWidget())
        return;
    // The list is taken before the first close(), so a view that disappears on closing does not
    // disturb a walk over the window's live children.
    const QList<QMainWindow*> views = findChildren<QMainWindow*>(QString(), Qt::FindDirectChildrenOnly);
    for (QMainWindow* view : views)
        view->close();
}

void Window::goHome()
{
    closeViews();
    // Clears the minimized bit alone: a window that was maximized before it was minimized comes
    // back maximized. show() by itself would leave it minimized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Window::quitProgram()
{
    // Set before quit(), which may close the windows on its way: closeEvent() then takes the
    // ending branch instead of hiding the window and going on with the reminders.
    quitting = true;
    QApplication::setQuitOnLastWindowClosed(true);
    QCoreApplication::quit();
}

void Window::closeEvent(QCloseEvent* event)
{
    if (!quitting && keepsRunningWhenClosed()) {
        event->accept();
        runInBackground();
        return;
    }
    // An earlier close may have gone to the background and set this to false. If the window was
    // brought back and the reminders were then turned off, closing it now would leave the program
    // running without a window.
    QApplication::setQuitOnLastWindowClosed(true);
    QMainWindow::closeEvent(event);
}

void Window::goWeekView()
{
    QMainWindow* window = StackedWindow::create(this);
    auto* view = new ScheduleWidget(&schedule, window);
    window->setCentralWidget(view);
    // A second week window takes this pointer over while the first may still be open; event views
    // and message boxes then go with the newer one.
    weekView = view;
    connect(view, &ScheduleWidget::eventViewRequested, this, &Window::goEventView);

    QMenuBar* menu = window->menuBar();
    connect(menu->addAction(tr("Previous week")), &QAction::triggered, view, &ScheduleWidget::previous);
    connect(menu->addAction(tr("Next week")), &QAction::triggered, view, &ScheduleWidget::next);
    connect(menu->addAction(tr("Go to week")), &QAction::triggered, view, &ScheduleWidget::chooseWeek);
    connect(menu->addAction(tr("Remove events")), &QAction::triggered, this, &Window::goEventRemoveView);
    connect(menu->addAction(tr("Export schedule")), &QAction::triggered, this, &Window::exportSchedule);
    connect(menu->addAction(tr("Remove from the desktop calendar")), &QAction::triggered, this,
            &Window::removeFromDesktopCalendar);
    StackedWindow::show(window);
}

void Window::goWeekOf(const QDate& day)
{
    goHome();
    goWeekView();
    // goWeekView() has just set weekView, so it is not null here. An invalid day leaves the view
    // on the week it opens with.
    if (day.isValid())
        weekView->showWeekOf(day);
}

void Window::goMapView(QString room)
{
    QMainWindow* window = StackedWindow::create(this);
    window->setCentralWidget(new MapWidget(room, window));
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

void Window::goRestoView()
{
    QMainWindow* window = StackedWindow::create(this);
    window->setCentralWidget(new RestoWidget(&restoDownloader, window));
    StackedWindow::show(window);
}

void Window::goMenusOf(int resto)
{
    // Closes the views already open, so that repeated requests from the reminders do not pile up
    // menu windows.
    goHome();
    QMainWindow* window = StackedWindow::create(this);
    auto* menus = new RestoWidget(&restoDownloader, window);
    // Chosen before the window is shown, so it appears on the right restaurant from the start.
    menus->showResto(resto);
    window->setCentralWidget(menus);
    StackedWindow::show(window);
}

void Window::goRemindersView()
{
    RemindersDialog dialog(this, MetroDepartures::homeStations());
    // A cancelled dialog leaves the running reminders and the tray icon as they are. After an
    // accepted one the icon has to be updated by hand, as nothing here watches the settings for
    // it.
    if (dialog.exec() != QDialog::Accepted)
        return;
    reminders->applySettings();
    updateTray();
}

void Window::goEventRemoveView()
{
    QMainWindow* window = StackedWindow::create(this);
    window->setCentralWidget(new EventRemover(&schedule, window));
    StackedWindow::show(window);
}

void Window::goAboutView()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Velmora"),
                    tr("<b>Velmora</b> %1<br>Your campus companion: timetable, metro, campus card "
                       "and restaurants on one screen.<br><br>Written by the Velmora team.")
                        .arg(QStringLiteral(PROJECT_VERSION)),
                    QMessageBox::Ok, this);
    const QIcon icon = windowIcon();
    // actualSize() gives the size the icon really has within 64 x 64, which may be smaller but not
    // larger.
    box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    QPushButton* language = box.addButton(tr("Language..."), QMessageBox::ActionRole);
    box.exec();
    // Looked at after exec() has returned, so the language list opens once the About box is closed
    // and the two do not lie over each other.
    if (box.clickedButton() == language)
        chooseLanguage();
}

void Window::chooseLanguage()
{
    // The two lists run in parallel: the position of a name is the position of its code, with the
    // system's language at 0. An entry added to one needs its partner in the other.
    QStringList codes = {QString()};
    QStringList names = {tr("System language")};
    for (const Startup::Language& language : Startup::languages()) {
        codes.append(language.code);
        names.append(language.name);
    }
    // The setting may have been written by hand: " FR " is found as "fr". A code not in the list
    // gives -1, which qMax() below turns into 0, the system's language.
    const int current = codes.indexOf(Settings::value(Settings::Language).trimmed().toLower());
    bool ok = false;
    const QString chosen =
        ScreenFit::chooseItem(this, tr("Language"), tr("Velmora speaks the chosen language from its next start."),
                              names, qMax(current, 0), &ok);
    // The chooser returns the text of the entry, so its position is looked up to reach the code.
    // On cancel ok stays false and the setting keeps its value.
    const int index = names.indexOf(chosen);
    if (ok && index >= 0)
        Settings::setValue(Settings::Language, codes.at(index));
}

void Window::exportSchedule()
{
    CalendarExporter exporter(&schedule);
    const bool exported = exporter.exportNow();
    // Read after exportNow(), as the count belongs to that run. Left-out events do not make the
    // export a failure: they add a paragraph to the success message.
    const int refused = exporter.refusedEvents();
    // The box belongs to the window in front, the week view's, when there is one.
    QWidget* parent = weekView ? weekView->parentWidget() : this;
    if (exported) {
        QString text = tr("Export was successful");
        if (refused > 0)
            text += QStringLiteral("\n\n") + tr("%n event(s) left out because they end before they start.", nullptr, refused);
        if (exporter.onDesktopCalendar())
            text += QStringLiteral("\n\n")
                + tr("The timetable also shows in the desktop's calendar, as %1.").arg(QLatin1String(CALENDAR_NAME));
        QMessageBox box(QMessageBox::Information, tr("information"), text, QMessageBox::Ok, parent);
        QPushButton* open = box.addButton(tr("Open in calendar"), QMessageBox::ActionRole);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        // With two buttons and none of them a Cancel, Qt finds no escape button by itself, and the
        // Escape key would not close the box.
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        // The calendar is opened only if that button was pressed, since && stops at a false left
        // side. The debug line is thus written just for an attempt that found no application.
        if (box.clickedButton() == open && !QDesktopServices::openUrl(QUrl::fromLocalFile(exporter.calendarFile())))
            qCDebug(appLog, "exportSchedule() : no application opened the calendar");
    } else {
        QMessageBox::warning(parent, tr("Warning"), tr("The export to the calendar failed."));
    }
}

void Window::removeFromDesktopCalendar()
{
    // setCentralWidget() made the week window the parent of the view, so the box lies over that
    // window and not behind it.
    QWidget* parent = weekView ? weekView->parentWidget() : this;
    if (CalendarExporter::removeFromDesktopCalendar())
        QMessageBox::information(parent, tr("information"),
                                 tr("The timetable no longer shows in the desktop's calendar, and imports no longer "
                                    "write the exported calendar again: \"%1\" brings both back.")
                                     .arg(tr("Export schedule")));
    else
        QMessageBox::warning(parent, tr("Warning"), tr("The timetable could not be removed from the desktop's calendar."));
}

void Window::onDamagedFileKept(const QString& copy)
{
    // Null when no window of the program is active, as in the background; the main window is then
    // the parent. Otherwise the box goes over the window in front, which may be a dialog.
    QWidget* front = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, tr("Warning"),
                    tr("The timetable file was damaged: only the events before the damage could be read. "
                       "The damaged file has been kept as %1.")
                        .arg(QDir::toNativeSeparators(copy)),
                    QMessageBox::Ok, front ? front : this);
    // A folder name is no markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Window::autoUpdateModeChange(bool autoUpOn)
{
    Settings::setValue(Settings::AutoUpdate, autoUpOn);
    // A menu click has already changed the mark; the answer to the first-use question has not, and
    // needs this line.
    autoUpdateAction->setChecked(autoUpOn);
    home->setAutoUpdate(autoUpOn);
}
