#include "app/commandline.h"
#include "app/enginehold.h"
#include "app/homewidget.h"
#include "app/identity.h"
#include "app/language.h"
#include "app/logging.h"
#include "app/process.h"
#include "app/window.h"
#include "app/windowsize.h"
#include "platform/locations.h"
#include "platform/singleinstance.h"
#include "reminders/remindersettings.h"
#include "widgets/stackedwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char* argv[])
{
    Startup::keepMemoryPrivate();
    Startup::prepareProcess();
    Startup::quietEngineOutput();
    Startup::prepareCommandLine(argc, argv);
    QApplication app(argc, argv);
    Startup::installStyle();
    Startup::setApplicationNames();
    Startup::setDesktopIdentity();
    Startup::quitOnTerminationSignals();

    QTranslator translator;
    QTranslator qtTranslator;
    Startup::speak(Startup::chosenLocale(QLocale::system()), &translator, &qtTranslator);
    if (const std::optional<int> exitCode = Startup::handleCommandLine(app.arguments()))
        return *exitCode;

    const bool background = Startup::startsInBackground(app.arguments());
    if (background) {
        const ReminderSettings settings = ReminderSettings::read();
        if (!settings.anyOn() && !settings.startAtLogin) {
            qCDebug(appLog, "nothing to do in the background: no reminder is on");
            return 0;
        }
    }
    SingleInstance instance(Startup::instanceFiles());
    if (instance.claim() == SingleInstance::HeldByAnother) {
        // A start at login that finds the program running has nothing to bring up: it only
        // makes sure that what runs is a Velmora, which reminds the user.
        if (background ? instance.identifyRunning() : instance.activateRunning()) {
            if (!background)
                QTextStream(stdout) << SingleInstance::broughtUpText() << '\n';
            return 0;
        }
        QTextStream(stderr) << QFileInfo(app.arguments().value(0, QStringLiteral("velmora"))).fileName() << ": "
                            << SingleInstance::notVelmoraText() << '\n';
    }

    int code = 0;
    {
        Startup::holdWebEngine();
        Window window;
        QObject::connect(&instance, &SingleInstance::activated, &window, &Window::goHome);
        // Asked to end while the first-use question was up.
        if (Startup::terminationRequested())
            return 0;
        window.setAttribute(Qt::WidgetAttribute(WA_StackedWindow));
        QDir().mkpath(DATA_DIR());
        Startup::releaseWebEngineAfterFirstPaint(window.dashboard());
        // The cards are laid out for a handheld's 800 x 480 screen; left to itself a desktop
        // window would open at the dashboard's bare minimum. A phone's smaller screen is taken
        // whole, so that the first paint is already in the arrangement of that screen.
        const QScreen* screen = window.screen();
        window.resize(Startup::initialWindowSize(screen ? screen->availableGeometry().size() : QSize()));
        if (background)
            window.runInBackground();
        else
            window.show();
        code = app.exec();
    }
    return code;
}
