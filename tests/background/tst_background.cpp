/*
 * Tests how the program lives on without its window: closing to the background, reminders and
 * pressed notifications, the tray icon, the autostart entry, and one running instance per set of
 * settings and data. Some tests build a Window in the test process and read what arrives at the
 * test's NotificationServer. Others start the real binary through Program, seeded by files in a
 * temporary folder, and follow it by its output, its exit and the session bus. Where the end of
 * the main loop or a real tray is what matters, the test binary starts itself again and ChildMode
 * tells the child which part to play. NameHolder and TrayHost stand in for other processes of a
 * session, so settings, folders and names have to be ready before the program that meets them
 * starts.
 */
#include "notificationserver.h"
#include "testsupport.h"

#include "campussim.h"

#include "app/homewidget.h"
#include "app/identity.h"
#include "app/process.h"
#include "app/reminderservice.h"
#include "app/window.h"
#include "platform/autostart.h"
#include "platform/desktopnotifications.h"
#include "platform/singleinstance.h"
#include "platform/wholefile.h"
#include "reminders/reminderlog.h"
#include "reminders/remindersdialog.h"
#include "reminders/remindersettings.h"
#include "restaurants/restaurants.h"
#include "restaurants/restowidget.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeEdit>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets a data table hold the settings in a column, since addColumn and QFETCH go through Qt's
// meta-type system.
Q_DECLARE_METATYPE(ReminderSettings)

namespace {

using TestSupport::makeEvent;

// Environment variable set for a child run of this same binary. Its value names the part to play:
// "close-1", "close-0" or "tray". While it is set, the campus simulator is neither started nor
// written to the settings.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";

// A course that is due for its reminder now by the wall clock: from the campus station, where
// a fresh program's metro card starts, it comes ten minutes before the start.
Event courseSoon()
{
    // Five minutes ahead is already inside the ten minutes of notice. With a clock at 10:00 the
    // start is 10:05 and the reminder was due at 9:55, so it comes at once and no test has to wait
    // for it.
    const QDateTime start = QDateTime::currentDateTime().addSecs(5 * 60);
    return makeEvent(QStringLiteral("Analyse II"), start, start.addSecs(7200), Event::Course, {QStringLiteral("CO 1")});
}

// Follows the title and room that courseSoon() sets, so the two change together. Seconds are
// dropped: a start at 10:05:30 gives "Analyse II at 10:05 in CO 1".
QString summaryOf(const Event& event)
{
    return QStringLiteral("Analyse II at %1 in CO 1").arg(event.start.time().toString(QStringLiteral("hh:mm")));
}

// Counts views that are direct children of the window, hidden ones included. A count of 0
// therefore means that they are gone, not merely closed.
int viewWindows(Window* window)
{
    return window->findChildren<QMainWindow*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// The script that runs a program on an X server of its own, with Qt's X11 platform.
QString withXvfb()
{
    return QStringLiteral(TEST_DATA_DIR "/../with-xvfb");
}

// Runs `program` in a process group of its own, so that whatever it starts ends with it.
void startAsGroup(QProcess* process, const QString& program, const QStringList& arguments)
{
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed. The
    // child becomes the leader of a group whose id is its own pid, which is what lets endGroup()
    // signal the group by the negated pid.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
    process->start(program, arguments);
}

// Ends a group started by startAsGroup() as a user's logout would, with SIGTERM: the X server of
// with-xvfb goes too. The test's loop runs meanwhile, for the test's services that the program
// may call as it ends.
void endGroup(QProcess* process)
{
    // A process that is not running has the id 0, and kill() with 0 would signal the test's own
    // group. This also makes a second call for the same process do nothing.
    if (process->state() == QProcess::NotRunning)
        return;
    // The spy is set up before the signal goes out, so the end cannot be missed.
    QSignalSpy finished(process, &QProcess::finished);
    ::kill(-pid_t(process->processId()), SIGTERM);
    // SIGKILL follows only when 30 seconds of SIGTERM have not been enough. It goes to the whole
    // group again, so a stuck child of the script does not survive.
    if (!finished.wait(30000)) {
        ::kill(-pid_t(process->processId()), SIGKILL);
        // Collects the killed process, so that its QProcess is not destroyed while it still counts
        // as running.
        process->waitForFinished();
    }
}

// The real program with its own settings and data, offscreen or on an X server of its own.
struct Program
{
    // Decides the way out as well as the way in: an offscreen program is one process to kill, one
    // with an X server is a group to end.
    enum Display { Offscreen, OwnXServer };

    // Starts the program and returns without waiting for it. Two Programs given the same folder
    // share settings and data and so meet as one instance; different folders give independent
    // ones. Whatever the program should find in the folder has to be seeded before this.
    Program(const QString& folder, const QStringList& arguments = {}, Display display = Offscreen)
        : display(display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMORA_DATA_DIR", folder + "/data/");
        // settingsFile() builds its path below this folder, so the two have to agree.
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The start-up's and the running instance's debug lines tell what the program did.
        env.insert("QT_LOGGING_RULES", "velmora.app.debug=true;velmora.platform.instance.debug=true");
        process.setProcessEnvironment(env);
        if (display == OwnXServer)
            startAsGroup(&process, withXvfb(), QStringList{QStringLiteral(VELMORA_BINARY)} + arguments);
        else
            process.start(QStringLiteral(VELMORA_BINARY), arguments);
    }
    // An offscreen program still running is killed outright and gets no chance to shut down, while
    // a group is asked with SIGTERM first. Either way, a check that fails early in a test leaves
    // no program behind.
    ~Program()
    {
        if (display == OwnXServer) {
            endGroup(&process);
        } else if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Everything it wrote so far on its standard output, and on its standard error (where its
    // debug lines go).
    QByteArray standardOutput()
    {
        // Reading empties the process's buffer, so what is read is added to what came before. A
        // QTRY macro that calls this again and again then searches the whole output, not just the
        // latest piece.
        out += process.readAllStandardOutput();
        return out;
    }
    QByteArray standardError()
    {
        err += process.readAllStandardError();
        return err;
    }
    // Waits for its end with the test's event loop running: the services of the test answer
    // it meanwhile.
    bool waitForEnd()
    {
        // Returns false when the program has not ended within 30 seconds. An end that was already
        // noticed emits no further signal, hence the look at the state before the wait.
        QSignalSpy finished(&process, &QProcess::finished);
        return process.state() == QProcess::NotRunning || finished.wait(30000);
    }

    QProcess process;
    Display display;
    QByteArray out;
    QByteArray err;
};

// The settings file of a program started in `folder`.
QString settingsFile(const QString& folder)
{
    // The instance's name on the bus is derived from this path too, through instanceFilesOf(), so
    // a change here also changes which name the tests look for.
    return folder + "/config/Corvalis prod/Velmora.conf";
}

// Has to run before the program starts. The given values are written after first_use, so a pair
// with that key would replace it.
void seedSettings(const QString& folder, const QList<QPair<QString, QVariant>>& values)
{
    QSettings seeded(settingsFile(folder), QSettings::IniFormat);
    seeded.setValue("first_use", "false");
    for (const auto& value : values)
        seeded.setValue(value.first, value.second);
    // Puts the file on disk now, for another process to read.
    seeded.sync();
}

// Creates the data folder itself, so a test that uses this cannot take the folder's appearance as
// the sign that the program is up. A QVERIFY that fails here leaves only this function: the
// failure is recorded, but the calling test goes on.
void seedTimetable(const QString& folder, const QVector<Event>& events)
{
    QVERIFY(QDir().mkpath(folder + "/data"));
    Schedule schedule(events, nullptr);
    schedule.setFileName(folder + "/data/schedule.xml");
    QVERIFY(schedule.save());
}

// What a program started in `folder` works on, which names its instance on the bus.
QString instanceFilesOf(const QString& folder)
{
    // Has to match, character for character, the text from which the program makes its instance
    // name, down to the slash that VELMORA_DATA_DIR also ends with. For the folder /tmp/a it is
    // "/tmp/a/config/Corvalis prod/Velmora.conf", a line break and "/tmp/a/data/".
    return settingsFile(folder) + "\n" + folder + "/data/";
}

// The temporary instance serves only to work out the name; claim() is not called on it.
QString instanceNameOf(const QString& folder)
{
    return SingleInstance(instanceFilesOf(folder)).serviceName();
}

// The ways a process that is no Velmora answers the calls of a Velmora instance.
enum class Answer { NoObject, AnError, NoAnswer, NoValue, ANumber, AnotherText, TheFilesAndMore };

// A process that is no Velmora and holds an instance's name: it answers the instance's calls
// from a connection and a thread of its own, so that it answers (or does not) while the test
// waits in a blocking call.
class NameHolder
{
public:
    // Takes the name at once, and holds() tells whether that worked. The numbered connection name
    // matters: connectToBus() hands back the existing connection when a name is used twice.
    NameHolder(const QString& service, Answer answer, const QString& files)
        : impostor(answer, files)
        , connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                   QStringLiteral("name-holder-%1").arg(++connections)))
        , service(service)
    {
        thread.start();
        // Moved before it is registered, so that even the first call finds it on the other thread.
        impostor.moveToThread(&thread);
        // Without an object at the path QtDBus itself answers the caller with an error, which is
        // the case this value stands for.
        if (answer != Answer::NoObject)
            connection.registerVirtualObject(QStringLiteral("/prod/corvalis/Velmora"), &impostor);
        // False when someone else already holds the name; the tests check this first, as their
        // result would mean nothing otherwise.
        held = connection.registerService(service);
    }
    // The connection goes before the thread stops, and the thread has stopped before the members
    // are destroyed: a QThread destroyed while running would abort the test.
    ~NameHolder()
    {
        release();
        QDBusConnection::disconnectFromBus(connection.name());
        thread.quit();
        thread.wait();
    }
    bool holds() const
    {
        return held;
    }
    // Gives up the name alone. The connection and the object stay until the destructor, where a
    // second release finds nothing left to give up.
    void release()
    {
        connection.unregisterService(service);
    }

private:
    // Takes each call that reaches the path, whatever its interface or method, and answers as the
    // chosen value says.
    class Impostor : public QDBusVirtualObject
    {
    public:
        Impostor(Answer answer, const QString& files)
            : answer(answer)
            , files(files)
        {
        }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
        {
            switch (answer) {
            case Answer::NoObject:
            // Nothing is sent here, so the caller waits until its own time limit. NoObject does
            // not get this far, as the object is not registered for it.
            case Answer::NoAnswer:
                break;
            case Answer::AnError:
                connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not here")));
                break;
            case Answer::NoValue:
                // A proper reply with an empty argument list, so a caller that reads the first
                // argument without counting finds nothing.
                connection.send(message.createReply());
                break;
            case Answer::ANumber:
                connection.send(message.createReply(QVariant(42)));
                break;
            case Answer::AnotherText:
                connection.send(message.createReply(QStringLiteral("Velmora")));
                break;
            case Answer::TheFilesAndMore:
                // The first value is the right one and only the extra one gives the impostor away:
                // a caller that compared just the first argument would take it for Velmora.
                connection.send(message.createReply(QVariantList{files, files}));
                break;
            }
            // Tells QtDBus that the call is dealt with, also when no reply was sent. With false
            // the library would send an error itself and NoAnswer would turn into an answer.
            return true;
        }
        QString introspect(const QString&) const override
        {
            return QString();
        }

    private:
        Answer answer;
        QString files;
    };

    QThread thread;
    Impostor impostor;
    QDBusConnection connection;
    QString service;
    bool held = false;
    // Shared by the holders of the whole run, so the connections are called name-holder-1,
    // name-holder-2 and so on, without a repeat.
    static inline int connections = 0;
};

// The system tray of a desktop as its programs see it: the StatusNotifierWatcher of the session
// bus, with a host registered, on a connection of its own. Like a desktop's, it forgets an icon
// whose connection leaves the bus.
class TrayHost : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    // The watcher starts with no service to watch; RegisterStatusNotifierItem() adds one for each
    // icon.
    TrayHost()
        : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host")))
        , watcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration)
    {
        // The watch ends with the service, so old names do not pile up. The signal goes out only
        // if the name really was in the list, since a service can leave before it was accepted as
        // an icon.
        connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            watcher.removeWatchedService(service);
            if (items.removeAll(service) > 0)
                emit StatusNotifierItemUnregistered(service);
        });
        // The object is registered before the name is taken, so a program that sees the name
        // appear already finds the object behind it. The result is false when either step fails,
        // for instance because a desktop's own tray holds the name on this bus.
        registered = connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                               QDBusConnection::ExportAllContents)
            && connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    // Takes down the name before the object, the reverse of the constructor, so that nobody finds
    // the name with nothing behind it.
    ~TrayHost() override
    {
        connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(connection.name());
    }
    bool isRegistered() const
    {
        return registered;
    }
    // The bus names of the icons in the tray.
    QStringList RegisteredStatusNotifierItems() const
    {
        return items;
    }
    // Tells programs that something is there to draw their icons; those that follow the protocol
    // ask this before they use the tray.
    bool IsStatusNotifierHostRegistered() const
    {
        return true;
    }
    int ProtocolVersion() const
    {
        return 0;
    }

public slots:
    // Qt names an icon by the bus name of the connection that serves it.
    void RegisterStatusNotifierItem(const QString& service)
    {
        // The watch has to begin before the check that follows. In the other order, a service that
        // left between the two would stay in the list for good. A name already listed is not added
        // twice and sends no second signal.
        watcher.addWatchedService(service);
        // Gone before the watch began: no icon.
        if (!connection.interface()->isServiceRegistered(service) || items.contains(service))
            return;
        items.append(service);
        emit StatusNotifierItemRegistered(service);
    }
    // Accepts the call and ignores it, as a host counts as registered from the start.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    // Declared before the watcher, which is constructed from it.
    QDBusConnection connection;
    QDBusServiceWatcher watcher;
    QStringList items;
    bool registered = false;
};

// The icons in the tray, asked over the bus as another process of the session would.
QStringList trayIcons()
{
    // The call blocks, so the tray has to live in another process: a TrayHost on the calling
    // thread could not answer while that thread waits.
    QDBusMessage get = QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get);
    // Get returns its value wrapped in a variant, which is opened here. An error reply has no such
    // variant and gives an empty list, so an empty result can also mean a failed call.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
}

// The mode bits of a file or folder, links not followed.
int modeOf(const QString& path)
{
    struct stat info;
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type:
    // a regular file's 0100600 becomes 0600. A failed lstat gives -1, which equals no mode.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Compared with the whole standard output of a second start, so one extra word there fails the
// tests.
const QByteArray BroughtUp = "Velmora is already running: its window was brought up.\n";

} // namespace

// Stands after the unnamed namespace because the macro specialises a Qt template, which cannot be
// done from inside another namespace.
Q_DECLARE_METATYPE(Answer)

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
    void autostartEntryMode_data();
    void autostartEntryMode();
    void autostartEntryReplacesALink_data();
    void autostartEntryReplacesALink();

    void secondStartBringsUpTheFirst();
    void holderThatIsNoVelmora_data();
    void holderThatIsNoVelmora();
    void startBesideAHolderThatIsNoVelmora_data();
    void startBesideAHolderThatIsNoVelmora();
    void copyTakesTheNameWhenLetGo();
    void trayWhileTheProgramRuns_data();
    void trayWhileTheProgramRuns();
    void trayFollowsTheReminders();
    void backgroundStartReminds();
    void backgroundStartWithNothingOn();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
    // Held by pointer so that a test can drop it early: a child run registers a server of its own
    // in init() and needs the parent to have let go first.
    std::unique_ptr<NotificationServer> server;
};

void TestBackground::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The notifications go to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    Startup::setDesktopIdentity();
    // A failure here makes Qt Test skip the test functions, which would otherwise fail one by one
    // for want of a bus.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    if (qEnvironmentVariableIsEmpty(ChildMode))
        QVERIFY(sim.start());
}

// Runs before each row of a data-driven test as well, so rows share no settings. The simulator's
// values come after the clear, which would wipe them.
void TestBackground::init()
{
    QSettings().clear();
    QSettings().setValue("first_use", "false");
    if (qEnvironmentVariableIsEmpty(ChildMode))
        sim.applyToSettings();
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
}

// The reminder log and the autostart entry are files of their own, which the clearing of the
// settings in init() does not reach.
void TestBackground::cleanup()
{
    server.reset();
    QFile::remove(ReminderLog::defaultPath());
    QFile::remove(Autostart::entryPath());
    // The flag belongs to the whole process, so it goes back to Qt's default whatever the test
    // left it at.
    QApplication::setQuitOnLastWindowClosed(true);
}

void TestBackground::keepsRunningWhenClosed_data()
{
    QTest::addColumn<ReminderSettings>("settings");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("keeps");

    // A default ReminderSettings has the leave-now reminder on. The rows below rest on that, and
    // the cases without it switch it off by hand.
    ReminderSettings leaveNow;
    ReminderSettings dishOnly;
    dishOnly.leaveNow = false;
    dishOnly.dishNotice = true;
    ReminderSettings none;
    none.leaveNow = false;
    ReminderSettings atLogin = none;
    atLogin.startAtLogin = true;
    // The rows spell out the rule: a reminder of either kind keeps the program only when there is
    // a tray, while start at login keeps it even with no reminder and no tray.
    QTest::newRow("a reminder, a tray") << leaveNow << true << true;
    QTest::newRow("a reminder, no tray") << leaveNow << false << false;
    QTest::newRow("the dish notice, a tray") << dishOnly << true << true;
    QTest::newRow("no reminder, a tray") << none << true << false;
    QTest::newRow("start at login, no tray") << atLogin << false << true;
}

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

// Runs in two processes. The parent starts this binary again for the same row and judges its exit
// and output; the child takes the first branch, closes a real window and sees how its main loop
// ends.
void TestBackground::closingTheWindow()
{
    QFETCH(bool, startAtLogin);
    QFETCH(bool, keeps);

    // The flag is formatted as a number, so the rows give "close-1" and "close-0". The child takes
    // the branch only when the mode fits its own row.
    const QString mode = QStringLiteral("close-%1").arg(startAtLogin);
    if (qEnvironmentVariable(ChildMode) == mode) {
        // Written before the window is built, so that the window starts out with it.
        QSettings().setValue("reminders/start_at_login", startAtLogin);
        // Declared outside the block, so it can be checked once the window is destroyed. The -1
        // fits neither row in case the loop never sets it.
        int code = -1;
        {
            Window window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const Event soon = courseSoon();
            // Closes the window only when the loop is running: a quit asked for before exec()
            // would have no loop to end.
            QTimer::singleShot(0, &window, [&window, soon] {
                window.close();
                // The reminder of a course added after the window closed.
                window.timetable()->append(Schedule({soon}, nullptr));
            });
            connect(server.get(), &NotificationServer::notified, [&] {
                QCOMPARE(server->calls().last().summary, summaryOf(soon));
                QCoreApplication::exit(2);
            });
            // Ends a run in which neither the quit nor the reminder comes. The code 1 fits neither
            // row, so it shows as a failure rather than a hang.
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
    // Lets go of the notification service, as the child has to register its own before it can test
    // anything.
    server.reset();
    // Qt Test takes "function:row" as an argument, so the child runs this one row only.
    child.start(QCoreApplication::applicationFilePath(), {"closingTheWindow:" + QString(QTest::currentDataTag())});
    // Blocks without running the parent's loop, which is fine because the child has its own
    // notification service. The limit lies well above the child's own 30 seconds.
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // An exit code of 0 does not prove that the row ran, as a skipped one gives 0 too; the PASS
    // line does.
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
    QCOMPARE(server->calls().first().body, QStringLiteral("Starts in 5 min."));

    // In the background, with a view that was open when the window closed and one opened since.
    emit window.dashboard()->weekViewRequested();
    window.runInBackground();
    emit window.dashboard()->restoViewRequested();
    QTRY_COMPARE(viewWindows(&window), 1);
    QVERIFY(!window.isVisible());

    // Acts as a press on the notification, which is named by the id the server gave it.
    server->invoke(server->calls().first().id);
    QTRY_VERIFY(window.isVisible());
    // The view opened in the background goes too, so that home comes up alone.
    QTRY_COMPARE(viewWindows(&window), 0);
}

void TestBackground::pressedDishNoticeOpensItsMenus()
{
    const auto [dish, winner] = TestSupport::simulatorFavourite(QDate::currentDate());
    // A negative index means that no restaurant wins today; without this check it would be used as
    // an index into RESTO_NAMES below.
    QVERIFY(winner >= 0);
    QSettings().setValue("fav_dishes", QStringList{dish});
    // With the leave-now reminder off, the one notification expected can only be the dish notice.
    QSettings().setValue("reminders/leave_now", false);
    QSettings().setValue("reminders/dish_notice", true);
    // Midnight has passed at whatever hour the test runs, so the notice is due at once. The
    // settings have to be there before the window is built.
    QSettings().setValue("reminders/dish_time", "00:00");

    Window window;
    QTRY_COMPARE_WITH_TIMEOUT(server->calls().size(), 1, 30000);
    QCOMPARE(server->calls().first().summary,
             QString::fromUtf8(RESTO_NAMES[winner]) + QStringLiteral(" serves your favourite dishes today"));
    window.runInBackground();

    server->invoke(server->calls().first().id);
    QTRY_VERIFY(window.isVisible());
    QTRY_COMPARE(viewWindows(&window), 1);
    auto* menus = window.findChild<RestoWidget*>();
    QVERIFY(menus);
    // The open view has to show the restaurant named in the notification, by the same index that
    // picked the name above.
    QCOMPARE(menus->currentResto(), winner);
}

void TestBackground::dialogStoresTheSettings()
{
    Window window;
    // Set up before the action is triggered: the stored values are read right after trigger()
    // returns, so the dialog has to be answered by then.
    TestSupport::DialogAnswerer dialogs;
    dialogs.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        // It opens on the defaults.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Reminders"));
        QVERIFY(dialog->findChild<QCheckBox*>("leaveNow")->isChecked());
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesBefore")->value(), 10);
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesPerStop")->value(), 2);
        QCOMPARE(dialog->findChild<QSpinBox*>("walkMinutes")->value(), 5);
        QVERIFY(!dialog->findChild<QCheckBox*>("dishNotice")->isChecked());
        // The time can be edited only while the dish notice is on, which it is not by default.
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
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    // Also used for the checks after the later dialogs: QSettings objects on the same file in one
    // process see each other's changes at once.
    QSettings settings;
    QCOMPARE(settings.value("reminders/leave_now").toBool(), true);
    QCOMPARE(settings.value("reminders/minutes_before").toInt(), 15);
    QCOMPARE(settings.value("reminders/minutes_per_stop").toInt(), 3);
    QCOMPARE(settings.value("reminders/walk_minutes").toInt(), 8);
    QCOMPARE(settings.value("reminders/dish_notice").toBool(), true);
    QCOMPARE(settings.value("reminders/dish_time").toString(), QStringLiteral("12:15"));
    QCOMPARE(settings.value("reminders/start_at_login").toBool(), true);
    // The line breaks on both sides make this a match of the whole Exec line. The path is compared
    // unquoted, so it holds only while the test binary's path has no character that needs quoting.
    const QByteArray entry = TestSupport::readAll(Autostart::entryPath());
    QVERIFY2(entry.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " --background\n"),
             entry.constData());

    // Off again: the entry goes.
    TestSupport::DialogAnswerer again;
    // The dialog now opens on what the first one stored, not on the defaults.
    again.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        QVERIFY(dialog->findChild<QCheckBox*>("startAtLogin")->isChecked());
        QCOMPARE(dialog->findChild<QSpinBox*>("minutesBefore")->value(), 15);
        dialog->findChild<QCheckBox*>("startAtLogin")->setChecked(false);
        dialog->findChild<QCheckBox*>("leaveNow")->setChecked(false);
        // Switching off the leave-now reminder disables its details at once, before the dialog is
        // accepted.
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
    cancelled.dialog<RemindersDialog>([](RemindersDialog* dialog) {
        // The stored value is false since the dialog before, so a true found afterwards could only
        // come from the rejected one.
        dialog->findChild<QCheckBox*>("leaveNow")->setChecked(true);
        dialog->reject();
    });
    TestSupport::menuAction(&window, "Reminders")->trigger();
    QVERIFY2(cancelled.problems().isEmpty(), qPrintable(cancelled.problems()));
    QCOMPARE(settings.value("reminders/leave_now").toBool(), false);
}

void TestBackground::dialogInFrench()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    // Installed before the window and the dialog are built, as that is when their texts are looked
    // up.
    QCoreApplication::installTranslator(&french);
    {
        // The inner block destroys the window and the dialog before the translator is removed, so
        // neither has to deal with that change of language.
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
        // Compares the complete list in the order of the dialog's children, so a label added or
        // moved there has to be entered here too.
        QCOMPARE(labels, QStringList({"Me le rappeler avant de partir", "Trajet en métro, par arrêt",
                                      "Marche de ZIDE à la salle", "Consulter les menus à"}));
    }
    QCoreApplication::removeTranslator(&french);
}

void TestBackground::autostartEntryValidates_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");

    QTest::newRow("plain") << "/usr/bin/velmora" << "/usr/bin/velmora --background";
    // The space is what forces the quotes. They enclose the path alone; the argument stays
    // outside.
    QTest::newRow("a space") << "/home/ann/My Apps/velmora" << "\"/home/ann/My Apps/velmora\" --background";
    // A single percent sign starts a field code in an Exec line, so a literal one is written
    // twice. It needs no quotes.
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
    // In the row with quotes, one backslash of the path stands as four in the file: quoting makes
    // it two and the value's escaping doubles those. A dollar sign gets two backslashes in front.
    QVERIFY2(entry.contains("\nExec=" + exec.toUtf8() + "\n"), entry.constData());
    QTemporaryDir folder;
    // The ending matters, as desktop-file-validate rejects a file without .desktop.
    const QString file = folder.filePath("prod.corvalis.Velmora.desktop");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(entry);
    // Flushes the entry to disk before the validator opens it.
    out.close();
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start("desktop-file-validate", {file});
    // A program that cannot be started fails here just like one that does not end in time.
    QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate is missing (scripts/install-deps installs it)");
    const QByteArray said = validate.readAll();
    // Requires silence as well as success, because the tool can print warnings and still exit with
    // 0.
    QVERIFY2(validate.exitCode() == 0 && said.isEmpty(), said.constData());

    // A path no entry can hold gives no entry.
    QVERIFY(Autostart::entry("/opt/new\nline/velmora").isEmpty());
}

void TestBackground::autostartEntryMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("earlierMode");  // of an entry there before; 0: no entry, no folder

    QTest::newRow("umask 022, no folder yet") << 022 << 0;
    QTest::newRow("umask 000, no folder yet") << 0 << 0;
    QTest::newRow("umask 077, no folder yet") << 077 << 0;
    QTest::newRow("umask 000, an earlier entry anyone may write") << 0 << 0666;
}

void TestBackground::autostartEntryMode()
{
    QFETCH(int, umask);
    QFETCH(int, earlierMode);

    const QString path = Autostart::entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    // The test's own home, never the user's.
    QVERIFY2(folder.startsWith(QDir::homePath() + "/.qttest/"), qPrintable(folder));
    // Deletes a whole folder, so the check that it lies in the test's own home has to come first.
    // Without the folder, enable() has to create it.
    QVERIFY(QDir(folder).removeRecursively());
    if (earlierMode != 0) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WholeFile::write(path, "[Desktop Entry]\n"));
        // chmod is not subject to the umask, so the earlier entry gets exactly this mode.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(earlierMode)) == 0);
    }
    // The umask belongs to the whole process. It is put back right after enable() and before the
    // result is checked, since a failing QVERIFY returns and would leave it changed for the tests
    // that follow.
    const mode_t before = ::umask(mode_t(umask));
    const bool enabled = Autostart::enable();
    ::umask(before);
    QVERIFY(enabled);

    QCOMPARE(TestSupport::readAll(path), Autostart::entry(QCoreApplication::applicationFilePath()));
    // The same mode is expected for each row. A plain 0666 would pass under umask 077, which
    // leaves 0600, but stay 0666 under 000; the earlier entry's 0666 must not carry over either.
    QCOMPARE(modeOf(path), 0600);
    // Looked at only where enable() made the folder; in the other row the test made it itself.
    if (earlierMode == 0)
        QCOMPARE(modeOf(folder), 0700);
}

void TestBackground::autostartEntryReplacesALink_data()
{
    QTest::addColumn<QString>("target");  // what the link points to: "file", "folder" or "nothing"

    QTest::newRow("a link to a file") << "file";
    QTest::newRow("a link to a folder") << "folder";
    QTest::newRow("a link to nothing") << "nothing";
}

void TestBackground::autostartEntryReplacesALink()
{
    QFETCH(QString, target);

    QTemporaryDir elsewhere;
    const QString targetPath = elsewhere.filePath("target");
    const QByteArray own = "the user's own file\n";
    if (target == "file")
        QVERIFY(WholeFile::write(targetPath, own));
    else if (target == "folder")
        QVERIFY(QDir().mkdir(targetPath));
    const QString path = Autostart::entryPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // QFile::link() does not replace an existing file, so the place has to be free.
    QFile::remove(path);
    QVERIFY(QFile::link(targetPath, path));

    QVERIFY(Autostart::enable());
    const QFileInfo entry(path);
    QVERIFY(!entry.isSymLink());
    QVERIFY(entry.isFile());
    QCOMPARE(TestSupport::readAll(path), Autostart::entry(QCoreApplication::applicationFilePath()));
    QCOMPARE(modeOf(path), 0600);
    // Shows that nothing was written through the link: the file keeps its text, the folder stays
    // empty, and the missing target is not created, as opening the dangling link for writing would
    // do.
    if (target == "file")
        QCOMPARE(TestSupport::readAll(targetPath), own);
    else if (target == "folder")
        QVERIFY(QDir(targetPath).isEmpty());
    else
        QVERIFY(!QFileInfo::exists(targetPath));
}

void TestBackground::secondStartBringsUpTheFirst()
{
    // Declared before the programs, so it is removed only after they have ended.
    QTemporaryDir folder;
    seedSettings(folder.path(), {});
    Program first(folder.path());
    QVERIFY(first.process.waitForStarted());
    // The data folder is made once the name is held and the window built.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.path() + "/data").isDir(), 20000);

    Program second(folder.path());
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(second.standardOutput(), BroughtUp);
    QTRY_VERIFY_WITH_TIMEOUT(first.standardError().contains("brought up by another start"), 10000);
    QCOMPARE(first.process.state(), QProcess::Running);

    // A start at login finds it running: it ends without bringing anything up, and says nothing.
    Program atLogin(folder.path(), {"--background"});
    QVERIFY(atLogin.waitForEnd());
    QCOMPARE(atLogin.process.exitCode(), 0);
    QCOMPARE(atLogin.standardOutput(), QByteArray());
    // Still the one line caused by the second start, so the start at login has not brought up the
    // window.
    QCOMPARE(first.standardError().count("brought up by another start"), 1);

    // A program with settings and data of its own runs beside it.
    QTemporaryDir other;
    // Another folder means another settings path and data folder, and so another name on the bus.
    seedSettings(other.path(), {});
    Program beside(other.path());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(other.path() + "/data").isDir(), 20000);
    QCOMPARE(beside.process.state(), QProcess::Running);
    QCOMPARE(first.process.state(), QProcess::Running);
}

void TestBackground::holderThatIsNoVelmora_data()
{
    QTest::addColumn<Answer>("answer");

    QTest::newRow("nothing at the instance's path") << Answer::NoObject;
    QTest::newRow("an error") << Answer::AnError;
    QTest::newRow("no answer within the wait") << Answer::NoAnswer;
    QTest::newRow("an answer without a value") << Answer::NoValue;
    QTest::newRow("a number") << Answer::ANumber;
    QTest::newRow("another text") << Answer::AnotherText;
    QTest::newRow("the files and another value") << Answer::TheFilesAndMore;
}

void TestBackground::holderThatIsNoVelmora()
{
    QFETCH(Answer, answer);

    // The row's name is part of the text, so each row works with a bus name of its own.
    const QString files = QStringLiteral("settings.conf\n%1/").arg(QTest::currentDataTag());
    SingleInstance instance(files, 300);
    // Takes the name before the instance claims it; until claim() is called the instance has only
    // worked it out.
    NameHolder holder(instance.serviceName(), answer, files);
    QVERIFY(holder.holds());
    QCOMPARE(instance.claim(), SingleInstance::HeldByAnother);
    // Both ways of asking the holder have to fail for each kind of answer, including the one that
    // starts with the right text.
    QVERIFY(!instance.activateRunning());
    QVERIFY(!instance.identifyRunning());

    // The holder lets the name go: the instance that waited for it holds it.
    holder.release();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The bus reports an owner by its unique name, so this compares with the test's own
    // connection: the earlier claim is fulfilled without a second call to claim().
    QTRY_COMPARE(bus.interface()->serviceOwner(instance.serviceName()).value(), bus.baseService());
}

void TestBackground::startBesideAHolderThatIsNoVelmora_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");

    const QString english = "velmora: another process holds the instance's name on the session bus and does not "
                            "answer as Velmora; running on its own";
    QTest::newRow("a start with nothing at the instance's path") << Answer::NoObject << QStringList() << "en" << english;
    QTest::newRow("a start answered without a value, in French")
        << Answer::NoValue << QStringList() << "fr"
        << "velmora: un autre processus détient le nom de l'instance sur le bus de session et ne répond pas comme "
           "Velmora ; ce démarrage fonctionne seul";
    QTest::newRow("a start at login answered with an error")
        << Answer::AnError << QStringList{"--background"} << "en" << english;
    QTest::newRow("a start at login answered with another text, in German")
        << Answer::AnotherText << QStringList{"--background"} << "de"
        << "velmora: ein anderer Prozess hält den Namen der Instanz auf dem Sitzungsbus und antwortet nicht wie "
           "Velmora; dieser Start läuft für sich allein";
}

void TestBackground::startBesideAHolderThatIsNoVelmora()
{
    QFETCH(Answer, answer);
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, line);

    QTemporaryDir folder;
    seedSettings(folder.path(), {{"ui/language", language}});
    // Holds the name before the program starts, under the same text from which the program derives
    // it.
    NameHolder holder(instanceNameOf(folder.path()), answer, instanceFilesOf(folder.path()));
    QVERIFY(holder.holds());
    Program program(folder.path(), arguments);
    // One line among the debug lines.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(program.standardError()).split('\n').contains(line), 20000);
    // The folder shows that the start went through in spite of the holder, and did not stop at the
    // message.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.path() + "/data").isDir(), 20000);
    QCOMPARE(program.process.state(), QProcess::Running);
    // The message belongs on standard error alone.
    QCOMPARE(program.standardOutput(), QByteArray());
}

void TestBackground::copyTakesTheNameWhenLetGo()
{
    QTemporaryDir folder;
    seedSettings(folder.path(), {{"ui/language", "de"}});
    const QString name = instanceNameOf(folder.path());
    // Held by pointer so that the test can end the holder while the copy runs.
    auto holder = std::make_unique<NameHolder>(name, Answer::AnError, instanceFilesOf(folder.path()));
    Program copy(folder.path());
    // Waits until the copy has found the name taken. Letting go any earlier could let it claim the
    // name as an ordinary first start.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(copy.standardError()).contains("dieser Start läuft für sich allein"),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder.path() + "/data").isDir(), 20000);

    holder.reset();
    // The holder is gone, so the name can only be registered again because the copy has taken it.
    // Only then does a later start have something to find.
    QTRY_VERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(name));
    Program later(folder.path());
    QVERIFY(later.waitForEnd());
    QCOMPARE(later.process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(later.standardOutput()),
             QStringLiteral("Velmora läuft bereits: sein Fenster wurde nach vorn geholt.\n"));
    QTRY_VERIFY_WITH_TIMEOUT(copy.standardError().contains("brought up by another start"), 10000);
    QCOMPARE(copy.process.state(), QProcess::Running);
}

void TestBackground::trayWhileTheProgramRuns_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("a start with its window") << QStringList();
    QTest::newRow("a start at login") << QStringList{"--background"};
}

void TestBackground::trayWhileTheProgramRuns()
{
    QFETCH(QStringList, arguments);

    // Stands before the program starts, so that the tray is there when the program looks for it.
    TrayHost tray;
    QVERIFY(tray.isRegistered());
    QTemporaryDir folder;
    seedSettings(folder.path(), {});
    Program program(folder.path(), arguments, Program::OwnXServer);
    QTRY_COMPARE_WITH_TIMEOUT(tray.RegisteredStatusNotifierItems().size(), 1, 30000);
    const QString icon = tray.RegisteredStatusNotifierItems().constFirst();

    // Brought up by another start, the window comes with the icon still in the tray.
    Program second(folder.path());
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.standardOutput(), BroughtUp);
    QTRY_VERIFY_WITH_TIMEOUT(program.standardError().contains("brought up by another start"), 10000);
    // The icon's name is that of the connection serving it, so this shows that the connection is
    // still there. The comparison after it shows that no second icon came and the first was not
    // replaced.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(icon));
    QCOMPARE(tray.RegisteredStatusNotifierItems(), QStringList{icon});

    // Ended as at logout, the program takes its icon along.
    endGroup(&program.process);
    QTRY_COMPARE(tray.RegisteredStatusNotifierItems(), QStringList());
}

void TestBackground::trayFollowsTheReminders()
{
    if (qEnvironmentVariable(ChildMode) == "tray") {
        // On an X server of its own, with the parent's tray.
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        Window window;
        auto* icon = window.findChild<QSystemTrayIcon*>();
        QVERIFY(icon);
        // Visible without any setting written, as the leave-now reminder is on by default.
        QVERIFY(icon->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(trayIcons().size(), 1, 10000);
        window.show();
        window.runInBackground();
        window.goHome();
        QVERIFY(window.isVisible());
        QVERIFY(icon->isVisible());
        QCOMPARE(trayIcons().size(), 1);

        ReminderSettings off;
        off.leaveNow = false;
        off.write();
        // Makes the window act on the settings just written.
        window.updateTray();
        QVERIFY(!icon->isVisible());
        // TrayHost drops an icon only when its connection leaves the bus, so hiding has to end
        // that connection. This travels over the bus and needs a wait, unlike the check of the
        // object itself.
        QTRY_COMPARE_WITH_TIMEOUT(trayIcons(), QStringList(), 10000);
        // Closed without a reminder, the window ends the program instead of hiding in the tray.
        QVERIFY(!window.keepsRunningWhenClosed());

        ReminderSettings dishOnly = off;
        dishOnly.dishNotice = true;
        dishOnly.write();
        window.updateTray();
        QVERIFY(icon->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(trayIcons().size(), 1, 10000);
        return;
    }
    TrayHost tray;
    QVERIFY(tray.isRegistered());
    // Frees the notification service for the child, whose init() has to register one.
    server.reset();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), "tray");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Declared after the child, so it runs before the QProcess is destroyed. It ends the X server
    // too when one of the checks below returns early.
    const auto end = qScopeGuard([&child] { endGroup(&child); });
    startAsGroup(&child, withXvfb(), {QCoreApplication::applicationFilePath(), "trayFollowsTheReminders"});
    // The parent's loop runs meanwhile: its tray answers the child.
    QSignalSpy finished(&child, &QProcess::finished);
    QVERIFY(finished.wait(120000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(output.contains("PASS   : TestBackground::trayFollowsTheReminders()"));
}

void TestBackground::backgroundStartReminds()
{
    QTemporaryDir folder;
    seedSettings(folder.path(), {});
    const Event soon = courseSoon();
    // Written before the start: in the background nobody adds a course, so the program has to find
    // it in its file.
    seedTimetable(folder.path(), {soon});
    Program program(folder.path(), {"--background"});
    // The program is another process, but it shares the session bus, so its reminder arrives at
    // the server of this test.
    QTRY_VERIFY_WITH_TIMEOUT(!server->calls().isEmpty(), 30000);
    QCOMPARE(server->calls().first().summary, summaryOf(soon));
    QCOMPARE(server->calls().first().appName, QStringLiteral("Velmora"));
    // Giving the reminder does not end a background start.
    QCOMPARE(program.process.state(), QProcess::Running);
}

void TestBackground::backgroundStartWithNothingOn()
{
    QTemporaryDir folder;
    // The dish notice is off by default, so switching off the leave-now reminder leaves nothing to
    // wait for, and the program has to end by itself with 0.
    seedSettings(folder.path(), {{"reminders/leave_now", false}});
    Program program(folder.path(), {"--background"});
    QVERIFY(program.waitForEnd());
    QCOMPARE(program.process.exitCode(), 0);
    // A debug line, seen here only because Program switches on that logging category.
    QVERIFY2(program.standardError().contains("nothing to do in the background"), program.standardError().constData());
}

VELMORA_TEST_MAIN(TestBackground)

#include "tst_background.moc"
