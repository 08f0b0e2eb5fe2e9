// velmora-demo-setup: points the settings store at a running campus simulator, remembers the
// campus card account in the secure store as the credentials dialog does, and imports a
// timetable through the program's own import, answering its questions as a student pressing OK
// would; then saves schedule.xml in the data folder and exits.
//   velmora-demo-setup --http HOST:PORT --https HOST:PORT --certificate FILE [--username NAME]
// With --username, the password is the first line of standard input (never an argument, which
// any user could read in the process list). The settings store, the data folder and the keyring
// are the ones Velmora itself would use in the same environment (XDG_CONFIG_HOME,
// VELMORA_DATA_DIR, the D-Bus session), so scripts/demo gives it those of the demo.
// Exit status: 0 done, 1 the import failed, 2 wrong arguments, 3 imported but the keyring did
// not take the password.
#include "platform/locations.h"
#include "app/startup.h"
#include "import/scheduleinternetloader.h"
#include "platform/securestore.h"
#include "schedule/schedule.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QInputDialog>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int ImportTimeoutMs = 180000;
constexpr int KeyringFailed = 3;

void say(FILE* to, const QString& message)
{
    QTextStream(to) << "velmora-demo-setup: " << message << '\n';
}

void writeSettings(const QString& httpHost, const QString& httpsHost, const QString& certificate)
{
    QSettings settings;
    for (const char* key : {"hosts/timetable", "hosts/transit", "hosts/map", "hosts/restaurants",
                            "hosts/institution"})
        settings.setValue(QLatin1String(key), httpHost);
    settings.setValue(QStringLiteral("hosts/campuscard"), httpsHost);
    settings.setValue(QStringLiteral("tls/trusted_certificates"), certificate);
    settings.setValue(QStringLiteral("auto_update"), true);
    settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    settings.sync();
}

} // namespace

int main(int argc, char* argv[])
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    // The dialogs are its only windows; closing one must not end the setup.
    app.setQuitOnLastWindowClosed(false);
    Startup::setApplicationNames();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepares Velmora's settings and timetable for the demo."));
    parser.addHelpOption();
    const QCommandLineOption http(QStringLiteral("http"), QStringLiteral("The simulator's HTTP host."),
                                  QStringLiteral("host:port"));
    const QCommandLineOption https(QStringLiteral("https"), QStringLiteral("The simulator's HTTPS host."),
                                   QStringLiteral("host:port"));
    const QCommandLineOption certificate(QStringLiteral("certificate"),
                                         QStringLiteral("PEM file of the simulator's certificate."),
                                         QStringLiteral("file"));
    const QCommandLineOption username(QStringLiteral("username"),
                                      QStringLiteral("Campus card account; its password comes on standard input."),
                                      QStringLiteral("name"));
    parser.addOptions({http, https, certificate, username});
    parser.process(app);
    if (parser.value(http).isEmpty() || parser.value(https).isEmpty() || parser.value(certificate).isEmpty()) {
        say(stderr, QStringLiteral("--http, --https and --certificate are all needed"));
        return 2;
    }

    writeSettings(parser.value(http), parser.value(https), parser.value(certificate));
    QDir().mkpath(DATA_DIR());
    QString password;
    if (parser.isSet(username)) {
        QTextStream in(stdin);
        password = in.readLine();
        if (password.isEmpty()) {
            say(stderr, QStringLiteral("--username needs the password on standard input"));
            return 2;
        }
    }

    // Every question of the import is answered with what it proposes (seven weeks, the first
    // section, the first class); anything else that opens ends the setup as a failure.
    int exitCode = -1;
    bool keyringFailed = false;
    const auto finish = [&](int code, const QString& message) {
        if (exitCode >= 0)
            return;
        exitCode = code;
        say(code == 0 ? stdout : stderr, message);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
        QTimer::singleShot(0, &app, [&app, code] { app.exit(code); });
    };
    QTimer answerer;
    answerer.setInterval(50);
    QObject::connect(&answerer, &QTimer::timeout, &app, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            finish(1, QStringLiteral("unexpected window \"%1\"").arg(modal->windowTitle()));
            return;
        }
        say(stdout, dialog->labelText() + QLatin1Char(' ')
                        + (dialog->inputMode() == QInputDialog::IntInput ? QString::number(dialog->intValue())
                                                                         : dialog->textValue()));
        dialog->accept();
    });
    answerer.start();
    QTimer::singleShot(ImportTimeoutMs, &app, [&] { finish(1, QStringLiteral("the import took too long")); });

    ScheduleInternetLoader loader(nullptr);
    QObject::connect(&loader, &ScheduleInternetLoader::loadFinished, &app, [&](bool ok) {
        if (!ok) {
            finish(1, QStringLiteral("the timetable import failed"));
            return;
        }
        Schedule schedule;
        Schedule* downloaded = loader.createSchedule(nullptr);
        schedule.append(*downloaded);
        delete downloaded;
        if (schedule.size() == 0)
            finish(1, QStringLiteral("the import gave no events"));
        else if (!schedule.save())
            finish(1, QStringLiteral("cannot write %1").arg(schedule.fileName()));
        else if (keyringFailed)
            finish(KeyringFailed, QStringLiteral("%1 events imported, but the keyring did not take the password")
                                      .arg(schedule.size()));
        else
            finish(0, QStringLiteral("%1 events imported into %2").arg(schedule.size()).arg(schedule.fileName()));
    });

    // The account first, stored as the credentials dialog stores it when "remember" is ticked;
    // then the import.
    SecureStore store(SecureStore::campusLoginKey());
    if (password.isEmpty()) {
        QTimer::singleShot(0, &loader, &ScheduleInternetLoader::startDownload);
    } else {
        // Read back before it counts as remembered: the card will read it the same way.
        store.writePassword(password, [&](bool persistent) {
            store.readPassword([&, persistent](const QString& stored, bool answered) {
                const bool remembered = persistent && answered && stored == password;
                password.clear();
                keyringFailed = !remembered;
                QSettings settings;
                settings.setValue(QStringLiteral("username"), parser.value(username));
                settings.setValue(QStringLiteral("remember_password"), remembered);
                settings.sync();
                QTimer::singleShot(0, &loader, &ScheduleInternetLoader::startDownload);
            });
        });
    }
    app.exec();
    return exitCode >= 0 ? exitCode : 1;
}
