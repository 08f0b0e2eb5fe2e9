/*
 * Checks what the program does while its window is closed or when it starts with --background:
 * whether it keeps running, which reminders it sends, and what pressing one brings up. A
 * notification server on the test's session bus records the calls, and the tests compare them or
 * press one by its id. Some tests build a Window in this process, while others start the real
 * binary with its own settings and data folders, and the closing test runs this test binary again
 * as a child. Settings are cleared and the server is made anew before each test row, so seeding
 * has to come before the Window or Program that is to use it.
 */
#include "notificationserver.h"
#include "testsupport.h"

#include "campussim.h"

#include "app/homewidget.h"
#include "app/reminderservice.h"
#include "app/startup.h"
#include "app/window.h"
#include "platform/autostart.h"
#include "platform/desktopnotifications.h"
#include "reminders/reminderlog.h"
#include "reminders/remindersdialog.h"
#include "reminders/remindersettings.h"
#include "restaurants/restaurants.h"
#include "restaurants/restowidget.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Lets the settings travel through a QtTest data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(ReminderSettings)

namespace {

using TestSupport::makeEvent;

// Set in the environment of a child run only. Its value names the row being run, such as
// "close-1", and its mere presence keeps the simulator from being started a second time.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";

// A course that is due for its reminder now by the wall clock: from the campus station, where
// a fresh program's metro card starts, it comes ten minutes before the start.
Event courseSoon()
{
    // With a start five minutes off and a lead of ten, the reminder is already due: at 10:00 the
    // course starts at 10:05 and its reminder time was 9:55. Tests therefore need not wait for the
    // clock.
    const QDateTime start = QDateTime::currentDateTime().addSecs(5 * 60);
    return makeEvent(QStringLiteral("Analyse II"), start, start.addSecs(7200), Event::Course, {QStringLiteral("CO 1")});
}

// The title expected for courseSoon(). The time is taken from the event itself, since the start
// differs from run to run.
QString summaryOf(const Event& event)
{
    return QStringLiteral("Analyse II at %1 in CO 1").arg(event.start.time().toString(QStringLiteral("hh:mm")));
}

// Counts the view windows parented directly to the main window. Hidden ones count too, so a result
// of 0 means that they are gone, not merely out of sight.
int viewWindows(Window* window)
{
    return window->findChildren<QMainWindow*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// The real program with its own settings and data, offscreen.
struct Program
{
    // Starts the program without waiting for it, so whatever it should find in the folder must be
    // written before construction. The environment is a copy of this process's own, which is how
    // the program reaches the same session bus and its notifications arrive at the test's server.
    Program(const QString& folder, const QStringList& arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMORA_DATA_DIR", folder + "/data/");
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        // Messages written to stderr land in output() as well.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VELMORA_BINARY), arguments);
    }
    // Ends a program that is still running and waits for it. Declare the temporary folder before
    // the Program, so that the process is gone when the folder is removed.
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Everything it wrote so far.
    QByteArray output()
    {
        // readAll() hands out only what is new, so the pieces are joined. That lets a test count
        // how often a message has appeared since the start.
        text += process.readAll();
        return text;
    }

    QProcess process;
    QByteArray text;
};

// The settings file of a program started in `folder`.
QString settingsFile(const QString& folder)
{
    // Follows from XDG_CONFIG_HOME as Program sets it, plus the organisation and application names
    // in QSettings' native layout. If one of these changes without the other, the program reads an
    // empty configuration instead of the seeded one.
    return folder + "/config/Corvalis prod/Velmora.conf";
}

// Call it before the Program is made. Values from the caller are written last and so win over the
// first_use entry set here.
void seedSettings(const QString& folder, const QList<QPair<QString, QVariant>>& values)
{
    QSettings seeded(settingsFile(folder), QSettings::IniFormat);
    seeded.setValue("first_use", "false");
    for (const auto& value : values)
        seeded.setValue(value.first, value.second);
    seeded.sync();
}

// Writes the timetable through Schedule's own save(), so the file has the format the program
// loads. It also creates the data folder, so a test that takes the appearance of that folder as
// the sign of a finished start cannot use it.
void seedTimetable(const QString& folder, const QVector<Event>& events)
{
    QVERIFY(QDir().mkpath(folder + "/data"));
    Schedule schedule(events, nullptr);
    schedule.setFileName(folder + "/data/schedule.xml");
    QVERIFY(schedule.save());
}

} // namespace

class TestBackground : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsRunningWhenClosed_data();
    void keepsRunningWhenClosed();
    void closingTheWindow_data();
    void closingTheWindow();
    void pressedReminderBringsUpHome();
    void pressedDishNoticeOpensItsMenus();
    void dialogStoresTheSettings();
    void dialogInFrench();
    void autostartEntryValidates_data();
    void autostartEntryValidates();

    void secondStartBringsUpTheFirst();
    void backgroundStartReminds();
    void backgroundStartWithNothingOn();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
    std::unique_ptr<NotificationServer> server;
};

void TestBackground::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The notifications go to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    Startup::setDesktopIdentity();
    // Without a session bus no notification could reach the server, and the tests would run into
    // their time limits one by one. This stops the run at once with a clear cause.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    // A child run only closes a window and waits for a course reminder, so it does without the
    // menus of the simulator.
    if (qEnvironmentVariableIsEmpty(ChildMode))
        QVERIFY(sim.start());
}

// Runs before each data row too. The clearing has to come first, as it would wipe the two settings
// made after it.
void TestBackground::init()
{
    QSettings().clear();
    QSettings().setValue("first_use", "false");
    if (qEnvironmentVariableIsEmpty(ChildMode))
        sim.applyToSettings();
    // cleanup() has dropped the previous server by now. That matters because the new object is
    // built before the assignment would release an old one, and both would want the same place on
    // the bus.
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
}

// Runs after a failed test as well. The two files and the quit flag outlive the objects of a test,
// so they are put back here; true is Qt's default for the flag, which applies to the whole
// application.
void TestBackground::cleanup()
{
    server.reset();
    QFile::remove(ReminderLog::defaultPath());
    QFile::remove(Autostart::entryPath());
    QApplication::setQuitOnLastWindowClosed(true);
}

void TestBackground::keepsRunningWhenClosed_data()
{
    QTest::addColumn<ReminderSettings>("settings");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("keeps");

    // The defaults have leaveNow on, so the other cases switch it off first. atLogin is built from
    // none, which leaves the start at login as the single reason to keep running.
    ReminderSettings leaveNow;
    ReminderSettings dishOnly;
    dishOnly.leaveNow = false;
    dishOnly.dishNotice = true;
    ReminderSettings none;
    none.leaveNow = false;
    ReminderSettings atLogin = none;
    atLogin.startAtLogin = true;
    QTest::newRow("a reminder, a tray") << leaveNow << true << true;
    QTest::newRow("a reminder, no tray") << leaveNow << false << false;
    QTest::newRow("the dish notice, a tray") << dishOnly << true << true;
    QTest::newRow("no reminder, a tray") << none << true << false;
    QTest::newRow("start at login, no tray") << atLogin << false << true;
}

// The rule takes the tray as an argument, so both answers can be checked without a window or a
// real tray.
void TestBackground::keepsRunningWhenClosed()
{
    QFETCH(ReminderSettings, settings);
    QFETCH(bool, tray);
    QFETCH(bool, keeps);
    QCOMPARE(Window::keepsRunningWhenClosed(settings, tray), keeps);
}

void TestBackground::closingTheWindow_data()
{
    QTest::addColumn<bool>("startAtLogin");
    QTest::addColumn<bool>("keeps");

    // Offscreen there is no tray: only the start at login keeps the program.
    QTest::newRow("start at login") << true << true;
    QTest::newRow("no tray") << false << false;
}

// Runs in two roles. The parent starts this same binary for the current row with ChildMode set;
// the child sees its own mode, runs the main loop and returns before the parent's half.
void TestBackground::closingTheWindow()
{
    QFETCH(bool, startAtLogin);
    QFETCH(bool, keeps);

    const QString mode = QStringLiteral("close-%1").arg(startAtLogin);
    if (qEnvironmentVariable(ChildMode) == mode) {
        // init() has cleared the settings, so this must be stored before the Window is built.
        QSettings().setValue("reminders/start_at_login", startAtLogin);
        int code = -1;
        {
            Window window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const Event soon = courseSoon();
            // The zero timer fires once exec() is running. Closing the window earlier would come
            // before there is a loop to end, and the row that expects an end would wait for the
            // time limit.
            QTimer::singleShot(0, &window, [&window, soon] {
                window.close();
                // The reminder of a course added after the window closed.
                window.timetable()->append(Schedule({soon}, nullptr));
            });
            // This is the child's own server. A wrong summary makes QCOMPARE leave the lambda
            // before exit(2), so the loop then ends through the limit below with code 1, which
            // neither row accepts.
            connect(server.get(), &NotificationServer::notified, [&] {
                QCOMPARE(server->calls().last().summary, summaryOf(soon));
                QCoreApplication::exit(2);
            });
            QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
            code = QApplication::exec();
            QVERIFY(!window.isVisible());
        }
        // 0: the program ended when its window closed; 2: the reminder came after it closed.
        QCOMPARE(code, keeps ? 2 : 0);
        return;
    }
    // The end of the main loop is what is looked at: a process of its own.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), mode);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child registers a server of its own on the same bus in init(), so this one has to give
    // up its place first.
    server.reset();
    // The function and row tag select exactly this row, for example "closingTheWindow:no tray".
    child.start(QCoreApplication::applicationFilePath(), {"closingTheWindow:" + QString(QTest::currentDataTag())});
    // Twice the child's own limit of 30 seconds, so a reminder that never comes is reported by the
    // child rather than cut off here.
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // An exit code of 0 says only that nothing failed. The PASS line proves that this row was
    // really run.
    QVERIFY(output.contains("PASS   : TestBackground::closingTheWindow(" + QByteArray(QTest::currentDataTag()) + ")"));
}

void TestBackground::pressedReminderBringsUpHome()
{
    Window window;
    window.show();
    const Event soon = courseSoon();
    window.timetable()->append(Schedule({soon}, nullptr));
    QTRY_COMPARE(server->calls().size(), 1);
    QCOMPARE(server->calls().first().summary, summaryOf(soon));
    // Slightly less than 300 seconds remain when the reminder is made, and the text must still say
    // 5 and not 4.
    QCOMPARE(server->calls().first().body, QStringLiteral("Starts in 5 min."));

    // In the background, with a view that was open when the window closed and one opened since.
    emit window.dashboard()->weekViewRequested();
    window.runInBackground();
    emit window.dashboard()->restoViewRequested();
    // Two views were asked for and one is left: the week view went with the window, and the menus
    // opened afterwards. The count is polled because windows may go with a delay.
    QTRY_COMPARE(viewWindows(&window), 1);
    QVERIFY(!window.isVisible());

    // The press travels back over the bus, so its effects are waited for. It should show the
    // window and close the view that was still open.
    server->invoke(server->calls().first().id);
    QTRY_VERIFY(window.isVisible());
    QTRY_COMPARE(viewWindows(&window), 0);
}

void TestBackground::pressedDishNoticeOpensItsMenus()
{
    // Gives a dish and the index of the restaurant expected to win with it. The index is used for
    // RESTO_NAMES below, so a negative one must stop the test here.
    const auto [dish, winner] = TestSupport::simulatorFavourite(QDate::currentDate());
    QVERIFY(winner >= 0);
    QSettings().setValue("fav_dishes", QStringList{dish});
    // With the course reminder off, the first recorded call can only be the dish notice.
    QSettings().setValue("reminders/leave_now", false);
    QSettings().setValue("reminders/dish_notice", true);
    // Midnight has passed at whatever hour the test runs, so the notice is due at once.
    QSettings().setValue("reminders/dish_time", "00:00");

    Window window;
    // The longer limit leaves time for the menus to be fetched from the simulator.
    QTRY_COMPARE_WITH_TIMEOUT(server->calls().size(), 1, 30000);
    QCOMPARE(server->calls().first().summary,
             QString::fromUtf8(RESTO_NAMES[winner]) + QStringLiteral(" serves your favourite dishes today"));
    window.runInBackground();

    server->invoke(server->calls().first().id);
    QTRY_VERIFY(window.isVisible());
    QTRY_COMPARE(viewWindows(&window), 1);
    auto* menus = window.findChild<RestoWidget*>();
    QVERIFY(menus);
    // Opening the menus is not enough: the view must stand on the restaurant named in the notice.
    QCOMPARE(menus->currentResto(), winner);
}

// Opens the dialog three times on one window, and each pass builds on what the last one stored.
// The answer is registered before the menu action is triggered, because the results are read as
// soon as trigger() returns.
void TestBackground::dialogStoresTheSettings()
{
    Window window;
    TestSupport::DialogAnswerer dialogs;
    dialogs.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        // It opens on the defaults.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Reminders"));
        QVERIFY(dialog->findChild<QCheckBox*>("leaveNow")->isChecked());
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesBefore")->value(), 10);
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesPerStop")->value(), 2);
        QCOMPARE(dialog->findChild<QSpinBox*>("walkMinutes")->value(), 5);
        QVERIFY(!dialog->findChild<QCheckBox*>("dishNotice")->isChecked());
        // The time can be edited only while the notice is on, and it is off by default.
        QVERIFY(!dialog->findChild<QTimeEdit*>("dishTime")->isEnabled());
        QCOMPARE(dialog->findChild<QTimeEdit*>("dishTime")->time(), QTime(11, 0));
        QVERIFY(!dialog->findChild<QCheckBox*>("startAtLogin")->isChecked());

        dialog->findChild<QSpinBox*>("minutesBefore")->setValue(15);
        dialog->findChild<QSpinBox*>("minutesPerStop")->setValue(3);
        dialog->findChild<QSpinBox*>("walkMinutes")->setValue(8);
        dialog->findChild<QCheckBox*>("dishNotice")->setChecked(true);
        dialog->findChild<QTimeEdit*>("dishTime")->setTime(QTime(12, 15));
        dialog->findChild<QCheckBox*>("startAtLogin")->setChecked(true);
        dialog->accept();
    });
    TestSupport::menuAction(&window, "Reminders")->trigger();
    // Checks inside the callback leave only the callback when they fail, so the collected problems
    // are looked at here as well.
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    // This one object serves all three passes: QSettings objects for the same file in one process
    // share their values, so later changes made by the dialog show up here.
    QSettings settings;
    QCOMPARE(settings.value("reminders/leave_now").toBool(), true);
    QCOMPARE(settings.value("reminders/minutes_before").toInt(), 15);
    QCOMPARE(settings.value("reminders/minutes_per_stop").toInt(), 3);
    QCOMPARE(settings.value("reminders/walk_minutes").toInt(), 8);
    QCOMPARE(settings.value("reminders/dish_notice").toBool(), true);
    QCOMPARE(settings.value("reminders/dish_time").toString(), QStringLiteral("12:15"));
    QCOMPARE(settings.value("reminders/start_at_login").toBool(), true);
    // The newlines on both sides make the match cover the whole Exec line, with no further
    // arguments.
    const QByteArray entry = TestSupport::readAll(Autostart::entryPath());
    QVERIFY2(entry.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " --background\n"),
             entry.constData());

    // Off again: the entry goes.
    TestSupport::DialogAnswerer again;
    again.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        QVERIFY(dialog->findChild<QCheckBox*>("startAtLogin")->isChecked());
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesBefore")->value(), 15);
        dialog->findChild<QCheckBox*>("startAtLogin")->setChecked(false);
        dialog->findChild<QCheckBox*>("leaveNow")->setChecked(false);
        // Switching leaveNow off must disable its details at once, before the dialog is accepted.
        QVERIFY(!dialog->findChild<QSpinBox*>("walkMinutes")->isEnabled());
        dialog->accept();
    });
    TestSupport::menuAction(&window, "Reminders")->trigger();
    QVERIFY2(again.problems().isEmpty(), qPrintable(again.problems()));
    QCOMPARE(settings.value("reminders/start_at_login").toBool(), false);
    QCOMPARE(settings.value("reminders/leave_now").toBool(), false);
    QVERIFY(!QFileInfo::exists(Autostart::entryPath()));

    // Cancel changes nothing.
    TestSupport::DialogAnswerer cancelled;
    // leaveNow is off after the second pass, so ticking it and cancelling would show up as true if
    // the dialog stored anything.
    cancelled.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        dialog->findChild<QCheckBox*>("leaveNow")->setChecked(true);
        dialog->reject();
    });
    TestSupport::menuAction(&window, "Reminders")->trigger();
    QVERIFY2(cancelled.problems().isEmpty(), qPrintable(cancelled.problems()));
    QCOMPARE(settings.value("reminders/leave_now").toBool(), false);
}

// The translator is installed before the widgets are built, since they take their texts then. The
// inner block destroys them before it is removed again.
void TestBackground::dialogInFrench()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&french);
    {
        Window window;
        QVERIFY(TestSupport::menuAction(&window, QStringLiteral("Rappels")));
        RemindersDialog dialog(&window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rappels"));
        QCOMPARE(dialog.findChild<QCheckBox*>("leaveNow")->text(), QStringLiteral("Me dire quand partir pour le prochain cours"));
        QCOMPARE(dialog.findChild<QCheckBox*>("startAtLogin")->text(),
                 QStringLiteral("Démarrer à l'ouverture de session, en arrière-plan"));
        QStringList labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        // Compares the complete list in order, so a label added, moved or left untranslated in the
        // dialog fails here.
        QCOMPARE(labels, QStringList({"Me le rappeler avant de partir", "Trajet en métro, par arrêt",
                                      "Marche de ZIDE à la salle", "Consulter les menus à"}));
    }
    QCoreApplication::removeTranslator(&french);
}

// Each row gives a program path and the Exec value expected for it. A percent sign is doubled
// because a single one starts a field code in desktop entries. In the last row a dollar sign
// becomes \$ by quoting and \\$ by the value's escaping, and a backslash ends up as four, while
// the apostrophe stays as it is.
void TestBackground::autostartEntryValidates_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/usr/bin/velmora" << "/usr/bin/velmora --background";
    QTest::newRow("a space") << "/home/ann/My Apps/velmora" << "\"/home/ann/My Apps/velmora\" --background";
    QTest::newRow("a percent sign") << "/opt/50%/velmora" << "/opt/50%%/velmora --background";
    // In quotes a ", `, $ and \ take a backslash, which the value's own escaping doubles.
    QTest::newRow("quotes, dollar, backslash")
        << "/opt/it's \"odd\"/$HOME/back\\slash/velmora"
        << "\"/opt/it's \\\\\"odd\\\\\"/\\\\$HOME/back\\\\\\\\slash/velmora\" --background";
}

void TestBackground::autostartEntryValidates()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);

    const QByteArray entry = Autostart::entry(program);
    QVERIFY2(entry.contains("\nExec=" + exec.toUtf8() + "\n"), entry.constData());
    QTemporaryDir folder;
    const QString file = folder.filePath("prod.corvalis.Velmora.desktop");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(entry);
    // Closing writes the buffered bytes out, so that the validator, another process, sees the
    // whole entry.
    out.close();
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {file});
    QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate is missing (scripts/install-deps installs it)");
    const QByteArray said = validate.readAll();
    // Warnings leave the exit code at 0, so any output at all counts as a failure.
    QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());

    // A path no entry can hold gives no entry.
    QVERIFY(Autostart::entry("/opt/new\nline/velmora").isEmpty());
}

// Covers three further starts beside a running program: a plain one, one with --background, and
// one with folders of its own. The first two must end with code 0, and only the plain one may
// bring up the first window.
void TestBackground::secondStartBringsUpTheFirst()
{
    QTemporaryDir folder;
    seedSettings(folder.path(), {});
    Program first(folder.path());
    QVERIFY(first.process.waitForStarted());
    // The data folder is made once the name is held and the window built.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.path() + "/data").isDir(), 20000);

    Program second(folder.path());
    QVERIFY(second.process.waitForFinished(30000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    // The message comes from the first program, not from the one that ended, and may arrive a
    // little later. Polling also lets this process take in the output.
    QTRY_VERIFY_WITH_TIMEOUT(first.output().contains("brought up by another start"), 10000);
    QCOMPARE(first.process.state(), QProcess::Running);

    // A start at login finds it running: it ends without bringing anything up.
    Program atLogin(folder.path(), {"--background"});
    QVERIFY(atLogin.process.waitForFinished(30000));
    QCOMPARE(atLogin.process.exitCode(), 0);
    // Still one, counted over everything the first program has written.
    QCOMPARE(first.output().count("brought up by another start"), 1);

    // A program with settings and data of its own runs beside it.
    QTemporaryDir other;
    seedSettings(other.path(), {});
    Program beside(other.path());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(other.path() + "/data").isDir(), 20000);
    QCOMPARE(beside.process.state(), QProcess::Running);
    QCOMPARE(first.process.state(), QProcess::Running);
}

// The course is on disk before the program starts, so the reminder must come from the loaded
// timetable with no window opened. The program has to stay alive after sending it.
void TestBackground::backgroundStartReminds()
{
    QTemporaryDir folder;
    seedSettings(folder.path(), {});
    const Event soon = courseSoon();
    seedTimetable(folder.path(), {soon});
    Program program(folder.path(), {"--background"});
    QTRY_VERIFY_WITH_TIMEOUT(!server->calls().isEmpty(), 30000);
    QCOMPARE(server->calls().first().summary, summaryOf(soon));
    QCOMPARE(server->calls().first().appName, QStringLiteral("Velmora"));
    QCOMPARE(program.process.state(), QProcess::Running);
}

void TestBackground::backgroundStartWithNothingOn()
{
    QTemporaryDir folder;
    // The dish notice and the start at login are off by default, so switching this one off leaves
    // no reason to stay. The program should then end by itself with code 0.
    seedSettings(folder.path(), {{"reminders/leave_now", false}});
    Program program(folder.path(), {"--background"});
    QVERIFY(program.process.waitForFinished(30000));
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(program.output().contains("nothing to do in the background"), program.output().constData());
}

// Also the entry point of the child runs: qExec() reads the function and row from the arguments
// that closingTheWindow() passes. The process is prepared before the QApplication is built.
int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestBackground test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_background.moc"
