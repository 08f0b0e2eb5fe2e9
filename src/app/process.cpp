#include "app/process.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// Qt Gui's own, which Qt WebEngine declares the same way: no public header has it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace Startup {

namespace {
int signalSockets[2] = {-1, -1};
bool terminating = false;

void onTerminationSignal(int)
{
    // Writing a byte is all a signal handler may safely do; the event loop reads it and quits.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

void endProgram()
{
    terminating = true;
    // Every open dialog is cancelled, as if its user had closed it, and every event loop ends.
    // quit() would first ask each window to close, which a message box with no button to cancel
    // refuses. Before the main loop runs (the first-use question is asked while the main window
    // is built), exit() has no loop to end: cancelling the question ends the loop it runs, and
    // main sees terminationRequested() before it starts the main loop.
    QList<QPointer<QDialog>> dialogs;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialogs.append(dialog);
    }
    for (const QPointer<QDialog>& dialog : qAsConst(dialogs)) {
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    QCoreApplication::exit(0);
}

} // namespace

void keepMemoryPrivate()
{
    if (qEnvironmentVariable("VELMORA_ALLOW_CORE_DUMPS") == QLatin1String("1"))
        return;
    // The limit passes on to the web engine's helper processes, which hold the login page the
    // password is typed into; the flag does not outlive their start.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void prepareProcess()
{
    // Chromium's sandbox refuses to run as root; only then, and only if the user has not
    // decided otherwise, is it turned off.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine shows its pages through an OpenGL context that it shares with the windows.
    // Loaded once the application object exists, as the web module is, it warns unless
    // Qt::AA_ShareOpenGLContexts was set before then (set later, Qt warns instead), and with that
    // attribute Qt creates the shared context as the application starts: every start would load
    // the GL driver, for an engine that most starts never create. An empty context put in its
    // place first keeps Qt from creating one; the web module makes the real one when the first
    // page needs the engine.
    qt_gl_set_global_share_context(new QOpenGLContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A file-size limit (ulimit -f) would kill the program in the middle of a save; ignored, the
    // write fails instead, and the save reports it as it does a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
}

void quietEngineOutput()
{
    // What Qt WebEngine writes at the engine's start: its report of how it started, and its note
    // that the sandbox is off (as it is for root). QT_LOGGING_RULES takes precedence over these
    // rules and brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "default.info=false"));
    // Chromium writes its own lines straight to standard error, among them the handshake it
    // fails on a self-signed certificate before the program is asked whether to accept it.
    // Fatal ones only, unless the caller's flags choose a level or a log of their own.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level") && !flags.contains("--enable-logging"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").trimmed());
}

void quitOnTerminationSignals()
{
    // Close-on-exec, so that the web engine's helper processes do not inherit the sockets.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        endProgram();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool terminationRequested()
{
    return terminating;
}

} // namespace Startup
