// Pages through the web module, against the same pages loaded with a bare QWebEnginePage by a
// program linked with the web engine (bench-engine-linked), against the campus simulator run
// beside it as a process of its own. Every figure is a median over fresh processes, one of each kind in
// turn:
// - the first page load of a process, timed as the whole process from exec to exit: for the
//   program's side (bench-module-first-load, linked as the program is), its start, loading the
//   module, starting the engine and one page; for the linked program, its start (which maps the
//   engine's libraries), starting the engine and the page.
//   Timed inside each process instead, from just before the load, the linked program's clock
//   would not see its libraries being mapped and the program's would: those figures are printed
//   too, with the share spent loading the module, but they are not the goal;
// - a 7-week timetable import (three dialogs answered at once, nine pages read) against the same
//   nine pages loaded one after the other on one page, with the engine already started by one
//   page before (the goal) and as the first thing the process does.
// Before the first load, no library of the engine may be mapped in the program's process.
#include "benchsetup.h"
#include "processrun.h"
#include "simprocess.h"

#include "app/identity.h"
#include "app/process.h"
#include "import/reportpages.h"
#include "import/scheduleinternetloader.h"
#include "platform/webpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int Runs = 8;
constexpr int ChildWaitMs = 120000;
const QDate ImportDay(2010, 9, 14);  // a Tuesday of the autumn semester

// Answers each input dialog of the import as soon as it shows: seven weeks, the section
// "Informatique" (or the first one), the first class.
class ImportAnswers : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QInputDialog*>(watched);
        if (dialog && event->type() == QEvent::Show) {
            QTimer::singleShot(0, dialog, [dialog] {
                if (dialog->inputMode() == QInputDialog::IntInput) {
                    dialog->setIntValue(7);
                } else {
                    const QStringList items = dialog->comboBoxItems();
                    const QString section = QStringLiteral("Informatique");
                    dialog->setTextValue(items.contains(section) ? section : items.value(0));
                }
                dialog->accept();
            });
        }
        return false;
    }
};

// The program's side, in a child process: prints the measured nanoseconds.
int runChild(const QStringList& args)
{
    const QString kind = args.at(2);
    const QString host = args.at(3);
    QTemporaryDir folder;
    BenchSetup::useFolder(folder);
    QSettings().setValue(QStringLiteral("hosts/timetable"), host);
    const QUrl start = QUrl(QStringLiteral("http://") + host + ReportPages::startPath());

    const bool warm = kind == QLatin1String("import-warm");
    if (warm) {
        WebPage warmUp;
        QSignalSpy finished(&warmUp, &WebPage::loadFinished);
        warmUp.load(start);
        if (!finished.wait(ChildWaitMs))
            return 1;
    }
    ImportAnswers answers;
    qApp->installEventFilter(&answers);
    QWidget card;
    auto* loader = new ScheduleInternetLoader(&card);
    loader->setToday(ImportDay);
    QSignalSpy finished(loader, &ScheduleInternetLoader::loadFinished);
    QElapsedTimer clock;
    clock.start();
    loader->startDownload();
    if (!finished.wait(ChildWaitMs) || !finished.at(0).at(0).toBool())
        return 1;
    std::printf("%lld\n", clock.nsecsElapsed());
    return 0;
}

// Runs a child to its exit; its output lines, empty when it failed, and how long the whole process
// took in `seconds`.
QStringList runAndRead(const QString& program, const QStringList& args, double* seconds = nullptr)
{
    QByteArray output;
    const ProcessRun::Result result = ProcessRun::run(program, args, {}, &output);
    if (!result.ok)
        return {};
    if (seconds)
        *seconds = result.seconds;
    return QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void printRatio(const char* what, const std::vector<double>& velmora, const std::vector<double>& bare, const char* goal)
{
    const double v = ProcessRun::median(velmora);
    const double b = ProcessRun::median(bare);
    std::printf("%s: velmora %.1f ms, bare QWebEnginePage %.1f ms, ratio %.2f%s\n", what, v / 1e6, b / 1e6, v / b, goal);
}

} // namespace

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-first-run --disable-background-networking "
                                              "--disable-component-update --disable-sync");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--child"))
        return runChild(args);

    // In a process of its own, it answers while this thread waits for a child without an event
    // loop, to time it as a whole process.
    SimProcess sim;
    if (!sim.start()) {
        std::printf("the simulator did not start\n");
        return 1;
    }
    // The addresses asked for with GET since the last call, in order.
    const auto takeRequests = [&sim] {
        QStringList urls;
        for (const QString& line : sim.takeRequests()) {
            if (line.startsWith(QLatin1String("GET ")))
                urls.append(sim.httpUrl(line.mid(4)).toString());
        }
        return urls;
    };
    const QString self = QCoreApplication::applicationFilePath();
    const QString linked = QStringLiteral(ENGINE_LINKED);
    const QString startUrl = sim.httpUrl(ReportPages::startPath()).toString();

    std::vector<double> firstProcess, bareFirstProcess, firstLoad, moduleLoad, afterModule, bareFirstLoad, importWarm, bareWarm, importCold, bareCold;
    bool mappedBefore = false;
    for (int i = 0; i < Runs; ++i) {
        // Each kind goes first in turn: the engine's helper processes of a child are still
        // going away while the next child starts.
        double firstSeconds = 0, bareFirstSeconds = 0;
        QStringList first, bareFirst;
        const auto runFirst = [&] { first = runAndRead(QStringLiteral(MODULE_FIRST_LOAD), {startUrl}, &firstSeconds); };
        const auto runBareFirst = [&] {
            bareFirst = runAndRead(linked, {QStringLiteral("first-load"), startUrl}, &bareFirstSeconds);
        };
        if (i % 2 == 0) {
            runFirst();
            runBareFirst();
        } else {
            runBareFirst();
            runFirst();
        }
        // The import's pages as the simulator saw them asked for, after the warm-up's one.
        takeRequests();
        const QStringList warm = runAndRead(self, {QStringLiteral("--child"), QStringLiteral("import-warm"), sim.httpHost()});
        const QStringList pages = takeRequests().mid(1);
        const QStringList cold = runAndRead(self, {QStringLiteral("--child"), QStringLiteral("import-cold"), sim.httpHost()});
        if (first.size() != 3 || bareFirst.size() != 1 || warm.size() != 1 || cold.size() != 1 || pages.size() != 9) {
            std::printf("a child failed: %s | %s | %s | %s | %lld pages asked for\n", qPrintable(first.join(' ')),
                        qPrintable(bareFirst.join(' ')), qPrintable(warm.join(' ')), qPrintable(cold.join(' ')),
                        qlonglong(pages.size()));
            return 1;
        }
        const QStringList bareWarmRun = runAndRead(linked, QStringList{QStringLiteral("loads"), QStringLiteral("1")} + pages);
        const QStringList bareColdRun = runAndRead(linked, QStringList{QStringLiteral("loads"), QStringLiteral("0")} + pages);
        if (bareWarmRun.size() != 1 || bareColdRun.size() != 1) {
            std::printf("the linked program failed to load the import's pages\n");
            return 1;
        }
        firstProcess.push_back(firstSeconds * 1e9);
        bareFirstProcess.push_back(bareFirstSeconds * 1e9);
        firstLoad.push_back(first.at(0).toDouble());
        moduleLoad.push_back(first.at(1).toDouble());
        afterModule.push_back(first.at(0).toDouble() - first.at(1).toDouble());
        mappedBefore = mappedBefore || first.at(2) != QLatin1String("mapped-before 0");
        bareFirstLoad.push_back(bareFirst.at(0).toDouble());
        importWarm.push_back(warm.at(0).toDouble());
        importCold.push_back(cold.at(0).toDouble());
        bareWarm.push_back(bareWarmRun.at(0).toDouble());
        bareCold.push_back(bareColdRun.at(0).toDouble());
    }
    std::printf("web engine libraries mapped before the first page load: %s\n", mappedBefore ? "yes" : "none");
    printRatio("first page load of a process, exec to exit (medians)", firstProcess, bareFirstProcess,
               " (goal <= 1.1)");
    printRatio("  the same timed inside each process from just before the load (not the goal: the linked program's "
               "libraries are mapped before its clock starts)",
               firstLoad, bareFirstLoad, "");
    std::printf("  of which loading the module (the engine's libraries): %.1f ms; the engine's start and the page "
                "after it: %.1f ms, ratio %.2f\n",
                ProcessRun::median(moduleLoad) / 1e6, ProcessRun::median(afterModule) / 1e6,
                ProcessRun::median(afterModule) / ProcessRun::median(bareFirstLoad));
    printRatio("7-week import, engine started before (medians)", importWarm, bareWarm, " (goal <= 1.2)");
    printRatio("7-week import as the process's first load (medians)", importCold, bareCold, "");
    return mappedBefore ? 1 : 0;
}
