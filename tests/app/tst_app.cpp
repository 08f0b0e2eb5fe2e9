/*
 * Checks the application's start-up, its main window and the views that open over it, in two ways.
 * Some tests launch the built program with folders of their own and judge it by its output, exit
 * status and the files it leaves; the others build a Window or a single widget inside the test
 * process. Tests of the second kind share the application's settings and one data folder, which
 * init() resets. A Window asks its first-use question while it is being constructed, so a test
 * either stores "first_use" as "false" beforehand or has a DialogAnswerer ready. Checks that need
 * other signal handlers, limits or screen scaling run the same test function again in a child
 * process, so that the change does not reach the other tests.
 */
#include "testsupport.h"

#include "campussim.h"

#include "app/headerwidget.h"
#include "app/homewidget.h"
#include "app/iconstyle.h"
#include "app/identity.h"
#include "app/language.h"
#include "app/process.h"
#include "app/window.h"
#include "campuscard/camiprowidget.h"
#include "metro/tsolwidget.h"
#include "platform/webpage.h"
#include "reminders/remindersdialog.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"
#include "views/eventremover.h"
#include "views/scheduleeventwidget.h"
#include "views/schedulewidget.h"
#include "widgets/images.h"
#include "widgets/stackedwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <linux/capability.h>
#include <optional>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Lets the enum be a column of cardGeometry_data(): QTest stores row values as QVariant and needs
// the type declared before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(HomeWidget::Card)

namespace {

using TestSupport::makeEvent;

// Starts the real program with the given data folder and configuration folder, past its first-use
// question unless `firstUse`, offscreen; `lang`, when given, is its locale, and `extra` holds
// further variables.
void startProgram(QProcess* program, const QString& data, const QString& config, const QString& lang = QString(),
                  const QList<QPair<QString, QString>>& extra = {}, bool firstUse = false)
{
    // Organisation and application name form the path under XDG_CONFIG_HOME where the program
    // looks for its settings. Other keys already in that file survive, so a test may seed its own
    // values before calling startProgram(). The sync() puts the file on disk before the process
    // starts and reads it.
    if (!firstUse) {
        QSettings seeded(config + "/Corvalis prod/Velmora.conf", QSettings::IniFormat);
        seeded.setValue("first_use", "false");
        seeded.sync();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert() replaces an inherited value, so the program gets these folders even if the test's
    // own environment names others.
    env.insert("VELMORA_DATA_DIR", data);
    env.insert("XDG_CONFIG_HOME", config);
    if (!lang.isEmpty()) {
        env.insert("LC_ALL", lang);
        env.insert("LANG", lang);
    }
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // These go in last, so a test can override any of the variables set above.
    for (const auto& variable : extra)
        env.insert(variable.first, variable.second);
    program->setProcessEnvironment(env);
    // Debug lines go to stderr; merging the channels lets the callers find them with a plain
    // readAll().
    program->setProcessChannelMode(QProcess::MergedChannels);
    program->start(QStringLiteral(VELMORA_BINARY), QStringList());
}

// Times on one fixed day, so that tests passing them to refresh() do not depend on the clock.
QDateTime at(int h, int mi, int s = 0)
{
    return QDateTime(QDate(2011, 3, 7), QTime(h, mi, s));
}

// Makes a small plain file at `path`. A failed check returns from this helper only: the test is
// marked as failed, but its remaining lines still run.
void writeFile(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Declared ahead because tests use it before its definition further down. Both stand in the
// unnamed namespace of the same source file, so they are one function.
QStringList menuTexts(QMainWindow* window);

// A test that needs its own process compares this variable with its mode word, "size-limit" or
// "dialog". On a match it does the real work and returns; otherwise it calls passesInChild(). The
// return matters: without it the child would go on to start a child of its own.
const QByteArray ChildMode = "VELMORA_TEST_CHILD";

// Runs the test function `function` again in a process of its own, with $VELMORA_TEST_CHILD set
// to `mode`, where it must pass.
void passesInChild(const QString& mode, const QString& function)
{
    // The test program takes function names as arguments and then runs just those, so the child
    // repeats one test. As with any helper using QVERIFY, a failure here does not end the calling
    // function, which is why the callers make this their last statement.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ChildMode), mode);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    // Killed by a signal, the child would end with a crash instead.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // An exit code of 0 is not enough, since a skipped test gives it too. The empty parentheses
    // match a function without data rows; with rows, QTest writes the row's name between them.
    QVERIFY(output.contains("PASS   : TestApp::" + function.toUtf8() + "()"));
}

// Whether a debugger run by the program's user, without the power to trace any process, may attach
// to the process `pid`; nothing when that cannot be tried. Root has that power (CAP_SYS_PTRACE):
// the attempt is made from a thread that has put it aside. The process is seized, not stopped, and
// let go when that thread ends.
std::optional<bool> debuggerMayAttach(qint64 pid)
{
    // Stays empty when the capability calls fail, which keeps "could not be tried" apart from "was
    // refused".
    std::optional<bool> attached;
    // Linux keeps capabilities per thread, and these raw system calls change the calling thread
    // alone. The rest of the test process therefore keeps whatever power it had.
    std::thread tracer([pid, &attached] {
        // Process id 0 in the header means the calling thread. Version 3 spreads the capability
        // sets over more than one 32-bit word, hence the array that follows.
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, caps) != 0)
            return;
        // CAP_SYS_PTRACE is capability 19, so it sits in word 0 under the mask 1 << 19. Clearing
        // the effective bit is enough, as that is the set the kernel consults for a permission
        // check.
        caps[CAP_TO_INDEX(CAP_SYS_PTRACE)].effective &= ~CAP_TO_MASK(CAP_SYS_PTRACE);
        if (::syscall(SYS_capset, &header, caps) != 0)
            return;
        attached = ::ptrace(PTRACE_SEIZE, pid_t(pid), nullptr, nullptr) == 0;
    });
    // The thread writes `attached` by reference, so it must have ended before the value is read.
    // Its end also detaches the traced process.
    tracer.join();
    return attached;
}

// The line of /proc/<process>/limits about core files, with its spaces simplified.
QByteArray coreFileLimit(const QString& process)
{
    // `process` is a process id or "self" for the test process. simplified() collapses the padded
    // columns, so a soft and a hard limit of 0 read "Max core file size 0 0 bytes". A file that
    // cannot be opened or lacks the line gives an empty array.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(process));
    if (!limits.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max core file size"))
            return line.simplified();
    }
    return QByteArray();
}

// Searches all descendants for an exact match and returns the first, or null. Hidden labels are
// found too: callers that care whether the text can be seen must check isHidden() themselves.
QLabel* labelShowing(QWidget* parent, const QString& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// While it lives, takes the file URLs that the program asks the desktop to open, so that no
// application opens during a test.
class OpenedFiles : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by its name, "open", so that slot must keep its name and its QUrl
    // parameter. The registration holds for the whole process, and the destructor gives the scheme
    // back to the desktop.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // The URLs in the order they were asked for; a test compares the entire list, so an unwanted
    // second opening shows as well.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// QTest runs the private slots as tests in the order of their declaration, apart from the special
// ones: initTestCase() once before everything, init() before each test and each of its data rows,
// and a slot ending in _data to fill the rows of its namesake. A new test must be declared among
// these slots to be run at all.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void dialogsFitPhone_data();
    void dialogsFitPhone();
    void initTestCase();
    void init();

    void language_data();
    void language();
    void translation_data();
    void translation();

    void programStarts_data();
    void programStarts();
    void fileSizeLimitFailsSaves();
    void startsPastAFifo_data();
    void startsPastAFifo();
    void commandLine_data();
    void commandLine();
    void closesOnTerminationSignals_data();
    void closesOnTerminationSignals();
    void terminationSignalEndsDialogs();
    void memoryStaysPrivate_data();
    void memoryStaysPrivate();
    void startLoadsNoImagePlugin();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();
    void styleKeepsMenuOverflowIcons();
    void windowShowsTheApplicationIcon();
    void picturesFollowTheScreenDensity_data();
    void picturesFollowTheScreenDensity();
    void picturesAtDoubleDensity();
    void firstUseAskedOnce_data();
    void firstUseAskedOnce();
    void menuStoresAutoUpdate();
    void menuStartsTimetableImport();
    void windowLoadsTimetable();

    void windowStartsWithWhatCouldBeRead();
    void damagedFileKeptAndTold_data();
    void damagedFileKeptAndTold();
    void viewWindowsStack();
    void removalInEventViewRedrawsWeek();
    void exportReportsItsOutcome_data();
    void exportReportsItsOutcome();
    void cardGeometry_data();
    void cardGeometry();
    void dashboardPlacesHeader();

    void headerStates();
    void headerFollowsTheStore();

private:
    // One folder for the entire run, removed with this object. init() deletes schedule.xml from it
    // and nothing else, so a test that leaves other files there must allow for finding them again
    // in its next row.
    QTemporaryDir dataDir;
};

// translation() depends on the logging rule set here: it announces a debug message with
// ignoreMessage(), and QTest fails a test whose announced message never comes.
void TestApp::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The start-up's debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.app.debug=true"));
}

// Runs before each data row, not just each test. Clearing the settings also clears "first_use", so
// after it a new Window would ask its question again; without a stored timetable it starts empty.
void TestApp::init()
{
    QSettings().clear();
    QFile::remove(dataDir.filePath("schedule.xml"));
}

void TestApp::language_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("fr_CH") << "fr_CH" << "fr";
    QTest::newRow("fr_FR") << "fr_FR" << "fr";
    QTest::newRow("en_GB") << "en_GB" << "en";
    QTest::newRow("de_CH") << "de_CH" << "de";
    QTest::newRow("POSIX") << "C" << "C";
    // The cut is at the first underscore: "sr_RS_latin" gives "sr", where a cut at the last one
    // would give "sr_RS". A locale without an underscore, such as "C" above, stays whole.
    QTest::newRow("two underscores") << "sr_RS_latin" << "sr";
}

void TestApp::language()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(Startup::languageOf(locale), language);
}

void TestApp::translation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("menu");  // two of its entries
    QTest::addColumn<QString>("noEvent");
    const QStringList french = {QStringLiteral("Mise \u00e0 jour automatique"), QStringLiteral("\u00c0 propos")};
    const QString frenchNoEvent = QStringLiteral("Aucune activit\u00e9 actuellement.");
    const QStringList german = {"Automatisch aktualisieren", "Info"};
    const QStringList english = {"Auto update", "About"};
    QTest::newRow("fr_CH") << "fr_CH" << true << french << frenchNoEvent;
    QTest::newRow("fr_FR") << "fr_FR" << true << french << frenchNoEvent;
    QTest::newRow("de_CH") << "de_CH" << true << german << "Zurzeit kein Termin.";
    QTest::newRow("de_DE") << "de_DE" << true << german << "Zurzeit kein Termin.";
    QTest::newRow("de_AT") << "de_AT" << true << german << "Zurzeit kein Termin.";
    QTest::newRow("de") << "de" << true << german << "Zurzeit kein Termin.";
    // English has a file of its own for the plural forms.
    QTest::newRow("en_GB") << "en_GB" << true << english << "No current event.";
    // Where no translation is loaded, the window shows the texts of the source code, so the last
    // two rows expect English although `loaded` is false.
    QTest::newRow("POSIX") << "C" << false << english << "No current event.";
    QTest::newRow("Spanish") << "es_ES" << false << english << "No current event.";
}

void TestApp::translation()
{
    QFETCH(QString, locale);
    QFETCH(bool, loaded);
    QFETCH(QStringList, menu);
    QFETCH(QString, noEvent);

    // Must come before the Window is built, or its constructor would wait for an answer to the
    // first-use question.
    QSettings().setValue("first_use", "false");
    QTranslator translator;
    // Besides keeping the line out of the log, this requires it: the row fails if the message with
    // exactly this text is not written.
    QTest::ignoreMessage(QtDebugMsg, loaded ? "translation loaded" : "translation not loaded");
    QCOMPARE(Startup::installTranslation(&translator, locale), loaded);

    {
        // The inner block destroys the window before the translator is removed, so the window is
        // never retranslated while the test ends.
        Window window;
        for (const QString& entry : menu)
            QVERIFY2(TestSupport::menuAction(&window, entry), qPrintable(entry));
        auto* header = window.findChild<HeaderWidget*>();
        QVERIFY(header);
        QVERIFY(labelShowing(header, noEvent));
    }
    // Keeps the language of this row from reaching later tests. Where nothing was installed the
    // call simply has no effect.
    QCoreApplication::removeTranslator(&translator);
}

void TestApp::programStarts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("line");
    QTest::newRow("fr_CH") << "fr_CH.UTF-8" << "translation loaded";
    QTest::newRow("de_CH") << "de_CH.UTF-8" << "translation loaded";
    QTest::newRow("en_GB") << "en_GB.UTF-8" << "translation loaded";
    // A language Velmora has no texts in speaks English, with its plural forms.
    QTest::newRow("POSIX") << "C" << "translation loaded";
}

void TestApp::programStarts()
{
    QFETCH(QString, lang);
    QFETCH(QString, line);

    // A first run on a device whose data folder and its parents do not exist yet.
    QTemporaryDir home;
    // The trailing slash lets file names be appended directly, as in data + "schedule.xml" below.
    const QString data = home.filePath("deep/er/data/");
    // Declared after `home`, hence destroyed before it. QProcess kills a program that still runs
    // when it is destroyed, so a check that returns early leaves no process behind and the folder
    // goes last.
    QProcess program;
    startProgram(&program, data, home.filePath("config"), lang, {{"QT_LOGGING_RULES", "velmora.app.debug=true"}});
    QVERIFY(program.waitForStarted());
    // The folder's appearance marks that the start has got past its translation, whose debug line
    // is therefore already written when the program is killed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data).isDir(), 10000);
    QCOMPARE(program.state(), QProcess::Running);
    // An outright kill gives the program no chance to save on closing, so the check for
    // schedule.xml at the end is about what the start alone writes.
    program.kill();
    program.waitForFinished();
    const QByteArray output = program.readAll();
    // Its category's name comes first.
    const QByteArray written = "velmora.app: " + line.toUtf8();
    if (!output.contains(written + '\n'))
        qWarning().noquote() << output;
    // Looks for a whole line: at the very beginning of the output, or between two line breaks.
    QVERIFY(output.startsWith(written) || output.contains('\n' + written + '\n'));
    QVERIFY(!QFile::exists(data + "schedule.xml"));
}

void TestApp::fileSizeLimitFailsSaves()
{
    if (qEnvironmentVariable(ChildMode) == QLatin1String("size-limit")) {
        // In a process of its own, prepared as the program prepares itself at start-up (from the
        // signal's default, whatever this test's parent left), a save beyond the file-size limit
        // fails and leaves the file it would have replaced.
        std::signal(SIGXFSZ, SIG_DFL);
        // Has to follow the reset to SIG_DFL. In the opposite order the reset would undo what
        // prepareProcess() arranged, and the oversized write would kill the process.
        Startup::prepareProcess();
        const QString file = dataDir.filePath("limited.xml");
        const QDateTime start(QDate(2011, 3, 7), QTime(8, 15));
        Schedule small(QVector<Event>{makeEvent("Kept", start, start.addSecs(3600))}, nullptr);
        small.setFileName(file);
        QVERIFY(small.save());
        // The saved file serves twice: its size sets the limit below, and its bytes are what must
        // still be there after the failed save.
        const QByteArray before = TestSupport::readAll(file);
        QVector<Event> many;
        for (int i = 0; i < 500; ++i)
            many << makeEvent(QStringLiteral("Course %1").arg(i), start, start.addSecs(3600));
        Schedule big(many, nullptr);
        big.setFileName(file);
        // The former limit is kept to be put back. Just the soft limit is lowered, which a process
        // may raise again up to its hard limit without special rights.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limit = old;
        // One event fits in this size with 100 bytes to spare, while 500 events go far beyond it,
        // so the save fails in the middle of writing and not at opening.
        limit.rlim_cur = rlim_t(before.size() + 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = big.save();
        // Restored before the results are checked, because the limit applies to all files the
        // process writes, a test log included.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY(!saved);
        QCOMPARE(TestSupport::readAll(file), before);
        return;
    }
    // Killed by SIGXFSZ, the child would end with a crash.
    passesInChild("size-limit", "fileSizeLimitFailsSaves");
}

void TestApp::startsPastAFifo_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("FIFO") << false;
    QTest::newRow("link to a FIFO") << true;
}

void TestApp::startsPastAFifo()
{
    QFETCH(bool, link);

    QTemporaryDir home;
    const QString data = home.filePath("data/");
    QVERIFY(QDir().mkpath(data));
    const QString file = data + "schedule.xml";
    // Without a link the FIFO itself is schedule.xml. With one, it lies outside the data folder
    // and schedule.xml is a symbolic link to it, so testing only the directory entry's own type
    // would miss it.
    const QString fifo = link ? home.filePath("fifo") : file;
    // Mode 0600 lets the program's user open it, so the test does not pass merely because access
    // was denied.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (link)
        QVERIFY(QFile::link(fifo, file));
    QProcess program;
    // The variable makes the program end by itself after its first paint. A start that hangs on
    // the FIFO then shows as a timeout instead of looking like a program that is running normally.
    startProgram(&program, data, home.filePath("config"), QString(), {{"VELMORA_QUIT_AFTER_FIRST_PAINT", "1"}});
    // Reading the FIFO would wait for a writer for ever, before the window ever shows.
    const bool finished = program.waitForFinished(60000);
    if (!finished || program.exitCode() != 0)
        qWarning().noquote() << program.readAll();
    QVERIFY(finished);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Nothing was made of it: no timetable written in its place, no damaged copy.
    struct stat status = {};
    // stat() looks at the FIFO's own path, also in the link row. The next checks see to it that
    // the FIFO is still one and that schedule.xml is still a link or not, as before.
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    QCOMPARE(QFileInfo(file).isSymLink(), link);
    // QDir leaves FIFOs out of a listing unless QDir::System is given. With it, the list must hold
    // schedule.xml and nothing else, which rules out a copy under another name.
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{"schedule.xml"});
}

void TestApp::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("display");  // whether the run gets a platform of its own
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out");  // %d: the data folder, %s: the settings file
    QTest::addColumn<QStringList>("err");

    const QStringList english = {"Usage: ", "Data folder: %d (VELMORA_DATA_DIR chooses another)\n",
                                 "Settings file: %s\n", "-h, --help", "Show the version and exit."};
    const QStringList french = {"Utilisation : ", QStringLiteral("Dossier des donn\u00e9es : %d "),
                                QStringLiteral("Fichier des r\u00e9glages : %s\n"),
                                "Affiche cette aide et quitte.", "Affiche la version et quitte."};
    // Each text in `out` and `err` must occur somewhere in its stream, not make up all of it. An
    // empty `out` demands an empty stdout, while an empty `err` demands nothing.
    QTest::newRow("help") << QStringList{"--help"} << "en_GB.UTF-8" << false << 0 << english << QStringList();
    const QStringList german = {"Aufruf: ", QStringLiteral("Datenordner: %d (VELMORA_DATA_DIR w\u00e4hlt einen anderen)\n"),
                                "Einstellungsdatei: %s\n", "Optionen:", "Diese Hilfe anzeigen und beenden."};
    QTest::newRow("-h in French") << QStringList{"-h"} << "fr_CH.UTF-8" << false << 0 << french << QStringList();
    QTest::newRow("help in German") << QStringList{"--help"} << "de_CH.UTF-8" << false << 0 << german
                                    << QStringList();
    QTest::newRow("version") << QStringList{"--version"} << "fr_FR.UTF-8" << false << 0
                             << QStringList{"Velmora " VELMORA_VERSION "\n"} << QStringList();
    QTest::newRow("-v") << QStringList{"-v"} << "C" << false << 0 << QStringList{"Velmora " VELMORA_VERSION "\n"}
                        << QStringList();
    // From here on the rows are mistakes in the command line: the exit code is 1, the message goes
    // to stderr, and stdout must stay empty.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "en_GB.UTF-8" << true << 1 << QStringList()
                                    << QStringList{"velmora: Unknown option 'bogus'.\n", "\"velmora --help\""};
    QTest::newRow("unknown option in French")
        << QStringList{"--bogus"} << "fr_CH.UTF-8" << true << 1 << QStringList()
        << QStringList{"velmora: Option inconnue", QStringLiteral("Essayez \u00ab velmora --help \u00bb")};
    // An Austrian locale, to check that the German texts serve it as well.
    QTest::newRow("unknown option in German")
        << QStringList{"--bogus"} << "de_AT.UTF-8" << true << 1 << QStringList()
        << QStringList{"velmora: Unbekannte Option 'bogus'.\n", "Weitere Informationen mit \"velmora --help\"."};
    QTest::newRow("argument") << QStringList{"timetable.xml"} << "en_GB.UTF-8" << true << 1 << QStringList()
                              << QStringList{"velmora: Unexpected argument: timetable.xml\n"};
}

void TestApp::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);

    QTemporaryDir home;
    const QString data = home.filePath("data/");
    const QString config = home.filePath("config");
    QProcess program;
    // Set up by hand instead of through startProgram(), which would write a settings file, choose
    // the offscreen platform for every run and merge the two streams that are told apart here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_DATA_DIR", data);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("LC_ALL", lang);
    env.insert("LANG", lang);
    // Help and version answer without any window system, as in a terminal without a display.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (display)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VELMORA_BINARY), arguments);
    QVERIFY(program.waitForFinished(30000));
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // Put together once, so that any failing check below can show all the program wrote.
    const QByteArray shown = ("\nstdout:\n" + stdOut + "\nstderr:\n" + stdErr).toUtf8();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == exitCode, shown.constData());
    // Iterates over copies, since the placeholders are replaced in place. With a data folder of
    // /tmp/x/data/, "Data folder: %d (" becomes "Data folder: /tmp/x/data/ (".
    for (QString expected : out) {
        expected.replace("%d", data).replace("%s", config + "/Corvalis prod/Velmora.conf");
        QVERIFY2(stdOut.contains(expected), (expected.toUtf8() + " missing" + shown).constData());
    }
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    for (const QString& expected : err)
        QVERIFY2(stdErr.contains(expected), (expected.toUtf8() + " missing" + shown).constData());
    // The program itself never started.
    QVERIFY(!QFileInfo::exists(data));
}

void TestApp::closesOnTerminationSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("firstUse");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM during the first-use question") << int(SIGTERM) << true;
    QTest::newRow("SIGINT during the first-use question") << int(SIGINT) << true;
    QTest::newRow("SIGHUP during the first-use question") << int(SIGHUP) << true;
}

// With a signal's default action the program would be killed and report a crash. A normal exit
// with code 0 therefore shows that it caught the signal and left in order, both from the main loop
// and while the first-use question waits.
void TestApp::closesOnTerminationSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, firstUse);

    QTemporaryDir home;
    const QString data = home.filePath("data/");
    QProcess program;
    // The first-use question's debug line says when it is up.
    startProgram(&program, data, home.filePath("config"), QString(), {{"QT_LOGGING_RULES", "velmora.app.debug=true"}},
                 firstUse);
    QVERIFY(program.waitForStarted());
    if (firstUse) {
        // The question is up while the main window is built, before the main loop runs.
        QByteArray output;
        // The expression is evaluated again at each try. Appending what readAll() returns keeps
        // the earlier output, so the line is found even when it arrives in two pieces.
        QTRY_VERIFY_WITH_TIMEOUT((output += program.readAll()).contains("Waiting for the first-use answer."), 20000);
    } else {
        // The data folder is made just before the window shows and the event loop runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(data).isDir(), 10000);
    }
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        qWarning().noquote() << program.readAll();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestApp::terminationSignalEndsDialogs()
{
    if (qEnvironmentVariable(ChildMode) == QLatin1String("dialog")) {
        // Done inside the child, as it changes what signals do to the entire process.
        Startup::quitOnTerminationSignals();
        // Differs from QDialog::Rejected, which is 0, so the comparison below cannot pass if the
        // box never ran.
        int result = -2;
        // Delayed until the main loop runs, so the box opens its own loop inside that one. A
        // single signal then has two loops to end: the box's and the application's.
        QTimer::singleShot(0, [&result] {
            // Two buttons that both accept: the box has no answer for being closed, and refuses it.
            QMessageBox box(QMessageBox::Question, "Question", "Which one?", QMessageBox::Ok | QMessageBox::Save);
            // Fires once the box's loop is running, so the signal arrives while the box is open.
            QTimer::singleShot(0, &box, [] { ::raise(SIGTERM); });
            result = box.exec();
        });
        // A box left open ends the loop with another code, instead of hanging the test.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
        // Code 0 stands for an orderly quit, 1 for the timer above. That timer's 30 seconds lie
        // below the 60 that passesInChild() waits, so a stuck box is reported by the child itself.
        QCOMPARE(QApplication::exec(), 0);
        // A pressed button would give its own StandardButton value; Rejected means that the box
        // was ended without an answer.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(Startup::terminationRequested());
        return;
    }
    // The signal handlers stay with the process that sets them.
    passesInChild("dialog", "terminationSignalEndsDialogs");
}

void TestApp::memoryStaysPrivate_data()
{
    QTest::addColumn<QString>("allow");  // $VELMORA_ALLOW_CORE_DUMPS, unset when null
    QTest::addColumn<bool>("dumpable");
    // A null string leaves the variable unset, which must have the same effect as setting it to
    // "0".
    QTest::newRow("by default") << QString() << false;
    QTest::newRow("VELMORA_ALLOW_CORE_DUMPS=0") << "0" << false;
    QTest::newRow("VELMORA_ALLOW_CORE_DUMPS=1") << "1" << true;
}

void TestApp::memoryStaysPrivate()
{
    QFETCH(QString, allow);
    QFETCH(bool, dumpable);

    CampusSim::Server sim;
    QVERIFY(sim.start());
    QTemporaryDir home;
    // Written before startProgram(), which adds "first_use" to the same file and keeps these keys.
    // The host setting sends the metro card to the simulated server, and automatic updates make it
    // load without a click.
    QSettings seeded(home.filePath("config/Corvalis prod/Velmora.conf"), QSettings::IniFormat);
    seeded.setValue("hosts/transit", sim.httpHost());
    seeded.setValue("auto_update", true);
    seeded.sync();
    QList<QPair<QString, QString>> extra;
    if (!allow.isNull())
        extra.append({"VELMORA_ALLOW_CORE_DUMPS", allow});
    QProcess program;
    startProgram(&program, home.filePath("data/"), home.filePath("config"), QString(), extra);
    QVERIFY(program.waitForStarted());

    // The web engine's helper processes start under a parent that cannot be dumped: the metro card
    // asks for its second direction once the page of the first has been read.
    const auto departurePages = [&sim] { return sim.requestLog().filter("/htr.php").size(); };
    // Also stops waiting when the program has ended, so a crash fails the count below at once
    // instead of after 90 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(departurePages() >= 2 || program.state() != QProcess::Running, 90000);
    if (departurePages() < 2)
        qWarning().noquote() << program.readAll();
    // One page for each direction. With both served, the web engine has really been at work by the
    // time the process is examined.
    QCOMPARE(departurePages(), 2);

    const QString pid = QString::number(program.processId());
    const std::optional<bool> attached = debuggerMayAttach(program.processId());
    // Without a value the attempt could not be made, and the comparison after it would say nothing
    // about the program.
    QVERIFY(attached.has_value());
    QCOMPARE(*attached, dumpable);
    // When dumps are allowed, the program must show the limit it inherited, which is that of this
    // test process, read through "self". Otherwise both the soft and the hard limit must be 0.
    QCOMPARE(coreFileLimit(pid), dumpable ? coreFileLimit("self") : QByteArray("Max core file size 0 0 bytes"));

    // Seized and let go, the program still ends when asked.
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// Every picture a start reads has its format named, and the menu bar's arrow is the bundle's: a
// picture read through Qt's guess of its format would load every image plugin of the system
// before the first paint. (The plugin folder's list is read all the same.) Nor does a start
// without automatic updates ask the system's reachability, whose backends are plugins too.
void TestApp::startLoadsNoImagePlugin()
{
    QTemporaryDir home;
    QProcess program;
    // QT_DEBUG_PLUGINS makes Qt's plugin loader report what it scans and loads. Those lines arrive
    // in the merged output, which the loop below goes through one by one.
    startProgram(&program, home.filePath("data/"), home.filePath("config"), QString(),
                 {{"VELMORA_QUIT_AFTER_FIRST_PAINT", "1"}, {"QT_DEBUG_PLUGINS", "1"}});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray output = program.readAll();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The plugin loader does speak: the platform plugin is loaded on every start.
    QVERIFY2(output.contains("plugins/platforms/libqoffscreen.so\" loaded library"), output.left(2000).constData());
    for (const QByteArray& line : output.split('\n')) {
        QVERIFY2(!(line.contains("imageformats/") && line.contains("loaded library")), line.constData());
        // Stricter than the check before it: the mere mention of this plugin folder fails, as its
        // plugins should not even be looked for.
        QVERIFY2(!line.contains("plugins/networkinformation"), line.constData());
    }
}

void TestApp::qtTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("no");
    // The ampersand belongs to the expected text: it marks the button's keyboard shortcut in Qt's
    // own translation.
    QTest::newRow("fr_CH") << "fr_CH" << "&Non";
    QTest::newRow("de_CH") << "de_CH" << "&Nein";
    QTest::newRow("de_AT") << "de_AT" << "&Nein";
}

void TestApp::qtTextsFollowTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, no);
    QTranslator qt;
    // Installed before the box is built, so that its standard buttons take their texts from this
    // translation.
    QVERIFY(Startup::installQtTranslation(&qt, locale));
    QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::No)->text(), no);
    QCoreApplication::removeTranslator(&qt);
    QTranslator none;
    // An unknown locale must be answered with false rather than with some other language.
    QVERIFY(!Startup::installQtTranslation(&none, "xx_XX"));
}

// Menu entries that do not fit go behind an arrow, which the program's style draws from the
// bundle at the size of the platform style's own.
void TestApp::styleKeepsMenuOverflowIcons()
{
    // The icon is fetched before installStyle(), because afterwards QApplication::style() is the
    // program's own style and the platform's version could no longer be asked for through it.
    const QStyle* before = QApplication::style();
    const QIcon qtOwn = before->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Changes the style of the whole application and is not undone here, so tests that run later
    // see it too.
    Startup::installStyle();
    QVERIFY(qobject_cast<IconStyle*>(QApplication::style()));
    for (auto pixmap : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = QApplication::style()->standardIcon(pixmap);
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16, 16).isNull());
    }
    // The replacement must have the size of the original, or the arrow would take a different
    // amount of room in the menu bar.
    QCOMPARE(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).size(),
             qtOwn.pixmap(16, 16).size());
    // Everything else is the platform style's.
    QVERIFY(!QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).isNull());

    QSettings().setValue("first_use", "false");
    Window window;
    // Half the width all the entries need.
    window.resize(window.menuBar()->sizeHint().width() / 2, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The object name is the one Qt itself gives to the menu bar's overflow button.
    auto* arrow = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(arrow);
    // The arrow appears when the menu bar has been laid out for the narrow window, which may take
    // another turn of the event loop.
    QTRY_VERIFY(arrow->isVisible());
    QCOMPARE(arrow->icon().pixmap(16, 16).toImage(),
             Images::pixmap(QStringLiteral(":/images/menumore.png"), 1.0).toImage());
}

void TestApp::windowShowsTheApplicationIcon()
{
    // Comes before the Window is built, which has no icon of its own set here and shows the
    // application's.
    Startup::setDesktopIdentity();
    // The desktop entry that gets installed carries the name the windows announce.
    QVERIFY(QFile::exists(QStringLiteral(TEST_DATA_DIR "/../../resources/desktop/")
                          + QGuiApplication::desktopFileName() + QStringLiteral(".desktop")));

    QSettings().setValue("first_use", "false");
    Window window;
    const QIcon icon = window.windowIcon();
    QList<QSize> sizes;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        sizes << QSize(size, size);
    // Compares the complete list, so a missing, additional or reordered size fails.
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes)
        QCOMPARE(icon.pixmap(size).size(), size);
    // The icon belongs to the application rather than to the window, so it is cleared for the
    // tests that follow.
    QApplication::setWindowIcon(QIcon());
}

void TestApp::picturesFollowTheScreenDensity_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("pictureRatio");

    QTest::newRow("strip at 1x") << ":/images/dot.png" << 1.0 << QSize(918, 60) << 1.0;
    QTest::newRow("strip at 2x") << ":/images/dot.png" << 2.0 << QSize(1836, 120) << 2.0;
    // A density between the two picks the larger picture, to be scaled down: 1836 x 120 pixels at
    // ratio 2.0 take up 918 x 60, just as the 1x strip does.
    QTest::newRow("strip at 150 %") << ":/images/dot.png" << 1.5 << QSize(1836, 120) << 2.0;
    QTest::newRow("marker at 1x") << ":/images/singledot.png" << 1.0 << QSize(54, 64) << 1.0;
    QTest::newRow("marker at 2x") << ":/images/singledot.png" << 2.0 << QSize(108, 128) << 2.0;
    // With no doubled picture to be had, the plain one is used and keeps ratio 1.0. Marking it 2.0
    // would halve its size on the screen to 16 x 16.
    QTest::newRow("no @2x copy") << ":/images/appicon/32.png" << 2.0 << QSize(32, 32) << 1.0;
    QTest::newRow("icon size") << ":/images/appicon/32.png" << 1.0 << QSize(32, 32) << 1.0;
}

void TestApp::picturesFollowTheScreenDensity()
{
    QFETCH(QString, resource);
    QFETCH(qreal, screenRatio);
    QFETCH(QSize, pixels);
    QFETCH(qreal, pictureRatio);

    const QPixmap picture = Images::pixmap(resource, screenRatio);
    QCOMPARE(picture.size(), pixels);
    QCOMPARE(picture.devicePixelRatio(), pictureRatio);
    // Whatever the screen, the picture takes the same room.
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(pixels) / pictureRatio);
}

// At two device pixels per pixel the metro card draws the @2x strip and marker, laid out at the
// size of the 1x ones, and the menu bar's arrow is the @2x one. Run in a child process of this
// test, with Qt scaling its screen.
void TestApp::picturesAtDoubleDensity()
{
    // Qt reads the scale factor from the environment as the application starts, so it cannot be
    // changed in this process. The child gets it set to 2 and passes this branch by; on a screen
    // that is already this dense the checks run directly.
    if (qApp->devicePixelRatio() < 2) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"picturesAtDoubleDensity"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // Makes sure that the child really ran the test and passed it, as exit code 0 alone would
        // also come from a skipped one.
        QVERIFY2(output.contains("PASS   : TestApp::picturesAtDoubleDensity()"), output.constData());
        return;
    }
    TsolWidget card(nullptr, true);
    for (const auto& [name, size] : {std::pair("strip", QSize(918, 60)), std::pair("marker", QSize(54, 64))}) {
        const auto* label = card.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        // A label's size counts device-independent pixels and a pixmap's size real ones. The
        // strip's label is thus 918 x 60 while the picture in it is 1836 x 120.
        QCOMPARE(label->size(), size);
        QCOMPARE(label->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(label->pixmap().size(), size * 2);
    }
    // The size asked for is in device-independent pixels; on this screen the icon has to answer
    // with the picture of ratio 2.0.
    const QPixmap arrow = IconStyle().standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(16, 10));
    QCOMPARE(arrow.devicePixelRatio(), 2.0);
    QCOMPARE(arrow.toImage(), Images::pixmap(QStringLiteral(":/images/menumore.png"), 2.0).toImage());
}

void TestApp::firstUseAskedOnce_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
    // -1 is no button: it has the test close the box, which must count as a no.
    QTest::newRow("closed") << -1 << false;
}

void TestApp::firstUseAskedOnce()
{
    QFETCH(int, answer);
    QFETCH(bool, autoUpdate);

    QString title;
    QString text;
    // Starts as the opposite of what is expected, so the check below fails if the box never came.
    bool defaultButton = true;
    TestSupport::DialogAnswerer dialogs;
    // Set up before the Window exists, because the question runs inside its constructor and would
    // otherwise find nobody to answer it.
    dialogs.messageBox([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        defaultButton = box->defaultButton() != nullptr;
        if (answer < 0)
            box->reject();
        else
            box->button(QMessageBox::StandardButton(answer))->click();
    });
    {
        Window window;
        QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
        QCOMPARE(title, QStringLiteral("Welcome to Velmora !"));
        QCOMPARE(text, QStringLiteral("Do you want to enable automaticinformations update ?"));
        // No default button means that pressing Enter by habit does not choose for the user.
        QVERIFY(!defaultButton);
        QCOMPARE(TestSupport::menuAction(&window, "Auto update")->isChecked(), autoUpdate);
        QCOMPARE(QSettings().value("auto_update").toBool(), autoUpdate);
        // Stored in all three cases, closing the box included; this is what keeps the next start
        // from asking again.
        QCOMPARE(QSettings().value("first_use").toString(), QStringLiteral("false"));
    }

    // The next start asks nothing and keeps the choice. The question is asked while the window
    // is built, so once it stands, anything asked has been seen.
    TestSupport::DialogAnswerer nothingAsked;
    Window again;
    QVERIFY2(nothingAsked.problems().isEmpty(), qPrintable(nothingAsked.problems()));
    // No answer was prepared for this window, so a dialog would show up here by its title and
    // text.
    QCOMPARE(nothingAsked.seen(), QStringList());
    QCOMPARE(TestSupport::menuAction(&again, "Auto update")->isChecked(), autoUpdate);
}

// The choice is stored, and the dashboard tells it to each card that refreshes by itself.
void TestApp::menuStoresAutoUpdate()
{
    QSettings().setValue("first_use", "false");
    Window window;
    auto* metro = window.dashboard()->findChild<TsolWidget*>();
    auto* campusCard = window.dashboard()->findChild<CamiproWidget*>();
    auto* menus = window.dashboard()->findChild<RestoButton*>();
    QVERIFY(metro && campusCard && menus);
    // Asks the three cards directly, because a stored setting alone would not show that the
    // dashboard passed the choice on.
    const auto cardsFollow = [&](bool on) {
        return metro->autoUpdate() == on && campusCard->autoUpdate() == on && menus->autoUpdate() == on;
    };
    QAction* autoUpdate = TestSupport::menuAction(&window, "Auto update");
    QVERIFY(autoUpdate && autoUpdate->isCheckable());
    // init() has cleared the settings, so a missing "auto_update" must count as off.
    QVERIFY(!autoUpdate->isChecked());
    QVERIFY(cardsFollow(false));
    autoUpdate->trigger();
    QCOMPARE(QSettings().value("auto_update").toBool(), true);
    QVERIFY(cardsFollow(true));
    autoUpdate->trigger();
    QCOMPARE(QSettings().value("auto_update").toBool(), false);
    QVERIFY(cardsFollow(false));
}

void TestApp::menuStartsTimetableImport()
{
    QSettings().setValue("first_use", "false");
    Window window;
    QCOMPARE(menuTexts(&window), QStringList({"Auto update", "Schedule settings", "Camipro settings", "Reload TSOL", "Reminders", "About"}));
    QString label;
    TestSupport::DialogAnswerer dialogs;
    // The week chooser is cancelled, so the import ends before any download is attempted.
    dialogs.input([&](QInputDialog* dialog) {
        label = dialog->labelText();
        dialog->reject();
    });
    // The chooser is modal: trigger() returns after it has been closed, and the results can be
    // checked straight away.
    TestSupport::menuAction(&window, "Schedule settings")->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(label, QStringLiteral("How many weeks do you wish to download ?"));
    // Cancelling leaves the window with the same message as a failed download, and with it the way
    // to try again.
    QVERIFY(labelShowing(&window, "Internet schedule download failed.\nPress to retry."));
}

// The last check asks about the entire process, since the web engine is created once for all. It
// holds as long as no earlier test in this process has loaded a page.
void TestApp::windowLoadsTimetable()
{
    QSettings().setValue("first_use", "false");
    // The event began ten minutes ago and lasts another hour, so it is the current one however
    // long the test takes.
    const QDateTime now = QDateTime::currentDateTime();
    Schedule stored(QVector<Event>{makeEvent("Going on", now.addSecs(-600), now.addSecs(3600))}, nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());

    Window window;
    QCOMPARE(window.timetable()->size(), 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmora"));
    // The main window is not deleted on closing, unlike the view windows that checkStacked() looks
    // at. Here it lives on the stack, where such a deletion would be an error.
    QCOMPARE(window.testAttribute(Qt::WA_DeleteOnClose), false);
    QVERIFY(!window.styleSheet().isEmpty());
    QVERIFY(labelShowing(window.findChild<HeaderWidget*>(), "Going on"));
    // Start-up never pays for the web engine; the first page load does.
    QVERIFY(!WebPage::engineCreated());
}

void TestApp::windowStartsWithWhatCouldBeRead()
{
    QSettings().setValue("first_use", "false");
    const QDateTime now = QDateTime::currentDateTime();
    Schedule stored(QVector<Event>{makeEvent("Kept", now.addSecs(-600), now.addSecs(3600)),
                                   makeEvent("Lost to the cut", now.addSecs(7200), now.addSecs(9000))},
                    nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());
    QFile file(dataDir.filePath("schedule.xml"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // The file now ends just before the second event's title, in the middle of that event. The
    // first one is still complete, and it alone should be loaded.
    file.resize(bytes.indexOf("Lost to"));
    file.close();

    Window window;
    QCOMPARE(window.timetable()->size(), 1);
    QVERIFY(labelShowing(window.findChild<HeaderWidget*>(), "Kept"));
    // Nothing is written at start-up: the cut file stays as it was for the user to recover.
    QCOMPARE(QFileInfo(file).size(), qint64(bytes.indexOf("Lost to")));
}

void TestApp::damagedFileKeptAndTold_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << QString() << "Warning"
                             << "The timetable file was damaged: only the events before the damage could be read. "
                                "The damaged file has been kept as %1.";
    QTest::newRow("French") << ":/translations/Velmora_fr.qm" << "Avertissement"
                            << "Le fichier de l'emploi du temps \u00e9tait endommag\u00e9 : seuls les \u00e9v\u00e8nements "
                               "plac\u00e9s avant le dommage ont pu \u00eatre lus. Le fichier endommag\u00e9 a \u00e9t\u00e9 "
                               "conserv\u00e9 sous %1.";
}

void TestApp::damagedFileKeptAndTold()
{
    QFETCH(QString, translation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        QCoreApplication::installTranslator(&translator);
    }
    // Declared after the translator, so it runs first when the function ends, and it also runs
    // when a failed check returns early. Otherwise a French row could change the texts of later
    // tests.
    auto untranslate = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    QSettings().setValue("first_use", "false");
    const QDateTime now = QDateTime::currentDateTime();
    Schedule stored(QVector<Event>{makeEvent("Kept", now.addSecs(-600), now.addSecs(3600)),
                                   makeEvent("After the damage", now.addSecs(7200), now.addSecs(9000))},
                    nullptr);
    const QString file = dataDir.filePath("schedule.xml");
    const QString copy = file + ".damaged";
    // init() does not remove this copy, so one left by an earlier row would spoil the check that
    // loading makes none.
    QFile::remove(copy);
    stored.setFileName(file);
    QVERIFY(stored.save());
    QByteArray bytes = TestSupport::readAll(file);
    // Keeps five bytes of the title, so the file breaks off after "After". These exact bytes are
    // compared with the copy later on.
    bytes.truncate(bytes.indexOf("After the damage") + 5);
    QFile cut(file);
    QVERIFY(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(bytes);
    cut.close();

    Window window;
    QCOMPARE(window.timetable()->size(), 1);
    // Reading a damaged file must not touch the folder; the copy is made only when a save is about
    // to replace the file.
    QVERIFY(!QFile::exists(copy));

    // Starts with another value than the expected one. Plain text matters because the message
    // contains a path, whose characters must not be taken for markup.
    Qt::TextFormat format = Qt::AutoText;
    TestSupport::DialogAnswerer dialogs;
    dialogs.messageBox([&format](QMessageBox* box) {
        format = box->textFormat();
        box->accept();
    });
    // The first change saves the timetable: the damaged file is copied aside first.
    window.timetable()->removeEvent(&window.timetable()->getEvents()->at(0));
    QVERIFY(window.timetable()->save());
    QCOMPARE(TestSupport::readAll(copy), bytes);
    // The box need not come up within save(), so the event loop is given time until no prepared
    // answer is left waiting.
    QTRY_COMPARE(dialogs.pending(), 0);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    // Each entry joins title and text with " | ". The message must name the copy's full path,
    // written with the platform's separators.
    QCOMPARE(dialogs.seen(), QStringList{title + " | " + text.arg(QDir::toNativeSeparators(copy))});
    QCOMPARE(format, Qt::PlainText);
    QFile::remove(copy);
}

namespace {

QStringList menuTexts(QMainWindow* window)
{
    // Top-level entries in the order of the menu bar; entries inside submenus are not followed.
    QStringList texts;
    for (QAction* action : window->menuBar()->actions())
        texts << action->text();
    return texts;
}

// What all view windows have in common: a window of its own, yet a child of the widget that opened
// it, deleted on closing and laid exactly over the opener's window. `opener` may be a widget
// inside a window, which is why its window() supplies the geometry.
void checkStacked(QMainWindow* view, QWidget* opener)
{
    // Stops before a null pointer is used. It ends only this helper, so the caller goes on.
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), opener);
    QVERIFY(view->isWindow());
    QVERIFY(view->isVisible());
    QVERIFY(view->testAttribute(Qt::WidgetAttribute(WA_StackedWindow)));
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(view->geometry(), opener->window()->geometry());
}

} // namespace

void TestApp::viewWindowsStack()
{
    QSettings().setValue("first_use", "false");
    const QDateTime tomorrow = QDateTime(QDate::currentDate().addDays(1), QTime(10, 0));
    Schedule stored(QVector<Event>{makeEvent("Analyse", tomorrow, tomorrow.addSecs(3600))}, nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());

    Window window;
    // An explicit geometry gives checkStacked() a definite place and size to compare with.
    window.setGeometry(100, 100, 800, 480);
    window.show();

    window.dashboard()->displaySchedule();
    // QPointer turns null when the view is deleted, which is how the test notices that closing the
    // window has removed it.
    QPointer<ScheduleWidget> first = window.currentWeekView();
    QVERIFY(first);
    auto* weekWindow = qobject_cast<QMainWindow*>(first->parentWidget());
    checkStacked(weekWindow, &window);
    QCOMPARE(weekWindow->centralWidget(), first.data());
    QCOMPARE(menuTexts(weekWindow).mid(0, 4),
             QStringList({"Previous week", "Next week", "Go to week", "Remove events"}));

    // Back, then again: a new week view, and the event view stacks on the new one.
    weekWindow->close();
    // Deletion on closing is deferred to the event loop, so it has to be waited for. Only then is
    // the next week view certain to be a new one.
    QTRY_VERIFY(!first);
    window.dashboard()->displaySchedule();
    ScheduleWidget* second = window.currentWeekView();
    QVERIFY(second);
    second->goEvent(&window.timetable()->getEvents()->at(0));
    // findChild() searches all descendants. The event view is found from the main window because
    // its window is a child of the week view, whose window is a child of the main one.
    auto* eventView = window.findChild<ScheduleEventWidget*>();
    QVERIFY(eventView);
    auto* eventWindow = qobject_cast<QMainWindow*>(eventView->parentWidget());
    // The opener is the week view itself, not its window.
    checkStacked(eventWindow, second);
    QCOMPARE(menuTexts(eventWindow), QStringList{"Remove event"});

    // The course removal view opens from the week window's menu, over the main window.
    TestSupport::menuAction(qobject_cast<QMainWindow*>(second->parentWidget()), "Remove events")->trigger();
    auto* remover = window.findChild<EventRemover*>();
    QVERIFY(remover);
    // Although opened from the week window's menu, the removal view belongs to the main window and
    // must lie over that.
    checkStacked(qobject_cast<QMainWindow*>(remover->parentWidget()), &window);
}

void TestApp::removalInEventViewRedrawsWeek()
{
    QSettings().setValue("first_use", "false");
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday. On a Thursday this adds 1 - 4 = -3
    // days. The event thus falls in the current week, the one the view opens with.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    Schedule stored(QVector<Event>{makeEvent("Only one", QDateTime(monday, QTime(10, 0)),
                                             QDateTime(monday, QTime(11, 0)))},
                    nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());

    Window window;
    window.show();
    window.dashboard()->displaySchedule();
    ScheduleWidget* week = window.currentWeekView();
    // The label exists in both states and is merely hidden while the week has events, so its
    // visibility is what counts here and after the removal.
    QVERIFY(labelShowing(week, "No events this week.")->isHidden());
    week->goEvent(&window.timetable()->getEvents()->at(0));
    auto* eventView = window.findChild<ScheduleEventWidget*>();
    QPointer<QWidget> eventWindow = eventView->parentWidget();

    TestSupport::DialogAnswerer dialogs;
    // Agrees to the question titled "Confirmation", without which the event would stay.
    dialogs.messageBox(QMessageBox::Yes, QStringLiteral("Confirmation"));
    TestSupport::menuAction(qobject_cast<QMainWindow*>(eventWindow.data()), "Remove event")->trigger();
    // The event's window must close by itself, as its event no longer exists. The week view stays
    // open and is checked below.
    QTRY_VERIFY(!eventWindow);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(window.timetable()->size(), 0);
    QVERIFY(!labelShowing(week, "No events this week.")->isHidden());
    // A second timetable reads the file again, which shows that the removal was saved and not just
    // made in memory.
    Schedule reread;
    reread.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(reread.load());
    QCOMPARE(reread.size(), 0);
}

void TestApp::exportReportsItsOutcome_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("backwards");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The button beside OK that opens the calendar, none when empty, and whether it is pressed.
    QTest::addColumn<QString>("openText");
    QTest::addColumn<bool>("openCalendar");
    QTest::newRow("success") << true << 0 << QString() << "information" << "Export was successful"
                             << "Open in calendar" << false;
    QTest::newRow("success, opened in the calendar") << true << 0 << QString() << "information"
                                                     << "Export was successful" << "Open in calendar" << true;
    QTest::newRow("failure") << false << 0 << QString() << "Warning" << "The export to the calendar failed."
                             << QString() << false;
    // English needs its translation file here to get singular and plural right; the source text
    // has one form only.
    QTest::newRow("events ending before they start")
        << true << 2 << ":/translations/Velmora_en.qm" << "information"
        << "Export was successful\n\n2 events left out because they end before they start." << "Open in calendar"
        << false;
    QTest::newRow("an event ending before it starts")
        << true << 1 << ":/translations/Velmora_en.qm" << "information"
        << "Export was successful\n\n1 event left out because it ends before it starts." << "Open in calendar"
        << false;
    QTest::newRow("events ending before they start, in French")
        << true << 1 << ":/translations/Velmora_fr.qm" << "information"
        << "Export du calendrier r\u00e9ussi\n\n1 \u00e9v\u00e8nement laiss\u00e9 de c\u00f4t\u00e9 parce "
           "qu'il finit avant de commencer."
        << "Ouvrir dans l'agenda" << true;
    QTest::newRow("events ending before they start, in German")
        << true << 2 << ":/translations/Velmora_de.qm" << "Information"
        << "Export erfolgreich\n\n2 Termine ausgelassen, weil sie enden, bevor sie beginnen." << "Im Kalender \u00f6ffnen"
        << false;
}

void TestApp::exportReportsItsOutcome()
{
    QFETCH(bool, writable);
    QFETCH(int, backwards);
    QFETCH(QString, translation);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, openText);
    QFETCH(bool, openCalendar);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        QCoreApplication::installTranslator(&translator);
    }
    auto untranslate = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    QSettings().setValue("first_use", "false");
    // A plain file stands where a folder is needed, so "not-a-folder/calendars" cannot be created.
    // This holds even for root, whom missing write permission would not stop.
    const QString blocker = dataDir.filePath("not-a-folder");
    writeFile(blocker);
    QSettings().setValue("calendar/folder", writable ? dataDir.filePath("calendars") : blocker + "/calendars");
    const QDateTime start(QDate(2011, 3, 7), QTime(8, 15));
    QVector<Event> events{makeEvent("Analyse", start, start.addSecs(3600))};
    // Each of these runs from 08:15 back to 07:15. They are saved and loaded again with the valid
    // event, so the export is what has to leave them out and count them.
    for (int i = 0; i < backwards; ++i)
        events.append(makeEvent("Backwards", start, start.addSecs(-3600)));
    Schedule stored(events, nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());

    Window window;
    window.show();
    window.dashboard()->displaySchedule();
    auto* weekWindow = qobject_cast<QMainWindow*>(window.currentWeekView()->parentWidget());
    // Looks the entry up by its translated text, as the menu is in the language installed for this
    // row.
    QAction* exportAction = TestSupport::menuAction(weekWindow, QCoreApplication::translate("Window", "Export schedule"));
    QVERIFY(exportAction);

    QString shownTitle, shownText, shownOpen;
    int buttons = 0;
    bool hasDefault = true;
    // Must be in place before the export starts, so that pressing the calendar button does not
    // launch an application on the desktop.
    OpenedFiles opened;
    TestSupport::DialogAnswerer dialogs;
    dialogs.messageBox([&](QMessageBox* box) {
        shownTitle = box->windowTitle();
        shownText = box->text();
        buttons = box->buttons().size();
        hasDefault = box->defaultButton() != nullptr;
        // OK is pressed unless the row wants the calendar. The calendar button is known by its
        // role, as it is not one of the standard buttons.
        QAbstractButton* pressed = box->button(QMessageBox::Ok);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole) {
                shownOpen = button->text();
                if (openCalendar)
                    pressed = button;
            }
        }
        // A box without an OK button is closed instead, so that the test fails on its checks
        // rather than waiting for ever.
        if (pressed)
            pressed->click();
        else
            box->reject();
    });
    exportAction->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownText, text);
    QCOMPARE(shownOpen, openText);
    QCOMPARE(buttons, openText.isEmpty() ? 1 : 2);
    const QString calendarFile = dataDir.filePath("calendars/VelmoraCal.ics");
    if (writable) {
        QVERIFY(!hasDefault);
        QVERIFY(QFile::exists(calendarFile));
    }
    // Either exactly the exported file was opened, or nothing at all.
    QCOMPARE(opened.urls, openCalendar ? QList<QUrl>{QUrl::fromLocalFile(calendarFile)} : QList<QUrl>());
    QSettings().remove("calendar/folder");
}

void TestApp::cardGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<HomeWidget::Card>("card");
    QTest::addColumn<QRect>("rect");
    // The results are written out so that a change in rounding shows. Header and Course share a
    // left column 295 wide. The right column starts at 307, where Tsol reaches 307 + 492 = 799.
    // Below it, Resto ends at 307 + 258 = 565 and Camipro, from 578 on, ends at 799 as well.
    const QSize big(800, 424);
    QTest::newRow("800x424 header") << big << HomeWidget::Header << QRect(0, 12, 295, 137);
    QTest::newRow("800x424 course") << big << HomeWidget::Course << QRect(0, 162, 295, 249);
    QTest::newRow("800x424 tsol") << big << HomeWidget::Tsol << QRect(307, 12, 492, 236);
    QTest::newRow("800x424 resto") << big << HomeWidget::Resto << QRect(307, 261, 258, 149);
    QTest::newRow("800x424 camipro") << big << HomeWidget::Camipro << QRect(578, 261, 221, 149);
    QTest::newRow("400x200 header") << QSize(400, 200) << HomeWidget::Header << QRect(0, 5, 147, 64);
    QTest::newRow("400x200 tsol") << QSize(400, 200) << HomeWidget::Tsol << QRect(153, 5, 246, 111);
    // A widget that has no size yet must give an empty rectangle, without negative widths left
    // over from the gaps.
    QTest::newRow("empty") << QSize(0, 0) << HomeWidget::Camipro << QRect(0, 0, 0, 0);
}

void TestApp::cardGeometry()
{
    QFETCH(QSize, size);
    QFETCH(HomeWidget::Card, card);
    QFETCH(QRect, rect);
    QCOMPARE(HomeWidget::cardGeometry(card, size), rect);
}

void TestApp::dashboardPlacesHeader()
{
    // The timetable and the downloader are declared before the dashboard that points to them, so
    // they are destroyed after it.
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader restaurants;
    HomeWidget home(&schedule, &restaurants, nullptr);
    home.resize(800, 424);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    auto* header = home.findChild<HeaderWidget*>();
    // The same rectangle that cardGeometry() gives for this size, now checked on the real widget.
    // The smaller size below has its row there as well.
    QCOMPARE(header->geometry(), QRect(0, 12, 295, 137));
    home.resize(400, 200);
    QTRY_COMPARE(header->geometry(), QRect(0, 5, 147, 64));
    QCOMPARE(home.windowTitle(), QStringLiteral("Velmora"));
}

void TestApp::headerStates()
{
    // Two events that overlap from 10:30 to 11:30. In that time the header must show the one
    // stored first.
    Schedule schedule(QVector<Event>{makeEvent("Analyse II", at(10, 0), at(12, 0)),
                                     makeEvent("Overlapping, stored second", at(10, 30), at(11, 30))},
                      nullptr);
    HeaderWidget header(nullptr, &schedule);
    QCOMPARE(header.objectName(), QStringLiteral("headerwidget"));
    auto* event = header.findChild<QLabel*>("event");
    auto* time = header.findChild<QLabel*>("time");
    QVERIFY(event && time);

    // Half a minute before the start, so rounding to whole minutes would already show the event.
    // refresh() is handed the time, which keeps the clock out of the test.
    header.refresh(at(9, 59, 30));
    QVERIFY(labelShowing(&header, "No current event."));
    QVERIFY(event->isHidden());
    QVERIFY(time->isHidden());

    // Both events are going on at 11:00; the first one's title and times must appear together.
    header.refresh(at(11, 0));
    QVERIFY(labelShowing(&header, "Current Event: "));
    QCOMPARE(event->text(), QStringLiteral("Analyse II"));
    QCOMPARE(time->text(), QStringLiteral("10:00\n12:00"));
    QVERIFY(!event->isHidden());
    QVERIFY(!time->isHidden());
    QVERIFY(event->wordWrap());

    // The end does not belong to the event: at 12:00 sharp an event lasting until 12:00 is over.
    header.refresh(at(12, 0));
    QVERIFY(labelShowing(&header, "No current event."));
    QVERIFY(event->isHidden());
}

void TestApp::headerFollowsTheStore()
{
    const QDateTime now = QDateTime::currentDateTime();
    Schedule schedule(QVector<Event>{makeEvent("Now", now.addSecs(-60), now.addSecs(3600))}, nullptr);
    HeaderWidget header(nullptr, &schedule);
    auto* event = header.findChild<QLabel*>("event");
    // No refresh() was called: the constructor has already filled the labels using the current
    // time.
    QCOMPARE(event->text(), QStringLiteral("Now"));
    QVERIFY(!event->isHidden());

    // The header must follow at once, since neither refresh() nor the event loop runs before the
    // next check.
    schedule.removeEvent(&schedule.getEvents()->at(0));
    QVERIFY(event->isHidden());
    QVERIFY(labelShowing(&header, "No current event."));
}

void TestApp::dialogsFitPhone_data()
{
    // Fills the "language" column that dialogsFitPhone() fetches.
    TestSupport::addLanguageRows();
}

// With a phone's screen as the only one, every box and chooser the window opens is no larger
// than the screen and shows its texts whole: the first-use question, About and its language
// chooser, the reminders, the week chooser and the export's outcome.
void TestApp::dialogsFitPhone()
{
    if (QGuiApplication::primaryScreen()->size() != QSize(360, 640))
        QSKIP("runs as tst_app_phone, on a phone's screen alone (tests/data/phone.json)");
    QFETCH(QString, language);
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    const auto tr = [](const char* text) { return QCoreApplication::translate("Window", text); };

    // Any other start-up test stores "false"; here the question is wanted, as it is the first of
    // the boxes to be measured.
    QSettings().setValue("first_use", "true");
    QSettings().setValue("calendar/folder", dataDir.filePath("calendars"));
    const QDateTime start(QDate(2011, 3, 7), QTime(8, 15));
    Schedule stored({makeEvent("Analyse", start, start.addSecs(3600))}, nullptr);
    stored.setFileName(dataDir.filePath("schedule.xml"));
    QVERIFY(stored.save());

    QStringList problems;
    QStringList looked;
    // Notes each dialog's title and gathers its problems without stopping, so that one run reports
    // all dialogs that do not fit.
    const auto look = [&](QWidget* dialog) {
        looked << dialog->windowTitle();
        const QString found = TestSupport::fitProblems(dialog, QSize(360, 640));
        if (!found.isEmpty())
            problems << dialog->windowTitle() + QStringLiteral(": ") + found;
    };
    TestSupport::DialogAnswerer dialogs;
    // Prepared ahead of the Window, whose constructor opens the question.
    dialogs.messageBox([&](QMessageBox* box) {
        look(box);
        box->button(QMessageBox::No)->click();
    });
    Window window;
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The box's extra button leads on to the language chooser. Its answer is prepared below,
    // before About is opened, because the chooser comes up while that click is still being
    // handled.
    dialogs.messageBox([&](QMessageBox* box) {
        look(box);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click();
        }
    });
    dialogs.input([&](QInputDialog* chooser) {
        look(chooser);
        chooser->reject();
    });
    TestSupport::menuAction(&window, tr("About"))->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    // Its long check boxes wrap on the phone: the dialog must be as tall as their lines.
    dialogs.dialog<RemindersDialog>([&](RemindersDialog* reminders) {
        look(reminders);
        reminders->reject();
    });
    TestSupport::menuAction(&window, tr("Reminders"))->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    window.dashboard()->displaySchedule();
    auto* weekWindow = qobject_cast<QMainWindow*>(window.currentWeekView()->parentWidget());
    QVERIFY(weekWindow);
    // Cancelled like the other choosers: it has been measured, and the week need not change.
    dialogs.input([&](QInputDialog* chooser) {
        look(chooser);
        chooser->reject();
    });
    TestSupport::menuAction(weekWindow, tr("Go to week"))->trigger();
    dialogs.messageBox([&](QMessageBox* box) {
        look(box);
        box->button(QMessageBox::Ok)->click();
    });
    TestSupport::menuAction(weekWindow, tr("Export schedule"))->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));

    // Guards against a dialog that never opened and so had no problems to report: first-use
    // question, About, language chooser, reminders, week chooser and export outcome make six.
    QCOMPARE(looked.size(), 6);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// TestApp and OpenedFiles use Q_OBJECT inside a source file, so the code that moc generates for
// them has to be included after their definitions.
VELMORA_TEST_MAIN(TestApp)
#include "tst_app.moc"
