#include "fakereachability.h"
#include "notificationserver.h"
#include "testsupport.h"

#include "campussim.h"
#include "timetableservice.h"

#include "app/homewidget.h"
#include "app/timetableupdater.h"
#include "app/window.h"
#include "import/importchoices.h"
#include "import/scheduleinternetloader.h"
#include "platform/desktopnotifications.h"
#include "platform/networkwatcher.h"
#include "platform/settings.h"
#include "reminders/departuresource.h"
#include "reminders/leavenowreminders.h"
#include "reminders/reminderlog.h"
#include "reminders/timetablenotice.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

using CampusSim::Fault;
using CampusSim::SimEvent;
using CampusSim::TimetableService;

Q_DECLARE_METATYPE(ImportChoices)
Q_DECLARE_METATYPE(Fault)

namespace {

constexpr int Informatique = 249847;
// The day the walks count their weeks from: a Tuesday of the autumn semester, in an odd week.
const QDate ImportDay(2010, 9, 14);
const QDateTime Morning(ImportDay, QTime(8, 0));
constexpr int WalkTimeoutMs = 60000;

QString informatiqueClass(int index = 0)
{
    return TimetableService::classes(Informatique, TimetableService::AutumnSemester).keys().value(index);
}

int classValue(const QString& name)
{
    return TimetableService::classes(Informatique, TimetableService::AutumnSemester).value(name);
}

Event::Type typeOf(const SimEvent& event)
{
    return event.kind == QLatin1String("C")   ? Event::Course
           : event.kind == QLatin1String("E") ? Event::Exercice
                                              : Event::Practical;
}

QDateTime startOf(const SimEvent& event, const QDate& inWeekOf)
{
    return QDateTime(inWeekOf.addDays(1 - inWeekOf.dayOfWeek() + event.dayIndex), event.start);
}

// "Name start rooms" of each event, to compare timetables by what a student sees.
QStringList lines(const QVector<Event>& events)
{
    QStringList out;
    for (const Event& event : events)
        out << event.name + QLatin1Char(' ') + event.start.toString(QStringLiteral("ddd HH:mm")) + QLatin1Char(' ')
                   + event.locations.join(QLatin1Char(','));
    return out;
}

// The way to the campus of a student who lives on it: no metro to take.
class OnCampus : public DepartureSource
{
public:
    LeaveNow::Commute commute() const override { return {QStringLiteral("ZIDE"), 0}; }
    void fetch() override { QTimer::singleShot(0, this, &DepartureSource::fetched); }
    std::optional<LeaveNow::Board> board(const QDateTime&) const override { return std::nullopt; }
};

// The updater of one test over a timetable file of its own, with the card's loader (counting its
// weeks from ImportDay) and a clock the test sets.
struct Rig
{
    explicit Rig(const QString& file, NetworkWatcher* network = nullptr, bool autoUpdate = true)
        : now(Morning)
    {
        schedule.setFileName(file);
        schedule.load();
        loader = new ScheduleInternetLoader(&card);
        loader->setToday(ImportDay);
        updater = std::make_unique<TimetableUpdater>(&schedule, loader, network, autoUpdate, nullptr);
        updater->setClock([this] { return now; });
    }

    // Waits for the walk under way; its outcome, or -1 when none ended in time.
    int walkEnds()
    {
        QSignalSpy ended(loader, &ScheduleInternetLoader::reimportFinished);
        if (!ended.wait(WalkTimeoutMs))
            return -1;
        return ended.first().first().toInt();
    }

    QDateTime now;
    QWidget card;
    Schedule schedule;
    ScheduleInternetLoader* loader;
    std::unique_ptr<TimetableUpdater> updater;
};

} // namespace

class TestReimport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void whenDue_data();
    void whenDue();
    void atStartThenOnceADay_data();
    void atStartThenOnceADay();
    void failedWalkChangesNothing_data();
    void failedWalkChangesNothing();
    void failedSaveIsSaidAndTriedAgain();
    void networkReturn_data();
    void networkReturn();
    void notListedIsSaidOnce_data();
    void notListedIsSaidOnce();
    void roomChangedBetweenTwoWalks();
    void roomChangeIsSaidOnce();
    void userImportGoesFirst();
    void movedEventIsRemindedForItsNewTimeOnly();
    void windowSaysItAndAsksForTheImport();

private:
    // A timetable file holding `events`, and no removals beside it.
    QString seed(const QVector<Event>& events);

    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestReimport::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The notice goes to the service of the test, on its own session bus.
    qunsetenv(DesktopNotifications::BusVariable);
    QGuiApplication::setDesktopFileName(QStringLiteral("prod.corvalis.Velmora"));
    QVERIFY(sim.start());
}

void TestReimport::init()
{
    QSettings().clear();
    sim.applyToSettings();
    sim.setFault(Fault::None);
    sim.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QString());
    sim.clearRequestLog();
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 5000);
    ImportChoices{Informatique, informatiqueClass(), 2}.remember();
}

QString TestReimport::seed(const QVector<Event>& events)
{
    const QString file = dataDir.filePath(QStringLiteral("schedule.xml"));
    QFile::remove(dataDir.filePath(QStringLiteral("removals.json")));
    Schedule stored(events, nullptr);
    stored.setFileName(file);
    [&] { QVERIFY(stored.save()); }();
    return file;
}

void TestReimport::whenDue_data()
{
    QTest::addColumn<QString>("lastImport");
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<ImportChoices>("choices");
    QTest::addColumn<bool>("walks");

    const ImportChoices known{Informatique, informatiqueClass(), 2};
    QTest::newRow("never imported") << "none" << true << known << true;
    QTest::newRow("imported 19 hours ago") << "-19" << true << known << false;
    QTest::newRow("imported 20 hours ago") << "-20" << true << known << true;
    QTest::newRow("imported 21 hours ago") << "-21" << true << known << true;
    QTest::newRow("imported, by the settings, 2 hours from now") << "2" << true << known << true;
    QTest::newRow("a time that is no time") << "yesterday" << true << known << true;
    QTest::newRow("auto update off") << "none" << false << known << false;
    QTest::newRow("no class remembered") << "none" << true << ImportChoices{Informatique, QString(), 2} << false;
    QTest::newRow("no section remembered") << "none" << true << ImportChoices{0, informatiqueClass(), 2} << false;
    QTest::newRow("no weeks remembered") << "none" << true << ImportChoices{Informatique, informatiqueClass(), 0} << false;
    QTest::newRow("more weeks than the question offers")
        << "none" << true << ImportChoices{Informatique, informatiqueClass(), 21} << false;
}

// At start: whether the timetable is imported again, from the last import, the auto update
// setting and the remembered choices.
void TestReimport::whenDue()
{
    QFETCH(QString, lastImport);
    QFETCH(bool, autoUpdate);
    QFETCH(ImportChoices, choices);
    QFETCH(bool, walks);

    choices.remember();
    if (lastImport == QLatin1String("yesterday"))
        Settings::setValue(Settings::TimetableLastImport, lastImport);
    else if (lastImport != QLatin1String("none"))
        ImportChoices::setLastImport(Morning.addSecs(lastImport.toInt() * 3600));
    Rig rig(seed({}), nullptr, autoUpdate);
    rig.updater->start();
    rig.updater->check();
    QCOMPARE(rig.loader->isRunning(), walks);
    if (!walks) {
        QCOMPARE(sim.requestLog(), QStringList());
        return;
    }
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QCOMPARE(ImportChoices::lastImport(), Morning.toUTC());
    QVERIFY(rig.schedule.size() > 0);
}

void TestReimport::atStartThenOnceADay_data()
{
    QTest::addColumn<int>("ageAtStart");
    // Hours after the start at which a look imports nothing, then the hour at which one does.
    QTest::addColumn<QList<int>>("quiet");
    QTest::addColumn<int>("walk");
    QTest::newRow("due at start, then a day after it") << 21 << QList<int>{0, 21, 23} << 24;
    QTest::newRow("fresh at start, then a day after the last") << 1 << QList<int>{0, 19, 22} << 23;
}

// The start's import comes by itself once the program runs; after it, one a day after the last.
void TestReimport::atStartThenOnceADay()
{
    QFETCH(int, ageAtStart);
    QFETCH(QList<int>, quiet);
    QFETCH(int, walk);

    ImportChoices::setLastImport(Morning.addSecs(-ageAtStart * 3600));
    Rig rig(seed({}));
    rig.updater->start();
    if (ageAtStart >= 20) {
        QTRY_VERIFY_WITH_TIMEOUT(rig.loader->isRunning(), 5000);
        QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
        QCOMPARE(ImportChoices::lastImport(), Morning.toUTC());
    }
    QSignalSpy replaced(&rig.schedule, &Schedule::replaced);
    for (int hours : quiet) {
        rig.now = Morning.addSecs(hours * 3600);
        rig.updater->check();
        QVERIFY2(!rig.loader->isRunning(), qPrintable(QString::number(hours)));
    }
    rig.now = Morning.addSecs(walk * 3600);
    rig.updater->check();
    QVERIFY(rig.loader->isRunning());
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(ImportChoices::lastImport(), rig.now.toUTC());
}

void TestReimport::failedWalkChangesNothing_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("onRequest");
    QTest::newRow("the filter page answered 500") << Fault::Http500 << 1;
    // Filter page, class list, first week, second week.
    QTest::newRow("a maintenance notice for the second week") << Fault::Maintenance << 4;
}

// A walk that fails leaves the timetable, its file and the last import's time as they were, and
// is tried again after the retry delay, by itself.
void TestReimport::failedWalkChangesNothing()
{
    QFETCH(Fault, fault);
    QFETCH(int, onRequest);

    const QDateTime start(ImportDay, QTime(10, 15));
    const QString file = seed({TestSupport::makeEvent("Kept", start, start.addSecs(3600))});
    const QByteArray before = TestSupport::readAll(file);
    Rig rig(file);
    rig.updater->setClock([] { return QDateTime::currentDateTimeUtc(); });
    rig.updater->setRetryMs(300);
    int requests = 0;
    connect(&sim, &CampusSim::Server::requestReceived, this, [&](const QString&) {
        if (++requests == onRequest)
            sim.setFault(fault);
    });
    auto disconnectLater = qScopeGuard([this] { disconnect(&sim, &CampusSim::Server::requestReceived, this, nullptr); });
    QSignalSpy modified(&rig.schedule, &Schedule::modified);
    QSignalSpy ended(rig.loader, &ScheduleInternetLoader::reimportFinished);

    rig.updater->start();
    rig.updater->check();
    QVERIFY(ended.wait(WalkTimeoutMs));
    qDebug() << sim.requestLog();
    QCOMPARE(ended.first().first().toInt(), int(ScheduleInternetLoader::Failed));
    QCOMPARE(modified.count(), 0);
    QCOMPARE(rig.schedule.size(), 1);
    QCOMPARE(TestSupport::readAll(file), before);
    QVERIFY(!ImportChoices::lastImport().isValid());

    sim.setFault(Fault::None);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, WalkTimeoutMs);
    QCOMPARE(ended.at(1).first().toInt(), int(ScheduleInternetLoader::Imported));
    QVERIFY(TestSupport::readAll(file) != before);
    QVERIFY(ImportChoices::lastImport().isValid());
}

// A timetable imported by itself that cannot be written: the file keeps what it held, a debug
// line says so, and the last import's time does not move on, so the import is made again.
void TestReimport::failedSaveIsSaidAndTriedAgain()
{
    const QDateTime start(ImportDay, QTime(10, 15));
    const QString file = seed({TestSupport::makeEvent("Kept", start, start.addSecs(3600))});
    const QByteArray before = TestSupport::readAll(file);
    Rig rig(file);
    // The folder of the file has gone.
    const QString unwritable = dataDir.filePath(QStringLiteral("gone/schedule.xml"));
    rig.schedule.setFileName(unwritable);
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.app.debug=true"));
    auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QStringList lines;
    {
        TestSupport::DebugLines debug;
        rig.updater->start();
        rig.updater->check();
        QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
        lines = debug.lines();
    }
    qDebug() << lines;
    QVERIFY(rig.schedule.size() > 1);
    QCOMPARE(TestSupport::readAll(file), before);
    QVERIFY(!QFile::exists(unwritable));
    QVERIFY(!ImportChoices::lastImport().isValid());
    QCOMPARE(lines.filter(unwritable).size(), 1);

    // After the retry delay, it is due again.
    rig.now = rig.now.addMSecs(TimetableUpdater::RetryMs);
    rig.updater->check();
    QVERIFY(rig.loader->isRunning());
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
}

void TestReimport::networkReturn_data()
{
    QTest::addColumn<bool>("reachedAtFirst");
    QTest::newRow("out of reach when due") << false;
    QTest::newRow("failed, then the network went and came back") << true;
}

// The network's return brings the import at once, without waiting for the retry delay.
void TestReimport::networkReturn()
{
    QFETCH(bool, reachedAtFirst);
    FakeReachability reachability(reachedAtFirst);
    NetworkWatcher network(&reachability, nullptr, 0);
    Rig rig(seed({}), &network);
    // Longer than the test may wait: only the return can bring the next walk.
    rig.updater->setRetryMs(3600 * 1000);
    if (reachedAtFirst)
        sim.setFault(Fault::Http500);

    rig.updater->start();
    rig.updater->check();
    if (reachedAtFirst) {
        QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Failed));
        sim.setFault(Fault::None);
        reachability.setOnline(false);
        rig.updater->check();
    }
    QVERIFY(!rig.loader->isRunning());
    sim.clearRequestLog();

    reachability.setOnline(true);
    QVERIFY(rig.loader->isRunning());
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QVERIFY(rig.schedule.size() > 0);
    QVERIFY(sim.requestLog().size() > 2);
}

void TestReimport::notListedIsSaidOnce_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<ImportChoices>("choices");
    QTest::addColumn<QString>("summary");
    QTest::newRow("en, a class gone") << "en" << ImportChoices{Informatique, "Informatique, Master semestre 9", 2}
                                      << "The timetable for Informatique, Master semestre 9 is no longer listed: "
                                         "import it again";
    QTest::newRow("fr, a section gone") << "fr" << ImportChoices{942000, "Architecture, Bachelor semestre 1", 2}
                                        << "L'emploi du temps de Architecture, Bachelor semestre 1 n'est plus "
                                           "publié : importez-le à nouveau";
    QTest::newRow("de, a class gone") << "de" << ImportChoices{Informatique, "Informatique, Master semestre 9", 2}
                                      << "Der Stundenplan für Informatique, Master semestre 9 wird nicht mehr "
                                         "angeboten: Importieren Sie ihn erneut";
}

// The report no longer lists the remembered section or class: one notice, in the user's
// language, the timetable as it was, and no further walk in this run until an import succeeds.
void TestReimport::notListedIsSaidOnce()
{
    QFETCH(QString, language);
    QFETCH(ImportChoices, choices);
    QFETCH(QString, summary);

    QTranslator translator;
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
    }
    auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    NotificationServer server;
    QVERIFY(server.isRegistered());
    DesktopNotifications door;
    choices.remember();
    const QDateTime start(ImportDay, QTime(10, 15));
    const QString file = seed({TestSupport::makeEvent("Kept", start, start.addSecs(3600))});
    const QByteArray before = TestSupport::readAll(file);
    Rig rig(file);
    rig.updater->setNotifications(&door);
    QSignalSpy modified(&rig.schedule, &Schedule::modified);

    rig.updater->start();
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::NotListed));
    QTRY_COMPARE(server.calls().size(), 1);
    QCOMPARE(server.calls().first().summary, summary);
    QVERIFY(!server.calls().first().body.isEmpty());
    QCOMPARE(modified.count(), 0);
    QCOMPARE(TestSupport::readAll(file), before);
    const int requests = sim.requestLog().size();

    // Neither the next look nor the next day walks again, nor says it again.
    rig.updater->check();
    rig.now = rig.now.addDays(2);
    rig.updater->check();
    QVERIFY(!rig.loader->isRunning());
    QCOMPARE(sim.requestLog().size(), requests);

    // Pressed, it asks for the import.
    QSignalSpy requested(rig.updater.get(), &TimetableUpdater::importRequested);
    server.invoke(server.calls().first().id);
    QTRY_COMPARE(requested.count(), 1);

    // An import that succeeds after all (the user's) lifts the stop: a day later, it walks again.
    ImportChoices::setLastImport(rig.now);
    rig.now = rig.now.addDays(1);
    rig.updater->check();
    QVERIFY(rig.loader->isRunning());
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::NotListed));
    QTRY_COMPARE(server.calls().size(), 2);
}

// Two walks with a room changed by the service in between: the second brings the new room, and
// what the user removed stays removed after both.
void TestReimport::roomChangedBetweenTwoWalks()
{
    const QString name = informatiqueClass();
    const QVector<SimEvent> week = TimetableService::timetableWeek(classValue(name), ImportDay);
    QVERIFY(week.size() > 3);
    const QString file = seed({});
    {
        // Removed before: the week's second event by itself, and the course of the third whole.
        Schedule user;
        user.setFileName(file);
        const SimEvent& one = week.at(1);
        user.removals()->addEvent(TestSupport::makeEvent(one.name, startOf(one, ImportDay),
                                                         startOf(one, ImportDay).addSecs(3600), typeOf(one)));
        user.removals()->addCourse(week.at(2).name, typeOf(week.at(2)));
        QVERIFY(user.removals()->save());
    }
    const auto removed = [&](const Event& event) {
        return (event.name == week.at(1).name && event.type == typeOf(week.at(1))
                && event.start == startOf(week.at(1), ImportDay))
            || (event.name == week.at(2).name && event.type == typeOf(week.at(2)));
    };
    QVector<Event> expected;
    for (int w = 0; w < 2; ++w) {
        const QDate day = ImportDay.addDays(7 * w);
        for (const SimEvent& event : TimetableService::timetableWeek(classValue(name), day)) {
            Event e = TestSupport::makeEvent(event.name, startOf(event, day), QDateTime(), typeOf(event), event.rooms);
            if (!removed(e))
                expected << e;
        }
    }
    QVERIFY(expected.size() < 2 * week.size());

    Rig rig(file);
    rig.updater->start();
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QCOMPARE(lines(*rig.schedule.getEvents()), lines(expected));

    // The service moves the next event after nine to another room.
    QVERIFY(sim.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"),
                          QDateTime(ImportDay, QTime(9, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm"))));
    QVERIFY(sim.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QStringLiteral("CO 9")));
    auto roomBack = qScopeGuard([this] {
        sim.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QString());
        sim.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"), QString());
    });
    QVector<Event> changed = expected;
    int changedCount = 0;
    for (Event& event : changed) {
        if (event.start == QDateTime(ImportDay, QTime(10, 15))) {
            event.locations = {QStringLiteral("CO 9")};
            ++changedCount;
        }
    }
    // The Tuesday's 10:15 event is the next one after nine.
    QCOMPARE(changedCount, 1);

    QVector<Event> before;
    connect(&rig.schedule, &Schedule::replaced, this, [&before](const QVector<Event>& old) { before = old; });
    rig.now = rig.now.addDays(1);
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QCOMPARE(lines(before), lines(expected));
    QCOMPARE(lines(*rig.schedule.getEvents()), lines(changed));
    Schedule reread;
    reread.setFileName(file);
    reread.load();
    QCOMPARE(lines(*reread.getEvents()), lines(changed));
}

// A room changed on the report pages between two imports by themselves: one notification
// names the event and both rooms; the next start's import, which finds the same timetable,
// says nothing.
void TestReimport::roomChangeIsSaidOnce()
{
    NotificationServer server;
    QVERIFY(server.isRegistered());
    DesktopNotifications door;
    const QString file = seed({});
    Rig rig(file);
    TimetableNotice notice(&rig.schedule, &door, nullptr);
    notice.setClock([&rig] { return rig.now; });
    rig.updater->start();
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));

    // A day later the service moves the first event after nine that day to another room.
    rig.now = rig.now.addDays(1);
    const QDateTime after(rig.now.date(), QTime(9, 0));
    QVERIFY(sim.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"),
                          after.toString(QStringLiteral("yyyy-MM-ddTHH:mm"))));
    QVERIFY(sim.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QStringLiteral("CO 9")));
    auto roomBack = qScopeGuard([this] {
        sim.setOption(QStringLiteral("timetable"), QStringLiteral("room"), QString());
        sim.setOption(QStringLiteral("timetable"), QStringLiteral("room_after"), QString());
    });
    const Event* moved = nullptr;
    for (const Event& event : *rig.schedule.getEvents()) {
        if (event.start > after && (!moved || event.start < moved->start))
            moved = &event;
    }
    QVERIFY(moved);
    const QString expected = QStringLiteral("%1, %2 %3: now in CO 9 (was %4)")
                                 .arg(moved->name, QLocale().dayName(moved->start.date().dayOfWeek()),
                                      moved->start.toString(QStringLiteral("HH:mm")),
                                      moved->locations.join(QStringLiteral(", ")));
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));
    QTRY_COMPARE(server.calls().size(), 1);
    QCOMPARE(server.calls().first().summary, expected);

    // The next start, a day on: its import brings the same timetable, and nothing is said.
    Rig restarted(file);
    TimetableNotice again(&restarted.schedule, &door, nullptr);
    restarted.now = rig.now.addDays(1);
    again.setClock([&restarted] { return restarted.now; });
    restarted.updater->start();
    restarted.updater->check();
    QCOMPARE(restarted.walkEnds(), int(ScheduleInternetLoader::Imported));
    door.notify(QStringLiteral("sentinel"), QStringLiteral("sentinel"), QString());
    QTRY_COMPARE(server.calls().size(), 2);
    QCOMPARE(server.calls().last().summary, QStringLiteral("sentinel"));
}

// The user's import gives up a walk by itself under way, and no walk by itself begins while the
// user's runs: the timetable is the one the user asked for, and the pages never mix.
void TestReimport::userImportGoesFirst()
{
    const QString file = seed({});
    Schedule schedule;
    schedule.setFileName(file);
    schedule.load();
    CourseWidget card(nullptr, &schedule);
    card.resize(295, 249);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    ScheduleInternetLoader* loader = card.internetLoader();
    loader->setToday(ImportDay);
    // The card's import takes the time of the wall clock: so does the updater here.
    QDateTime now = QDateTime::currentDateTimeUtc();
    TimetableUpdater updater(&schedule, loader, nullptr, true, nullptr);
    updater.setClock([&now] { return now; });
    QSignalSpy byItself(loader, &ScheduleInternetLoader::reimportFinished);

    // The walk by itself waits for its first page while the user starts an import.
    sim.setSlowDelayMs(1500);
    sim.setFault(Fault::Slow);
    updater.start();
    updater.check();
    QVERIFY(loader->isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(sim.requestLog().size(), 1, WalkTimeoutMs);
    sim.setFault(Fault::None);

    const QString chosen = informatiqueClass(1);
    int givenUp = -1;
    TestSupport::DialogAnswerer dialogs;
    dialogs.input([&](QInputDialog* dialog) {
        givenUp = byItself.count();
        dialog->setIntValue(1);
        dialog->accept();
    });
    dialogs.input([&](QInputDialog* dialog) {
        // Past the retry delay, the import by itself is due while the user's asks its question:
        // begun, it would leave the user's without its pages.
        now = now.addSecs(3600);
        updater.check();
        dialog->setTextValue(QStringLiteral("Informatique"));
        dialog->accept();
    });
    dialogs.inputText(chosen);
    card.download();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CourseWidget::Normal), WalkTimeoutMs);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(givenUp, 1);
    QCOMPARE(byItself.count(), 1);
    QCOMPARE(byItself.first().first().toInt(), int(ScheduleInternetLoader::Failed));
    // The walk given up asked for its first page; the user's for one week.
    qDebug() << sim.requestLog();
    QCOMPARE(sim.requestLog().size(), 1 + 3);

    QVector<Event> expected;
    for (const SimEvent& event : TimetableService::timetableWeek(classValue(chosen), ImportDay))
        expected << TestSupport::makeEvent(event.name, startOf(event, ImportDay), QDateTime(), typeOf(event), event.rooms);
    QCOMPARE(lines(*schedule.getEvents()), lines(expected));
    QCOMPARE(ImportChoices::remembered().className, chosen);
    // Imported now, by the user: nothing is due any more.
    updater.check();
    QVERIFY(!loader->isRunning());
    QCOMPARE(byItself.count(), 1);
}

// The leave-now reminders follow an import by itself at once: an event it moved is reminded for
// its new time, and never for the old one.
void TestReimport::movedEventIsRemindedForItsNewTimeOnly()
{
    NotificationServer server;
    QVERIFY(server.isRegistered());
    const QVector<SimEvent> week = TimetableService::timetableWeek(classValue(informatiqueClass()), ImportDay);
    // The Tuesday's 10:15 event, an hour later in the timetable before.
    const auto at1015 = std::find_if(week.cbegin(), week.cend(), [](const SimEvent& event) {
        return event.dayIndex == 1 && event.start == QTime(10, 15);
    });
    QVERIFY(at1015 != week.cend());
    const QDateTime newStart = startOf(*at1015, ImportDay);
    const Event old = TestSupport::makeEvent(at1015->name, newStart.addSecs(3600), newStart.addSecs(2 * 3600 + 45 * 60),
                                             typeOf(*at1015), at1015->rooms);
    Rig rig(seed({old}));
    rig.now = QDateTime(ImportDay, QTime(9, 0));

    OnCampus campus;
    DesktopNotifications door;
    ReminderLog log(dataDir.filePath(QStringLiteral("moved-reminders.json")));
    LeaveNowReminders reminders(&rig.schedule, &campus, &door, &log, nullptr);
    reminders.setClock([&rig] { return rig.now; });
    reminders.setSettings(true, LeaveNow::Settings());

    rig.updater->start();
    rig.updater->check();
    QCOMPARE(rig.walkEnds(), int(ScheduleInternetLoader::Imported));

    // Ten minutes before the new time: its reminder, alone (the day's first course has begun,
    // the afternoon's is hours away).
    rig.now = newStart.addSecs(-10 * 60);
    reminders.replan();
    QTRY_COMPARE(server.calls().size(), 1);
    qDebug() << server.calls().first().summary;
    QVERIFY(server.calls().first().summary.contains(QStringLiteral("10:15")));

    // Ten minutes before the old time: nothing.
    rig.now = old.start.addSecs(-10 * 60);
    reminders.replan();
    door.notify(QStringLiteral("sentinel"), QStringLiteral("sentinel"), QString());
    QTRY_COMPARE(server.calls().size(), 2);
    QCOMPARE(server.calls().last().summary, QStringLiteral("sentinel"));
}

// In the program: the main window starts the import by itself, its notice reaches the desktop,
// and pressing the notice brings up the window with the import's first question.
void TestReimport::windowSaysItAndAsksForTheImport()
{
    NotificationServer server;
    QVERIFY(server.isRegistered());
    // The timetable's service alone: the other cards, refreshing by themselves too, fail quietly.
    for (const Settings::Key<QString>* host : {&Settings::TransitHost, &Settings::CampusCardHost,
                                               &Settings::RestaurantsHost, &Settings::MapHost})
        Settings::remove(*host);
    Settings::setValue(Settings::FirstUse, QStringLiteral("false"));
    Settings::setValue(Settings::AutoUpdate, true);
    ImportChoices{Informatique, QStringLiteral("Informatique, Master semestre 9"), 2}.remember();
    seed({});

    Window window;
    QTRY_COMPARE_WITH_TIMEOUT(server.calls().size(), 1, WalkTimeoutMs);
    QCOMPARE(server.calls().first().summary,
             QStringLiteral("The timetable for Informatique, Master semestre 9 is no longer listed: import it again"));
    QCOMPARE(window.timetable()->size(), 0);

    TestSupport::DialogAnswerer dialogs;
    dialogs.inputText(QString());
    server.invoke(server.calls().first().id);
    QTRY_COMPARE(dialogs.pending(), 0);
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(dialogs.seen(), QStringList{"Question | How many weeks do you wish to download ?"});
    QVERIFY(window.isVisible());
}

VELMORA_TEST_MAIN(TestReimport)

#include "tst_reimport.moc"
