#include "app/startup.h"

#include "app/iconstyle.h"
#include "platform/autostart.h"
#include "platform/images.h"
#include "platform/locations.h"
#include "platform/webpage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QOpenGLContext>
#include <QPointer>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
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

namespace {

// A window that is never painted (started minimised) must not keep the cards waiting.
constexpr int UnpaintedReleaseMs = 3000;

class FirstPaintWatcher : public QObject
{
public:
    explicit FirstPaintWatcher(QWidget* home)
        : QObject(home)
    {
        home->installEventFilter(this);
        QTimer::singleShot(UnpaintedReleaseMs, this, &FirstPaintWatcher::release);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the paint before the widget does: the release waits until the event
        // loop is back, when the painted window has been handed to the screen.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &FirstPaintWatcher::release);
        }
        return false;
    }

private:
    void release()
    {
        if (released)
            return;
        released = true;
        WebPage::releaseEngine();
        if (QSettings().value(QStringLiteral("auto_update"), false).toBool())
            WebPage::startEngine();
        if (!qEnvironmentVariableIsEmpty("VELMORA_QUIT_AFTER_FIRST_PAINT"))
            QCoreApplication::quit();
        deleteLater();
    }

    bool released = false;
};

} // namespace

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

void holdWebEngine()
{
    WebPage::holdEngine();
}

void releaseWebEngineAfterFirstPaint(QWidget* home)
{
    new FirstPaintWatcher(home);
}

void prepareCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-v" || argument == "--version") {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

void installStyle()
{
    if (!qobject_cast<IconStyle*>(QApplication::style()))
        QApplication::setStyle(new IconStyle);
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalis prod"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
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

void setDesktopIdentity()
{
    // The installed desktop entry's name without ".desktop": Wayland compositors find the
    // entry, and so the icon, through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("prod.corvalis.Velmora"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Images::pixmap(QStringLiteral(":/images/appicon/%1.png").arg(size)));
    QApplication::setWindowIcon(icon);
}

QString languageOf(const QString& localeName)
{
    const int underscore = localeName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? localeName : localeName.left(underscore);
}

QLocale chosenLocale(const QLocale& system)
{
    const QStringList languages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")};
    const QVariant value = QSettings().value(QStringLiteral("ui/language"));
    // An INI line with a comma reads as a list, which is no language either.
    const QString setting = value.userType() == QMetaType::QStringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    QString language = setting.trimmed().toLower();
    if (!language.isEmpty() && !languages.contains(language)) {
        qDebug() << "ui/language" << setting << "is not de, en or fr: the system's language is used";
        language.clear();
    }
    if (language.isEmpty())
        language = languageOf(system.name());
    if (!languages.contains(language))
        language = QStringLiteral("en");
    const QLocale::Language wanted = QLocale(language).language();
    if (system.language() == wanted)
        return system;
    // Qt gives the language's main country when it is not spoken in the system's.
    return QLocale(wanted, system.territory());
}

bool installTranslation(QTranslator* translator, const QString& localeName)
{
    const bool loaded = translator->load(QStringLiteral(":/translations/Velmora_") + languageOf(localeName)
                                         + QStringLiteral(".qm"));
    qDebug() << (loaded ? "translation loaded" : "translation not loaded");
    QCoreApplication::installTranslator(translator);
    return loaded;
}

bool installQtTranslation(QTranslator* translator, const QString& localeName)
{
    if (!translator->load(QStringLiteral("qtbase_") + languageOf(localeName),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

bool speak(const QLocale& locale, QTranslator* texts, QTranslator* qtTexts)
{
    QLocale::setDefault(locale);
    installQtTranslation(qtTexts, locale.name());
    return installTranslation(texts, locale.name());
}

QSize initialWindowSize(const QSize& available)
{
    const QSize designed(800, 480);
    if (!available.isValid() || (available.width() >= designed.width() && available.height() >= designed.height()))
        return designed;
    return available;
}

std::optional<int> handleCommandLine(const QStringList& arguments)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("Startup",
                                    "Velmora shows your day on campus: the course going on now and the next one, "
                                    "the next metro departures, your campus card balance and today's menus.")
        + QStringLiteral("\n\n")
        + QCoreApplication::translate("Startup", "Data folder: %1 (VELMORA_DATA_DIR chooses another)").arg(DATA_DIR())
        + QLatin1Char('\n') + QCoreApplication::translate("Startup", "Settings file: %1").arg(QSettings().fileName()));
    // Our own help and version options rather than Qt's, whose descriptions Qt does not
    // translate.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("Startup", "Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("Startup", "Show the version and exit."));
    const QCommandLineOption background(
        QString::fromLatin1(Autostart::BackgroundOption).mid(2),
        QCoreApplication::translate("Startup", "Start without a window; the reminders go on. The window comes with "
                                               "the tray icon or another start."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(background);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("velmora"))).fileName();
    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("Startup", "Unexpected argument: %1")
                    .arg(parser.positionalArguments().constFirst());
    if (!error.isEmpty()) {
        err << program << ": " << error << '\n'
            << QCoreApplication::translate("Startup", "Try \"%1 --help\" for more information.").arg(program) << '\n';
        return 1;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    return std::nullopt;
}

bool startsInBackground(const QStringList& arguments)
{
    return arguments.mid(1).contains(QLatin1String(Autostart::BackgroundOption));
}

QString instanceFiles()
{
    return QSettings().fileName() + QLatin1Char('\n') + DATA_DIR();
}

} // namespace Startup
