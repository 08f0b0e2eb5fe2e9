#pragma once

#include "schedule/event.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QDate;
class QDateTime;
class QInputDialog;
class QMainWindow;
class QMessageBox;
class QScreen;
class QSize;
class QTemporaryDir;
class QTranslator;
class QWidget;

namespace TestSupport {

// How a test program's main() runs its tests: VELMORA_TEST_MAIN_WITH takes one, and
// VELMORA_TEST_MAIN and VELMORA_GUILESS_TEST_MAIN (below) are its two plain cases.
class TestMain
{
public:
    enum Application {
        // The process prepared as Velmora's own main prepares it (see Startup::prepareProcess():
        // the web engine's sandbox as root, the OpenGL context the engine shares with the
        // windows), then a QApplication.
        Widgets,
        // A QCoreApplication alone, for a test without a window system.
        Core,
    };

    explicit TestMain(Application application = Widgets);

    // Sets an environment variable first, for Qt to read as the application object starts.
    TestMain& setting(const char* name, const QByteArray& value);
    // The tests run only where `ready` holds before the application object exists; elsewhere
    // the program ends at once, failing, with `howToRun` and its own path on standard error.
    TestMain& onlyWhere(std::function<bool()> ready, const QString& howToRun);
    // Once the application object exists: with the environment variable `variable` set,
    // `child` runs in place of the tests and gives the exit code. For a test program that its
    // own tests start again as a child process.
    TestMain& childWhen(const char* variable, std::function<int()> child);

    // What main() returns: `tests` makes the test object and runs it once the application
    // object exists.
    int run(int& argc, char** argv, const std::function<int()>& tests) const;

private:
    Application application;
    QList<std::pair<const char*, QByteArray>> variables;
    std::function<bool()> ready;
    QString howToRun;
    const char* childVariable = nullptr;
    std::function<int()> child;
};

// Pins what every test relies on: offscreen, test-mode standard paths, a fresh data folder
// in a temporary directory, the time zone and the locale, and no desktop notifications (see
// DesktopNotifications::BusVariable). Call from initTestCase().
void pinEnvironment(QTemporaryDir* dataDir);

// Answers the modal dialogs that open while it lives, in the order they open, each with the
// next answer queued. A dialog that finds no answer left, or is not of the kind its answer
// expects, or that its answer leaves open, is closed and recorded: a wrong dialog fails the
// test instead of hanging it. The test checks problems(); what it leaves unread is reported as
// a failure when the answerer goes. While answerers are nested, the newest one answers.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer();
    ~DialogAnswerer() override;

    // A QMessageBox (with that title, when one is given), answered with a QMessageBox::
    // StandardButton, or closed with -1.
    DialogAnswerer& messageBox(int button, const QString& title = QString());
    // A QInputDialog that gets the text and is accepted; a null text cancels it.
    DialogAnswerer& inputText(const QString& text);
    // A QInputDialog that gets the number and is accepted.
    DialogAnswerer& inputInt(int value);
    // A dialog of that kind, which `answer` looks at and answers.
    DialogAnswerer& messageBox(std::function<void(QMessageBox*)> answer);
    DialogAnswerer& input(std::function<void(QInputDialog*)> answer);
    // A dialog of the program's own class Dialog, which `answer` looks at and answers.
    template <typename Dialog>
    DialogAnswerer& dialog(std::function<void(Dialog*)> answer)
    {
        return queue([answer](QWidget* widget) -> QString {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (!dialog)
                return QStringLiteral("a %1 was expected").arg(QLatin1String(Dialog::staticMetaObject.className()));
            answer(dialog);
            return QString();
        });
    }
    // The answer queued last waits until `ready` holds; its dialog stays open meanwhile.
    DialogAnswerer& holdUntil(std::function<bool()> ready);

    // Every dialog that opened, in order, as "title | text" (an input dialog's label as its text).
    const QStringList& seen() const;
    // How many queued answers still wait for their dialog.
    int pending() const;
    // Empty when every queued answer found its dialog and no other dialog opened; else what
    // went wrong, one line each.
    QString problems();

private:
    // Answers a dialog; returns why it is not the dialog expected, or an empty string.
    using Answer = std::function<QString(QWidget*)>;
    struct Queued
    {
        Answer answer;
        std::function<bool()> ready;
    };
    DialogAnswerer& queue(Answer answer);
    void look();
    void answer(QWidget* dialog);

    QList<Queued> answers;
    QStringList dialogs;
    QStringList failures;
    QPointer<QWidget> handled;
    QTimer timer;
    bool reported = false;
};

// While it lives, the debug lines of the process are kept instead of printed; every other
// message goes on to the handler that was there before.
class DebugLines
{
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    QStringList lines() const;

private:
    QtMessageHandler previous;
};

// While it lives, no file of this process may grow beyond `bytes`, as on a full disk: writes
// past it fail. SIGXFSZ, which would kill the process instead, is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const;

private:
    bool active = false;
    unsigned long long previousSoft = 0;
    unsigned long long previousHard = 0;
    void (*previousHandler)(int) = nullptr;
};

// An event of the timetable with the fields tests care about.
Event makeEvent(const QString& name, const QDateTime& start, const QDateTime& end,
                Event::Type type = Event::Course, const QStringList& locations = {},
                const QStringList& notes = {});

// A favourite dish for the campus simulator's menus of `day`: the first starter of restaurant 3,
// plain words that serve as a pattern as they are, and the first restaurant whose menus hold it,
// which the favourite search names.
QPair<QString, int> simulatorFavourite(const QDate& day);

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);

// A page script that keeps working once its page has loaded: before the page ends loading it
// asks its server for "/ping?start", then a worker asks for "/ping" every 100 ms (a worker,
// since the engine slows the timers of pages that are not shown) for as long as the page lives.
QString pingingScript();

// Whether `count` stops growing: within `withinMs` a stretch of `quietMs` passes in which it
// stays the same. What a page was sending when it was stopped may still arrive meanwhile.
bool fallsQuiet(const std::function<int()>& count, int quietMs = 1000, int withinMs = 10000);

// Empty when the secure store is a keyring that keeps, gives back and erases a password; else
// what is wrong. A test of the keyring checks it first (tests/with-keyring provides one), so that
// without a keyring it fails saying so, instead of testing the in-memory stand-in as the keyring.
QString keyringProblem();

// A self-signed certificate made now with openssl, valid from `notBefore` to `notAfter`, with
// the subject alternative names given in openssl's form ("IP:127.0.0.1,DNS:localhost"). Writes
// `folder`/`name`.pem and `folder`/`name`.key; returns the certificate's file, empty on failure
// (with openssl's words in the test log).
QString makeCertificate(const QString& folder, const QString& name, const QString& altNames,
                        const QDateTime& notBefore, const QDateTime& notAfter);

// The upright phone's screen, 360 x 640, that the tests get beside the usual one (see
// tests/data/screens.json); null when the test runs without it.
QScreen* phoneScreen();

// Moves `window` to the phone's screen and gives it all of it; false without that screen.
bool putOnPhone(QWidget* window);

// The entry of the window's menu bar with that text, or null.
QAction* menuAction(QMainWindow* window, const QString& text);

// A window of the phone's whole screen, shown, for a dialog to open over; null without that
// screen or when the window does not show.
std::unique_ptr<QWidget> showPhoneWindow();

// The rows "English", "French" and "German" of a column "language", for a test of a screen in
// each of the program's languages.
void addLanguageRows();

// Installs the program's translation into `language` ("en" needs none) for as long as it lives.
class Translation
{
public:
    explicit Translation(const QString& language);
    ~Translation();
    bool loaded() const;

private:
    QTranslator* translator;
    bool ok;
};

// Empty when the shown `window` fits a screen of `screen`: its minimum size and its size are
// within it, every label and button that shows is whole (one that wraps is as tall as its
// text needs, another as wide) and lies inside the window. Else what does not fit, one a line.
QString fitProblems(const QWidget* window, const QSize& screen);

} // namespace TestSupport

// The main() of a test program: its test object runs as TestSupport::TestMain (given after
// the class) says, and finds its data beside its source (QFINDTESTDATA).
#define VELMORA_TEST_MAIN_WITH(TestClass, ...)                                                   \
    int main(int argc, char** argv)                                                              \
    {                                                                                            \
        return (__VA_ARGS__).run(argc, argv, [&argc, argv] {                                     \
            TestClass test;                                                                      \
            QTEST_SET_MAIN_SOURCE_PATH                                                           \
            return QTest::qExec(&test, argc, argv);                                              \
        });                                                                                      \
    }

// The main() of a test program of widgets, prepared as Velmora's own main.
#define VELMORA_TEST_MAIN(TestClass) VELMORA_TEST_MAIN_WITH(TestClass, TestSupport::TestMain())

// The main() of a test program without a window system.
#define VELMORA_GUILESS_TEST_MAIN(TestClass) \
    VELMORA_TEST_MAIN_WITH(TestClass, TestSupport::TestMain(TestSupport::TestMain::Core))
