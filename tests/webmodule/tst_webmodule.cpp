#include "campussim.h"
#include "testsupport.h"

#include "app/enginehold.h"
#include "app/homewidget.h"
#include "app/process.h"
#include "app/window.h"
#include "import/reportpages.h"
#include "platform/webmodule.h"
#include "platform/webpage.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Generous: a first load also loads the module and starts the engine's processes.
const int LoadWait = 30000;
const char* const ChildVariable = "TST_WEBMODULE_CHILD";
const QString MessageStart = QStringLiteral("No web page can be loaded: the web module ");
const QString MissingStart = MessageStart + QStringLiteral("is missing (there is no ");

// The files of the engine's libraries mapped into this process.
QStringList mappedEngineLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A list with a placeholder instead of an empty one: the tests take an empty list as proof
    // that no engine is mapped, and a failed reading must not pass for that.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // The path closes a line and holds its first slash. Anonymous mappings and names such as
        // [heap] have none; they give an empty text, which the filter below drops.
        const int slash = line.indexOf('/');
        const QString file = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if (file.contains(QLatin1String("libQt6WebEngine")) && !files.contains(file))
            files.append(file);
    }
    return files;
}

bool mapped(const QString& file)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFileInfo(file).canonicalFilePath().toLocal8Bit());
}

// Notes whether the engine had been created when the watched widget was first painted.
class PaintWatcher : public QObject
{
public:
    bool painted = false;
    bool engineAtPaint = false;
    bool pageLoadingAtPaint = false;
    WebPage* page = nullptr;

protected:
    // Runs before the watched widget gets the event, so the values are those from just before the
    // first paint. Later paints are ignored, and passing on the base class's answer lets the
    // painting go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            engineAtPaint = WebPage::engineCreated();
            pageLoadingAtPaint = page && page->isLoading();
        }
        return QObject::eventFilter(watched, event);
    }
};

// In a child process started by the test with $VELMORA_WEB_MODULE set: every way of reaching the
// engine once, each outcome printed as a line for the test to judge.
int runChild()
{
    QTemporaryDir dataDir;
    TestSupport::pinEnvironment(&dataDir);
    QSettings().setValue(QStringLiteral("hosts/timetable"), qEnvironmentVariable("TST_WEBMODULE_HOST"));
    if (qEnvironmentVariableIsSet("TST_WEBMODULE_TIMEOUT_MS"))
        QSettings().setValue(QStringLiteral("network/timeout_ms"), qEnvironmentVariableIntValue("TST_WEBMODULE_TIMEOUT_MS"));
    const QUrl url(QStringLiteral("http://") + qEnvironmentVariable("TST_WEBMODULE_HOST") + ReportPages::startPath());
    auto say = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };

    {
        WebPage page;
        QSignalSpy spy(&page, &WebPage::loadFinished);
        page.load(url);
        const bool reported = spy.wait(LoadWait);
        const bool ok = reported && spy.at(0).at(0).toBool();
        say(QStringLiteral("load %1 %2 %3")
                .arg(reported)
                .arg(ok)
                .arg(ok && !ReportPages::scanSectionPage(spy.at(0).at(1).toString()).sections.isEmpty()));
        say(QStringLiteral("loading-after %1").arg(page.isLoading()));
    }
    {
        WebPage page;
        QSignalSpy spy(&page, &WebPage::loadFinished);
        page.setHtml(QStringLiteral("<p>here</p>"), url);
        const bool reported = spy.wait(LoadWait);
        say(QStringLiteral("sethtml %1 %2").arg(reported).arg(reported && spy.at(0).at(0).toBool()));
        page.load(url);
        page.stop();
        say(QStringLiteral("stopped %1 %2").arg(spy.count()).arg(spy.count() == 2 && !spy.at(1).at(0).toBool()));
    }
    {
        WebPage page;
        std::unique_ptr<QNetworkReply> reply(page.networkAccessManager()->get(QNetworkRequest(url)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        const bool ended = reply->isFinished() || finished.wait(LoadWait);
        say(QStringLiteral("request %1 %2").arg(ended).arg(reply->error() == QNetworkReply::NoError));
        QWidget parent;
        QWidget* view = page.view(&parent);
        say(QStringLiteral("view %1").arg(view && view->parentWidget() == &parent && page.view(&parent) == view));
    }
    {
        // A card meets the failure in its ordinary error state. One week is asked for; a choice
        // of section (only when pages load) is cancelled, which fails the import too.
        QTimer answerer;
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && dialog->inputMode() == QInputDialog::IntInput) {
                dialog->setIntValue(1);
                dialog->accept();
            } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                other->reject();
            }
        });
        answerer.start();
        Schedule schedule;
        CourseWidget card(nullptr, &schedule);
        card.download();
        const bool ended = QTest::qWaitFor([&] { return card.currentState() != CourseWidget::Updating; }, LoadWait);
        answerer.stop();
        const QString shown = card.findChild<QLabel*>(QStringLiteral("white"))->text();
        say(QStringLiteral("card %1 %2 %3").arg(ended).arg(card.currentState()).arg(shown.simplified()));
    }
    say(QStringLiteral("module-mapped %1").arg(mapped(WebModule::fileName())));
    say(QStringLiteral("engine %1").arg(WebPage::engineCreated()));
    return 0;
}

// Runs `program`, this test program or a copy of it, as the child of runChild() against the
// simulator at `host`, with the environment `env`; fails the test unless it ends well within
// `waitMs`.
// `output` gets what it wrote.
void runChildProgram(const QString& program, const QString& host, QProcessEnvironment env, int waitMs, QString* output)
{
    env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("TST_WEBMODULE_HOST"), host);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&child, &QProcess::finished);
    child.start(program, QStringList());
    // The simulator answers from this event loop while the child runs.
    const bool ended = finished.wait(waitMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    *output = QString::fromLocal8Bit(child.readAll());
    qDebug().noquote() << *output;
    QVERIFY2(ended, qPrintable(QStringLiteral("the child did not end within %1 ms").arg(waitMs)));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// The rest of the first line of `output` from `start` on (after the category that the message
// pattern puts first); empty when there is none.
QString lineFrom(const QString& output, const QString& start)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int at = line.indexOf(start);
        if (at >= 0)
            return line.mid(at);
    }
    return QString();
}

// Judges the lines of runChild(): every way of reaching the engine worked, or, without a usable
// module, failed as an ordinary load failure, with one message however many loads failed.
void checkChildReport(const QString& output, bool usable)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    auto line = [&lines](const QString& key) {
        for (const QString& l : lines) {
            if (l.startsWith(key + QLatin1Char(' ')))
                return l.mid(key.size() + 1);
        }
        return QStringLiteral("(missing)");
    };

    if (usable) {
        QCOMPARE(output.count(MessageStart), 0);
        QCOMPARE(line("load"), QStringLiteral("1 1 1"));
        QCOMPARE(line("sethtml"), QStringLiteral("1 1"));
        QCOMPARE(line("module-mapped"), QStringLiteral("1"));
        QCOMPARE(line("engine"), QStringLiteral("1"));
    } else {
        QCOMPARE(output.count(MessageStart), 1);
        QCOMPARE(line("load"), QStringLiteral("1 0 0"));
        QCOMPARE(line("sethtml"), QStringLiteral("1 0"));
        QCOMPARE(line("card"), QStringLiteral("1 %1 Internet schedule download failed. Press to retry.")
                                   .arg(int(CourseWidget::Error)));
        QCOMPARE(line("engine"), QStringLiteral("0"));
    }
    // Requests need no engine.
    QCOMPARE(line("request"), QStringLiteral("1 1"));
    QCOMPARE(line("loading-after"), QStringLiteral("0"));
    QCOMPARE(line("stopped"), QStringLiteral("2 1"));
    QCOMPARE(line("view"), QStringLiteral("1"));
}

} // namespace

class TestWebModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void heldLoadWaits_data();
    void heldLoadWaits();
    void startsWithoutTheEngine();
    void autoUpdateStartsEngineAfterFirstPaint();
    void unpaintedWindowReleasesLoads();
    void moduleFile_data();
    void moduleFile();
    void copiedProgramFindsItsModule_data();
    void copiedProgramFindsItsModule();
    void installedProgramFindsItsModule_data();
    void installedProgramFindsItsModule();

private:
    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestWebModule::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(sim.start());
    sim.applyToSettings();
}

// Runs before each test and each data row, so that a time limit of 400 ms or an auto_update set by
// one does not reach the next.
void TestWebModule::init()
{
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    QSettings().remove(QStringLiteral("auto_update"));
    QSettings().remove(QStringLiteral("network/timeout_ms"));
    QFile::remove(dataDir.filePath(QStringLiteral("schedule.xml")));
}

// These run before any page of this process has started the engine, and leave it stopped.
void TestWebModule::heldLoadWaits_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("stopped") << QStringLiteral("stop");
    QTest::newRow("replaced, then stopped") << QStringLiteral("replace");
    QTest::newRow("out of time") << QStringLiteral("timeout");
}

void TestWebModule::heldLoadWaits()
{
    QFETCH(QString, end);
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 400);
    WebPage::holdEngine();
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(ReportPages::startPath()));
    QVERIFY(page.isLoading());
    QVERIFY(!WebPage::engineCreated());

    if (end == QLatin1String("timeout")) {
        // The limit runs on while the engine is held, so the load fails by itself after 400 ms;
        // LoadWait is only the most the test waits.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(spy.wait(LoadWait));
        QVERIFY(clock.elapsed() >= 400);
    } else {
        if (end == QLatin1String("replace")) {
            page.setHtml(QStringLiteral("<p>second</p>"), sim.httpUrl(QStringLiteral("/")));
            QVERIFY(page.isLoading());
        }
        // Replacing a held load must report nothing for the first one. The 200 ms stay below the
        // 400 ms limit, so the time-out is not yet due when this wait is over.
        QVERIFY(!spy.wait(200));
        page.stop();
        QCOMPARE(spy.count(), 1);
    }
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(0).at(1).toString(), QString());
    QVERIFY(!page.isLoading());

    // Nothing is left to start when the engine may start.
    WebPage::releaseEngine();
    QVERIFY(!spy.wait(500));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!WebPage::engineCreated());
    QCOMPARE(sim.requestLog(), QStringList());
}

void TestWebModule::startsWithoutTheEngine()
{
    QCOMPARE(mappedEngineLibraries(), QStringList());
    // Held before the window is built, since its cards may ask for pages while they are
    // constructed.
    Startup::holdWebEngine();
    Window window;
    PaintWatcher watcher;
    window.dashboard()->installEventFilter(&watcher);
    // Called before show(), so that the first paint cannot be missed.
    Startup::releaseWebEngineAfterFirstPaint(window.dashboard());
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(watcher.painted, LoadWait);

    // With "auto_update" off nothing asks for the engine.
    QTest::qWait(500);
    QVERIFY(!WebPage::engineCreated());
    QCOMPARE(mappedEngineLibraries(), QStringList());
}

// Runs once the engine has not been started, and starts it.
void TestWebModule::autoUpdateStartsEngineAfterFirstPaint()
{
    QSettings().setValue(QStringLiteral("auto_update"), true);
    QCOMPARE(mappedEngineLibraries(), QStringList());
    Startup::holdWebEngine();
    // Like a card that fetches as soon as it is built.
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(ReportPages::startPath()));
    Window window;
    PaintWatcher watcher;
    watcher.page = &page;
    window.dashboard()->installEventFilter(&watcher);
    Startup::releaseWebEngineAfterFirstPaint(window.dashboard());
    QVERIFY(!WebPage::engineCreated());
    window.show();

    QTRY_VERIFY_WITH_TIMEOUT(WebPage::engineCreated(), LoadWait);
    QVERIFY(watcher.painted);
    QVERIFY(!watcher.engineAtPaint);
    QVERIFY(watcher.pageLoadingAtPaint);
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(!ReportPages::scanSectionPage(spy.at(0).at(1).toString()).sections.isEmpty());
    // The list that was empty at the start of this test now names the engine, which also shows
    // that the empty lists elsewhere mean something.
    const QStringList engine = mappedEngineLibraries();
    qDebug() << engine;
    QVERIFY(engine.join(QLatin1Char(' ')).contains(QLatin1String("libQt6WebEngineCore")));
}

void TestWebModule::unpaintedWindowReleasesLoads()
{
    // In the full run the engine already exists by now, so this has to hold the loads themselves
    // and not only the engine's start.
    Startup::holdWebEngine();
    WebPage page;
    QSignalSpy spy(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(ReportPages::startPath()));
    // Never shown, as a window started minimised: the loads wait a few seconds, not for ever.
    QWidget home;
    Startup::releaseWebEngineAfterFirstPaint(&home);
    // Still held after a second. The later success can come only from a release by time, as the
    // widget gets no paint event.
    QVERIFY(!spy.wait(1000));
    QVERIFY(page.isLoading());
    QVERIFY(spy.wait(LoadWait));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestWebModule::moduleFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("message");  // %1: the module file
    const QString unusable = MessageStart + QStringLiteral("%1 is unusable (");
    QTest::newRow("missing file") << QStringLiteral("missing") << false << MissingStart + QStringLiteral("%1).");
    QTest::newRow("not a library") << QStringLiteral("text") << false << unusable;
    QTest::newRow("another Qt plugin") << QStringLiteral("plugin") << false << unusable;
    QTest::newRow("a copy of the module under another name") << QStringLiteral("copy") << true << QString();
}

void TestWebModule::moduleFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("module.so"));
    if (kind == QLatin1String("text")) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a library\n");
    } else if (kind == QLatin1String("plugin")) {
        file = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqoffscreen.so");
        QVERIFY(QFile::exists(file));
    } else if (kind == QLatin1String("copy")) {
        QVERIFY(QFile::copy(QStringLiteral(WEB_MODULE_FILE), file));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_WEB_MODULE"), file);
    QString output;
    runChildProgram(QCoreApplication::applicationFilePath(), sim.httpHost(), env, 4 * LoadWait, &output);
    if (QTest::currentTestFailed())
        return;
    // One message, naming the file and the reason, however many loads fail.
    if (!usable)
        QVERIFY2(output.contains(message.arg(file)), qPrintable(message.arg(file)));
    checkChildReport(output, usable);
}

void TestWebModule::copiedProgramFindsItsModule_data()
{
    QTest::addColumn<QString>("module");  // beside the copy: "file", "link" or "none"
    QTest::newRow("copied with its module") << QStringLiteral("file");
    QTest::newRow("a copy of the build's folders, the module linked as in the build") << QStringLiteral("link");
    QTest::newRow("copied without its module") << QStringLiteral("none");
}

// A program of a build tree copied elsewhere (this test program, which reaches the engine every
// way the program does) takes the module beside it, as the build tree's programs do. Without
// one, its page loads fail at once, far sooner than their bounded wait, and one line names the
// files it looked for.
void TestWebModule::copiedProgramFindsItsModule()
{
    QFETCH(QString, module);
    const QString installed = QStringLiteral(WEB_MODULE_INSTALLED);
    if (module == QLatin1String("none") && QFile::exists(installed))
        QSKIP(qPrintable(QStringLiteral("a module is installed at %1, which a copy finds").arg(installed)));

    QTemporaryDir copy;
    // The folders of a build tree: the tests beside the program's folder, which holds the module.
    const QString tests = copy.filePath(QStringLiteral("tests"));
    QVERIFY(QDir().mkpath(tests));
    const QString program = tests + QStringLiteral("/tst_webmodule");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    const QString beside = tests + QStringLiteral("/") + QFileInfo(QStringLiteral(WEB_MODULE_FILE)).fileName();
    if (module == QLatin1String("file")) {
        QVERIFY(QFile::copy(QStringLiteral(WEB_MODULE_FILE), beside));
    } else if (module == QLatin1String("link")) {
        // The build's own link, as a copy that keeps links has it: it must lead to the copy's
        // module, not to the build's.
        const QString buildLink = QCoreApplication::applicationDirPath() + QStringLiteral("/")
            + QFileInfo(QStringLiteral(WEB_MODULE_FILE)).fileName();
        char target[4096] = {};
        const ssize_t length = ::readlink(QFile::encodeName(buildLink).constData(), target, sizeof target - 1);
        QVERIFY2(length > 0, qPrintable(buildLink + QStringLiteral(" is no link")));
        const QString linked = QFile::decodeName(QByteArray(target, int(length)));
        QVERIFY2(QDir::isRelativePath(linked), qPrintable(linked));
        const QString copiedModule = QDir::cleanPath(tests + QStringLiteral("/") + linked);
        QVERIFY(copiedModule.startsWith(copy.path() + QLatin1Char('/')));
        QVERIFY(QDir().mkpath(QFileInfo(copiedModule).path()));
        QVERIFY(QFile::copy(QStringLiteral(WEB_MODULE_FILE), copiedModule));
        QVERIFY(QFile::link(linked, beside));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_WEB_MODULE"));
    // Far beyond the wait below: a load that waited for it would not end in time.
    env.insert(QStringLiteral("TST_WEBMODULE_TIMEOUT_MS"), QString::number(10 * LoadWait));
    QString output;
    runChildProgram(program, sim.httpHost(), env, module == QLatin1String("none") ? LoadWait : 4 * LoadWait, &output);
    if (QTest::currentTestFailed())
        return;
    if (module == QLatin1String("none")) {
        // The file beside the program first, the installed one last.
        const QString missing = lineFrom(output, MissingStart);
        QVERIFY2(missing.startsWith(MissingStart + beside + QStringLiteral(", ")), qPrintable(missing));
        QVERIFY2(missing.endsWith(QStringLiteral(" or ") + installed + QStringLiteral(").")), qPrintable(missing));
    }
    checkChildReport(output, module != QLatin1String("none"));
}

void TestWebModule::installedProgramFindsItsModule_data()
{
    QTest::addColumn<bool>("removeModule");
    QTest::newRow("installed") << false;
    QTest::newRow("module removed after the installation") << true;
}

void TestWebModule::installedProgramFindsItsModule()
{
    QFETCH(bool, removeModule);
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    const QString installLog = QString::fromLocal8Bit(install.readAll());
    qDebug().noquote() << installLog;
    QCOMPARE(install.exitCode(), 0);

    QString program;
    QString module;
    QDirIterator it(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("/bin/velmora")))
            program = file;
        else if (file.endsWith(QLatin1String("/velmora/velmora-webengine.so")))
            module = file;
    }
    QVERIFY(!program.isEmpty());
    QVERIFY(!module.isEmpty());
    if (removeModule)
        QVERIFY(QFile::remove(module));

    // The installed program with its own settings, starting the engine after its first paint.
    QTemporaryDir home;
    {
        QSettings settings(home.filePath(QStringLiteral("config/Corvalis prod/Velmora.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
        settings.setValue(QStringLiteral("auto_update"), true);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_WEB_MODULE"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VELMORA_DATA_DIR"), home.filePath(QStringLiteral("data")) + QLatin1Char('/'));
    env.insert(QStringLiteral("VELMORA_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    QProcess velmora;
    velmora.setProcessEnvironment(env);
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(program, QStringList());
    QVERIFY(velmora.waitForFinished(LoadWait));
    const QString output = QString::fromLocal8Bit(velmora.readAll());
    qDebug().noquote() << output;
    QCOMPARE(velmora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velmora.exitCode(), 0);
    QCOMPARE(output.count(MessageStart), removeModule ? 1 : 0);
    if (removeModule)
        QVERIFY2(lineFrom(output, MissingStart).contains(module), qPrintable(module));
}

VELMORA_TEST_MAIN_WITH(TestWebModule, TestSupport::TestMain().childWhen(ChildVariable, runChild))

#include "tst_webmodule.moc"
