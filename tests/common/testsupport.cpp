/*
 * Shared groundwork for the test programs: starting them in a fixed environment, answering modal
 * dialogs, catching debug output, limiting file sizes, making certificates and checking window
 * layouts. TestMain collects its options first and applies them in run(). DialogAnswerer polls
 * from a timer and works through a queue of answers while the code under test sits in a dialog's
 * own event loop. DebugLines, FileSizeLimit and Translation change state of the whole process in
 * their constructors and put it back in their destructors, so their scope decides how long the
 * change lasts.
 */
#include "testsupport.h"

#include "restaurantservice.h"

#include "app/identity.h"
#include "app/process.h"
#include "platform/securestore.h"
#include "restaurants/restaurants.h"

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QAction>
#include <QMenuBar>
#include <QMainWindow>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace TestSupport {

TestMain::TestMain(Application application)
    : application(application)
{
}

// Nothing is set yet; run() puts the variables into the environment.
TestMain& TestMain::setting(const char* name, const QByteArray& value)
{
    variables.append({name, value});
    return *this;
}

TestMain& TestMain::onlyWhere(std::function<bool()> ready, const QString& howToRun)
{
    this->ready = std::move(ready);
    this->howToRun = howToRun;
    return *this;
}

TestMain& TestMain::childWhen(const char* variable, std::function<int()> child)
{
    childVariable = variable;
    this->child = std::move(child);
    return *this;
}

// The order matters: the variables are set before anything can read them, `ready` runs before an
// application object exists and so cannot rely on one, and the child branch replaces the tests but
// already has the application. The application object outlives the tests, being destroyed when
// run() returns. A failed `ready` prints how to run the program and gives exit code 1.
int TestMain::run(int& argc, char** argv, const std::function<int()>& tests) const
{
    for (const auto& [name, value] : variables)
        qputenv(name, value);
    if (ready && !ready()) {
        std::fprintf(stderr, "%s %s\n", qPrintable(howToRun), argc > 0 ? argv[0] : "");
        return 1;
    }
    std::unique_ptr<QCoreApplication> app;
    if (application == Widgets) {
        Startup::prepareProcess();
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (childVariable && !qEnvironmentVariableIsEmpty(childVariable))
        return child();
    return tests();
}

// Call it before the code under test reads settings, times or locale. With a `dataDir` the caller
// owns the folder and has to keep it alive as long as the settings are used; without one, a folder
// kept until the program ends is used.
void pinEnvironment(QTemporaryDir* dataDir)
{
    // Central European time, as on the campus: winter dates are UTC+1, summer dates UTC+2.
    qputenv("TZ", "Europe/Zurich");
    // Makes the C library take over the TZ value just set.
    tzset();
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    // Test programs run side by side: each keeps its settings in its own folder and starts
    // from a clean store.
    static QTemporaryDir ownFolder;
    const QString folder = dataDir ? dataDir->path() : ownFolder.path();
    // setPath() affects only QSettings objects created afterwards, so it comes before the first
    // one here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    QSettings().clear();
    QSettings().sync();
    qputenv("VELMORA_DATA_DIR", folder.toUtf8() + '/');
    // A reminder a test's timetable makes due never reaches the desktop of whoever runs the
    // tests: it goes to a bus that does not exist. The tests of the notifications take this away
    // on their session bus of their own.
    qputenv("VELMORA_NOTIFICATION_BUS", "unix:path=" + QFile::encodeName(folder) + "/no-bus");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

namespace {
// The living answerers in order of construction, not owned. Only the last one acts, so an answerer
// made in an inner scope takes over until it is destroyed.
QList<DialogAnswerer*> answerers;
} // namespace

DialogAnswerer::DialogAnswerer()
{
    answerers.append(this);
    connect(&timer, &QTimer::timeout, this, &DialogAnswerer::look);
    timer.start(20);
}

// Failures nobody fetched through problems() fail the test here, so that a wrong dialog cannot
// pass unnoticed. Answers still waiting in the queue are not reported here; problems() names
// those.
DialogAnswerer::~DialogAnswerer()
{
    timer.stop();
    answerers.removeOne(this);
    if (!reported && !failures.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("dialogs: ") + failures.join(QStringLiteral("; "))), __FILE__, __LINE__);
}

// An answer returns an empty string when it went well, otherwise what was wrong with the dialog.
// Answers are used up in the order they were queued.
DialogAnswerer& DialogAnswerer::queue(Answer answer)
{
    answers.append({std::move(answer), {}});
    return *this;
}

// Applies to the answer queued last, so it follows the call that queued it; on an empty queue it
// does nothing.
DialogAnswerer& DialogAnswerer::holdUntil(std::function<bool()> ready)
{
    if (!answers.isEmpty())
        answers.last().ready = std::move(ready);
    return *this;
}

// A negative `button` rejects the box as Escape would, and a null `title` accepts any title. On a
// mismatch the box is left alone: answer() records the returned text and closes it.
DialogAnswerer& DialogAnswerer::messageBox(int button, const QString& title)
{
    return queue([button, title](QWidget* dialog) -> QString {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return QStringLiteral("a message box was expected");
        if (!title.isNull() && box->windowTitle() != title)
            return QStringLiteral("the message box \"%1\" was expected").arg(title);
        if (button < 0) {
            box->reject();
            return QString();
        }
        QAbstractButton* wanted = box->button(QMessageBox::StandardButton(button));
        if (!wanted)
            return QStringLiteral("the message box has no button %1").arg(button);
        wanted->click();
        return QString();
    });
}

// A null text cancels the dialog, while an empty but non-null one is entered and accepted.
DialogAnswerer& DialogAnswerer::inputText(const QString& text)
{
    return input([text](QInputDialog* dialog) {
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

DialogAnswerer& DialogAnswerer::inputInt(int value)
{
    return input([value](QInputDialog* dialog) {
        dialog->setIntValue(value);
        dialog->accept();
    });
}

// The callback has to close the box itself; one still visible afterwards is recorded as a failure
// and rejected.
DialogAnswerer& DialogAnswerer::messageBox(std::function<void(QMessageBox*)> answer)
{
    return queue([answer](QWidget* dialog) -> QString {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return QStringLiteral("a message box was expected");
        answer(box);
        return QString();
    });
}

DialogAnswerer& DialogAnswerer::input(std::function<void(QInputDialog*)> answer)
{
    return queue([answer](QWidget* dialog) -> QString {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return QStringLiteral("an input dialog was expected");
        answer(input);
        return QString();
    });
}

const QStringList& DialogAnswerer::seen() const
{
    return dialogs;
}

int DialogAnswerer::pending() const
{
    return int(answers.size());
}

// Asking counts as reporting, so the destructor stays silent afterwards even if a later dialog
// goes wrong. Call it once the last dialog is done; an empty result means that all went as queued.
QString DialogAnswerer::problems()
{
    reported = true;
    QStringList all = failures;
    if (!answers.isEmpty())
        all.append(QStringLiteral("%1 expected dialog(s) never opened").arg(answers.size()));
    return all.join(QLatin1Char('\n'));
}

// Runs every 20 ms, also inside the event loop of a modal dialog, which is how a blocked test gets
// its answer.
void DialogAnswerer::look()
{
    if (answerers.last() != this)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // `handled` keeps a dialog that is still open at the next tick from being answered twice.
    if (!modal || !modal->isVisible() || modal == handled)
        return;
    // A dialog held back is not marked as handled, so the next tick asks again. With an empty
    // queue the dialog goes on to answer(), which reports and closes it instead of leaving the
    // test blocked.
    if (!answers.isEmpty() && answers.first().ready && !answers.first().ready())
        return;
    handled = modal;
    // From an event of its own, not from this timer: an answer that leads straight to another
    // dialog would otherwise wait inside this timer's call, which cannot fire again meanwhile.
    QMetaObject::invokeMethod(this, [this, dialog = QPointer<QWidget>(modal)] {
        // The dialog may have been destroyed before the queued event arrives.
        if (dialog)
            answer(dialog);
    }, Qt::QueuedConnection);
}

void DialogAnswerer::answer(QWidget* dialog)
{
    // Built before the answer runs, while the dialog still shows its original text. A box titled
    // "Delete" with the text "Sure?" gives "Delete | Sure?".
    QString description = dialog->windowTitle() + QStringLiteral(" | ");
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        description += box->text();
    else if (auto* input = qobject_cast<QInputDialog*>(dialog))
        description += input->labelText();
    dialogs.append(description);

    // takeFirst() removes the answer before it is run, so a second dialog opened from within it
    // meets the next answer in the queue.
    QString wrong = answers.isEmpty() ? QStringLiteral("no dialog was expected") : answers.takeFirst().answer(dialog);
    QPointer<QWidget> still(dialog);
    if (wrong.isEmpty() && still && still->isVisible())
        wrong = QStringLiteral("the answer left it open");
    if (wrong.isEmpty())
        return;
    failures.append(QStringLiteral("\"%1\": %2").arg(description, wrong));
    if (!still || !still->isVisible())
        return;
    // Closes what the answer left open, since the code that opened the dialog would otherwise
    // never get control back.
    if (auto* other = qobject_cast<QDialog*>(still.data()))
        other->reject();
    else
        still->close();
}

namespace {
QMutex debugLinesMutex;
QStringList keptDebugLines;
QtMessageHandler handlerBeforeDebugLines = nullptr;

// Keeps debug messages instead of printing them. Warnings and worse pass on to the handler
// installed before, or to stderr if there was none.
void keepDebugLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg) {
        if (handlerBeforeDebugLines)
            handlerBeforeDebugLines(type, context, message);
        else
            QTextStream(stderr) << message << '\n';
        return;
    }
    // Qt's D-Bus and the web engine write from threads of their own.
    const QMutexLocker lock(&debugLinesMutex);
    keptDebugLines.append(message);
}
} // namespace

// The kept lines belong to the whole process, so each new instance starts by emptying them.
DebugLines::DebugLines()
{
    const QMutexLocker lock(&debugLinesMutex);
    keptDebugLines.clear();
    previous = qInstallMessageHandler(keepDebugLine);
    handlerBeforeDebugLines = previous;
}

DebugLines::~DebugLines()
{
    qInstallMessageHandler(previous);
}

// Returns a copy taken under the lock, because other threads may still be appending.
QStringList DebugLines::lines() const
{
    const QMutexLocker lock(&debugLinesMutex);
    return keptDebugLines;
}

// Makes writes beyond `bytes` fail for the whole process, log files included, so that a full disk
// can be imitated. Check isActive() before relying on it.
FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit current {};
    if (getrlimit(RLIMIT_FSIZE, &current) != 0)
        return;
    previousSoft = current.rlim_cur;
    previousHard = current.rlim_max;
    // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
    // code under test can handle.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = current;
    // Only the soft limit is lowered. An unprivileged process could not raise the hard one again,
    // and the destructor has to restore the old state.
    limited.rlim_cur = rlim_t(bytes);
    active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is lifted before the signal handler returns, so that no write in between can end
    // the process.
    if (active) {
        const rlimit previous {rlim_t(previousSoft), rlim_t(previousHard)};
        setrlimit(RLIMIT_FSIZE, &previous);
    }
    // SIG_ERR means that the handler could not be replaced, so there is none to put back.
    if (previousHandler != SIG_ERR)
        std::signal(SIGXFSZ, previousHandler ? previousHandler : SIG_DFL);
}

bool FileSizeLimit::isActive() const
{
    return active;
}

Event makeEvent(const QString& name, const QDateTime& start, const QDateTime& end, Event::Type type,
                const QStringList& locations, const QStringList& notes)
{
    Event event;
    event.name = name;
    event.start = start;
    event.end = end;
    event.type = type;
    event.locations = locations;
    event.notes = notes;
    return event;
}

// Takes the first dish of menu list 3 and returns the lowest number whose menus contain it,
// ignoring case and also matching inside longer dish names. That can be below 3: if list 1 offers
// the dish too, the result is 1. List 3 must have a menu with a dish on `day`; -1 means that no
// number below RESTO_COUNT matched.
QPair<QString, int> simulatorFavourite(const QDate& day)
{
    const QString dish = CampusSim::RestaurantService::menus(3, day).first().dishes.first();
    for (int n = 0; n < RESTO_COUNT; ++n) {
        for (const CampusSim::RestaurantService::Menu& menu : CampusSim::RestaurantService::menus(n, day)) {
            if (!menu.dishes.filter(dish, Qt::CaseInsensitive).isEmpty())
                return {dish, n};
        }
    }
    return {dish, -1};
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes, reads back and erases a sample, and returns an empty string when all three worked. A
// store that answers but reports the value as not kept counts as a problem, just like one that
// stays silent.
QString keyringProblem()
{
    SecureStore probe(QStringLiteral("test-probe"));
    // Five seconds beyond the store's own waiting time.
    const int wait = SecureStore::waitMs() + 5000;
    // The accented letter also shows whether text outside ASCII survives the round trip.
    const QString sample = QStringLiteral("probe \u00e9");
    bool answered = false;
    bool persistent = false;
    probe.writePassword(sample, [&](bool kept) {
        persistent = kept;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, wait) || !persistent)
        return QStringLiteral("no keyring answers on the session bus: run this test in a D-Bus session with an "
                              "unlocked keyring (CTest starts it through tests/with-keyring)");
    QString found;
    // Reset before each request; otherwise the next wait would end at once on the previous answer.
    answered = false;
    probe.readPassword([&](const QString& password, bool kept) {
        found = password;
        persistent = kept;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, wait) || !persistent || found != sample)
        return QStringLiteral("the keyring did not give back what it was given");
    answered = false;
    probe.erasePassword([&](bool kept) {
        persistent = kept;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, wait) || !persistent)
        return QStringLiteral("the keyring did not erase what it was given");
    return QString();
}

namespace {
// A missing program, a crash, a non-zero exit code and more than 30 seconds all count as failure,
// and the output goes into a warning.
bool runOpenssl(const QStringList& arguments, const QString& workingFolder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(workingFolder);
    // Puts error output into the same stream, so that readAll() below includes it.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), arguments);
    if (openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0)
        return true;
    qWarning().noquote() << "openssl" << arguments.join(QLatin1Char(' ')) << openssl.readAll();
    return false;
}
} // namespace

// The first request is synchronous, so it is over before the worker starts, and its failure is
// swallowed so that the worker starts regardless. The worker then fetches /ping every 100 ms; it
// builds a full address from location.origin because a relative one cannot be resolved against the
// blob it was loaded from.
QString pingingScript()
{
    return QStringLiteral(
        "var start = new XMLHttpRequest(); start.open('GET', '/ping?start', false);"
        "try { start.send(); } catch (e) {}"
        "new Worker(URL.createObjectURL(new Blob([\"setInterval(function () {"
        " fetch(location.origin + '/ping').catch(function () {}); }, 100);\"])));");
}

// True once `count` has kept its value for `quietMs`; every change starts that span again. With
// 300 and 5000, a count that last changes after 1000 ms gives true at about 1300 ms, while one
// that changes every 100 ms gives false after 5 seconds. `withinMs` has to be the larger of the
// two. Events are processed while waiting, so the count can move.
bool fallsQuiet(const std::function<int()>& count, int quietMs, int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer quiet;
    quiet.start();
    int last = count();
    while (clock.elapsed() < withinMs) {
        QTest::qWait(20);
        const int now = count();
        if (now != last) {
            last = now;
            quiet.restart();
        } else if (quiet.elapsed() >= quietMs) {
            return true;
        }
    }
    return false;
}

// Returns the path of the certificate, or an empty string if a step failed. The key lies beside it
// as `name`.key, and the working files go into `name`.ca. `folder` has to be absolute, since
// openssl runs inside that working folder and would resolve a relative key path from there.
// `altNames` uses openssl's own notation, such as "DNS:localhost".
QString makeCertificate(const QString& folder, const QString& name, const QString& altNames,
                        const QDateTime& notBefore, const QDateTime& notAfter)
{
    // "req -x509" only counts days from now; "ca -selfsign" takes any start and end.
    const QString work = folder + QLatin1Char('/') + name + QStringLiteral(".ca");
    if (!QDir().mkpath(work))
        return QString();
    QFile config(work + QStringLiteral("/ca.cnf"));
    QFile index(work + QStringLiteral("/index.txt"));
    QFile serial(work + QStringLiteral("/serial"));
    if (!config.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly))
        return QString();
    // The relative names work because openssl is started in this folder. copy_extensions carries
    // the subjectAltName from the request into the certificate; by default "ca" would drop it.
    config.write("[ca]\ndefault_ca = test\n"
                 "[test]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\ndefault_md = sha256\n"
                 "policy = any\ncopy_extensions = copy\nunique_subject = no\n"
                 "[any]\ncommonName = supplied\n");
    // Distinct serials, so that no client takes two of these certificates for one.
    static int serials = 0;
    // Milliseconds in the upper part, a running number in the lowest byte: at millisecond 1000 the
    // third certificate gets 1000 * 256 + 3 = 256003, written as 000000000003e803.
    const qulonglong number = qulonglong(QDateTime::currentMSecsSinceEpoch()) * 256 + qulonglong(++serials % 256);
    serial.write(QString::asprintf("%016llx\n", number).toLatin1());
    // Closing writes the buffered contents out before openssl reads the files.
    config.close();
    index.close();
    serial.close();

    const QString key = folder + QLatin1Char('/') + name + QStringLiteral(".key");
    const QString certificate = folder + QLatin1Char('/') + name + QStringLiteral(".pem");
    // openssl expects UTC with a closing Z: 09:30 on 15 January 2024 at UTC+1 becomes
    // 20240115083000Z.
    const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z'); };
    const bool made =
        runOpenssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-subj"), QStringLiteral("/O=Velmora tests/CN=") + name, QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=") + altNames, QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                    QStringLiteral("request.csr")},
                   work)
        && runOpenssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
                       QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), key, QStringLiteral("-in"),
                       QStringLiteral("request.csr"), QStringLiteral("-startdate"), stamp(notBefore),
                       QStringLiteral("-enddate"), stamp(notAfter), QStringLiteral("-notext"), QStringLiteral("-out"),
                       certificate},
                      work);
    return made ? certificate : QString();
}

// Null when the platform offers no screen named "phone"; callers have to check.
QScreen* phoneScreen()
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String("phone"))
            return screen;
    }
    return nullptr;
}

// Does not show the window, and leaves it untouched when there is no phone screen.
bool putOnPhone(QWidget* window)
{
    QScreen* phone = phoneScreen();
    if (!phone)
        return false;
    window->setScreen(phone);
    window->setGeometry(phone->availableGeometry());
    return true;
}

// Looks through the top level of the menu bar, not inside the menus. The text has to match
// exactly, including any "&" that marks a shortcut.
QAction* menuAction(QMainWindow* window, const QString& text)
{
    for (QAction* action : window->menuBar()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The caller owns the window. Null when there is no phone screen or the window does not become
// exposed in time; a window already shown is then destroyed again.
std::unique_ptr<QWidget> showPhoneWindow()
{
    auto window = std::make_unique<QWidget>();
    if (!putOnPhone(window.get()))
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// For a test's _data function; the codes are those that Translation accepts.
void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("French") << QStringLiteral("fr");
    QTest::newRow("German") << QStringLiteral("de");
}

// English needs no file and counts as loaded at once. For other languages loaded() is true only if
// the file was found and installed. The application object has to exist already.
Translation::Translation(const QString& language)
    : translator(new QTranslator)
    , ok(language == QLatin1String("en"))
{
    if (!ok && translator->load(QStringLiteral(":/translations/Velmora_%1.qm").arg(language)))
        ok = QCoreApplication::installTranslator(translator);
}

Translation::~Translation()
{
    // Taken out of the application before it is deleted, so that no lookup reaches a dead
    // translator. For English it was never installed, and the call changes nothing.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

bool Translation::loaded() const
{
    return ok;
}

// Returns one line per problem, or an empty string when everything fits. It checks the window's
// sizes against `screen` first, then each visible label and button with a text against the window
// and its own space. Give the window its final size beforehand, as child positions and widths are
// read as they are.
QString fitProblems(const QWidget* window, const QSize& screen)
{
    QStringList problems;
    const auto within = [&screen](const QSize& size) {
        return size.width() <= screen.width() && size.height() <= screen.height();
    };
    const auto describe = [](const QSize& size) {
        return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    };
    if (!within(window->minimumSizeHint()))
        problems << QStringLiteral("minimum size hint ") + describe(window->minimumSizeHint());
    if (!within(window->minimumSize()))
        problems << QStringLiteral("minimum size ") + describe(window->minimumSize());
    if (!within(window->size()))
        problems << QStringLiteral("size ") + describe(window->size());

    const QRect inside = window->rect();
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        // isVisibleTo() also works while the window itself is hidden. Children that are windows of
        // their own, such as dialogs, do not have to fit inside this one.
        if (!child->isVisibleTo(window) || child->isWindow())
            continue;
        // Converted to the window's coordinates, because a nested child's own position is relative
        // to its parent.
        const QRect place(child->mapTo(window, QPoint(0, 0)), child->size());
        const auto* label = qobject_cast<const QLabel*>(child);
        const auto* button = qobject_cast<const QAbstractButton*>(child);
        if (!label && !button)
            continue;
        const QString name = label ? label->text() : button->text();
        if (name.isEmpty())
            continue;
        if (!inside.contains(place))
            problems << QStringLiteral("outside the window: ") + name;
        // Text that wraps is judged by height: if it needs 40 at its present width and has 30, it
        // is cut at the bottom. Other text is judged by width: a hint of 120 in a width of 100
        // gives "cut at the side (120 > 100)".
        if (child->hasHeightForWidth()) {
            if (child->heightForWidth(child->width()) > child->height())
                problems << QStringLiteral("cut at the bottom: ") + name;
        } else if (child->sizeHint().width() > child->width()) {
            problems << QStringLiteral("cut at the side (%1 > %2): ").arg(child->sizeHint().width()).arg(child->width())
                    + name;
        }
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace TestSupport
