/*
 * Handles the program's arguments in stages around the creation of the application object. The
 * first pass looks at the raw argv and can only influence the platform through the environment.
 * The full parse comes later and turns its outcome into an exit code, or into nothing when the
 * program should go on. The background request passes through that parse as a known option and is
 * then looked up separately in the same list.
 */
#include "app/commandline.h"

#include "platform/autostart.h"
#include "platform/locations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace Startup {

void prepareCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-h" || argument == "--help" || argument == "-v" || argument == "--version") {
            // Qt reads this variable while the application object is constructed, so setting it
            // later would have no effect. It replaces a platform the user has set.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

std::optional<int> handleCommandLine(const QStringList& arguments)
{
    // Has to precede the version branch below, which reads the value back.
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
    // QCommandLineOption takes names without dashes, so mid(2) turns "--background" into
    // "background"; startsInBackground compares with the dashes still on.
    const QCommandLineOption background(
        QString::fromLatin1(Autostart::BackgroundOption).mid(2),
        QCoreApplication::translate("Startup", "Start without a window; the reminders go on. The window comes with "
                                               "the tray icon or another start."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(background);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only the file name goes into messages: "/usr/bin/velmora" gives "velmora". The default
    // covers an empty list.
    const QString program = QFileInfo(arguments.value(0, QStringLiteral("velmora"))).fileName();
    QString error;
    // parse() only reports problems, whereas process() would print and end the program itself,
    // leaving the caller no exit code to handle.
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        error = QCoreApplication::translate("Startup", "Unexpected argument: %1")
                    .arg(parser.positionalArguments().constFirst());
    // Errors are checked before any option, so --help beside an unknown option still ends with 1.
    if (!error.isEmpty()) {
        err << program << ": " << error << '\n'
            << QCoreApplication::translate("Startup", "Try \"%1 --help\" for more information.").arg(program) << '\n';
        return 1;
    }
    // Help wins when both --help and --version are given. The stream is flushed when it is
    // destroyed on return.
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
    // The first entry is the program itself, not an option.
    return arguments.mid(1).contains(QLatin1String(Autostart::BackgroundOption));
}

} // namespace Startup
