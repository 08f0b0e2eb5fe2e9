/*
 * Checks that an exported timetable reaches the desktop's calendar store and follows later
 * imports, from the text of the store's key file up to a real registry and factory on the session
 * bus. The timetable goes in through a Schedule, is written as an iCalendar file, and is read back
 * with libical, from the file itself or from the objects the store returns over D-Bus. Both sides
 * are reduced to sorted "summary | location" lines, so the order of events plays no part. The
 * tests without a store must run first, because the store processes, once started, stay up until
 * the end of the run. Each test has a fresh calendar folder, and the export settings are cleared
 * after it.
 */
#include "testsupport.h"

#include "app/homewidget.h"
#include "app/window.h"
#include "export/calendarexporter.h"
#include "export/calendarfollower.h"
#include "platform/desktopcalendar.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "views/schedulewidget.h"

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <libical/ical.h>

#include <memory>
#include <tuple>

namespace {

using TestSupport::makeEvent;
using TestSupport::readAll;

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

// startStore() starts these two programs by full path. Where either is not an executable file, the
// store tests are skipped rather than failed.
const QString RegistryProgram = QStringLiteral("/usr/libexec/evolution-source-registry");
const QString FactoryProgram = QStringLiteral("/usr/libexec/evolution-calendar-factory");
const QString FactoryService = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");
const QString CalendarInterface = QStringLiteral("org.gnome.evolution.dataserver.Calendar");
// The registry takes in a changed key file once its folder has been quiet for 3 s.
constexpr int StoreWait = 30000;

// Local time with the seconds at zero.
QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Accented names and rooms, and an event in two rooms. Dates long past: no notice of a change
// comes for them.
QVector<Event> timetable(const QString& fluidsRoom)
{
    // The names must differ from one another, since uidsOf() finds an event by its name. Only the
    // second event takes its room from the argument, so two timetables built with different rooms
    // differ in that one location.
    return {
        makeEvent(QStringLiteral("Génie civil"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0), Event::Course,
                  {QStringLiteral("CO 1")}),
        makeEvent(QStringLiteral("Mécanique des fluides – Übung"), at(2024, 3, 5, 10, 15), at(2024, 3, 5, 12, 0),
                  Event::Exercice, {fluidsRoom}),
        makeEvent(QStringLiteral("Chimie générale"), at(2024, 3, 6, 13, 15), at(2024, 3, 6, 15, 0),
                  Event::Practical, {QStringLiteral("CH G1"), QStringLiteral("Bâtiment Ä")}),
    };
}

// Some of these letters lie outside Latin-1, so a step that does not keep to UTF-8 shows up as a
// changed location.
const QString FirstRoom = QStringLiteral("CM 1 – Salle Łódź");
const QString MovedRoom = QStringLiteral("CE 1 – Forum Zoë");

// "summary | location" for each event of the timetable, sorted.
QStringList linesOf(const QVector<Event>& events)
{
    // An event in two rooms has them on separate lines within its one entry: "Chimie générale | CH
    // G1", a line break, then "Bâtiment Ä". The exported LOCATION must read back in just that
    // form.
    QStringList lines;
    for (const Event& event : events)
        lines << event.name + QStringLiteral(" | ") + event.locations.join(QLatin1Char('\n'));
    // The file and the store need not hand the events out in the timetable's order.
    lines.sort();
    return lines;
}

// An event as a calendar program reads it, with libical.
struct ReadEvent
{
    QByteArray uid;
    QString summary;
    QString location;
};

// The events of an iCalendar text: a whole calendar, or one event as the store hands it out.
QList<ReadEvent> eventsOf(const QByteArray& text)
{
    QList<ReadEvent> events;
    // Text that libical cannot parse gives no component and so an empty list, which then fails the
    // caller's comparison of lines.
    icalcomponent* root = icalparser_parse_string(text.constData());
    if (!root)
        return events;
    // The strings that libical returns belong to the component. QByteArray and QString take copies
    // here, so the events outlive the icalcomponent_free() below.
    auto take = [&events](icalcomponent* c) {
        events.append({icalcomponent_get_uid(c), QString::fromUtf8(icalcomponent_get_summary(c)),
                       QString::fromUtf8(icalcomponent_get_location(c))});
    };
    // A single event from the store can be the root itself, while an exported file has a calendar
    // as its root and its events one level down. The first case is taken here, the second by the
    // loop.
    if (icalcomponent_isa(root) == ICAL_VEVENT_COMPONENT)
        take(root);
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        take(c);
    // Frees the events inside the root as well, so nothing may hold on to a component after this.
    icalcomponent_free(root);
    return events;
}

// Gives the same form as the overload for Schedule events, so that what was read can be compared
// directly with what was put in.
QStringList linesOf(const QList<ReadEvent>& events)
{
    QStringList lines;
    for (const ReadEvent& event : events)
        lines << event.summary + QStringLiteral(" | ") + event.location;
    lines.sort();
    return lines;
}

// Keyed by summary: of two events with the same summary, only the UID of the later one would
// remain.
QMap<QString, QByteArray> uidsOf(const QList<ReadEvent>& events)
{
    QMap<QString, QByteArray> uids;
    for (const ReadEvent& event : events)
        uids.insert(event.summary, event.uid);
    return uids;
}

bool hasOwner(const QString& name)
{
    // A call that fails counts as not owned, so a caller that waits simply asks again.
    const QDBusReply<bool> owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
    return owned.isValid() && owned.value();
}

// The key file of the calendar as the registry holds it; empty while it holds none.
QString registeredSource()
{
    // The reply is a map of object paths to interfaces to properties. QtDBus can only unpack it
    // into ManagedObjects once initTestCase() has registered the nested types.
    const QDBusReply<ManagedObjects> reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QString::fromLatin1(DesktopCalendar::RegistryService), QStringLiteral("/org/gnome/evolution/dataserver/SourceManager"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects")));
    // A failed call gives the same empty text as a registry that does not list the calendar.
    if (!reply.isValid())
        return QString();
    for (const InterfaceProperties& interfaces : reply.value()) {
        // An object without this interface gives an empty map here, so its UID reads as empty and
        // the search goes on.
        const QVariantMap source = interfaces.value(QStringLiteral("org.gnome.evolution.dataserver.Source"));
        if (source.value(QStringLiteral("UID")).toString() == QLatin1String(DesktopCalendar::SourceUid))
            return source.value(QStringLiteral("Data")).toString();
    }
    return QString();
}

// The calendar opened in the store's calendar factory, as a calendar program opens it, for as
// long as it lives.
class StoreCalendar
{
public:
    // Empty when open, else why not.
    QString open()
    {
        QDBusMessage request = QDBusMessage::createMethodCall(
            FactoryService, QStringLiteral("/org/gnome/evolution/dataserver/CalendarFactory"),
            QStringLiteral("org.gnome.evolution.dataserver.CalendarFactory"), QStringLiteral("OpenCalendar"));
        request << QString::fromLatin1(DesktopCalendar::SourceUid);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(request);
        // The factory answers with two strings, the object path and the bus name of the opened
        // calendar. With any other number of arguments the error message may be empty, but the
        // prefix still makes the returned text non-empty, which callers take as failure.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return QStringLiteral("OpenCalendar: ") + reply.errorMessage();
        path = reply.arguments().at(0).toString();
        service = reply.arguments().at(1).toString();
        // The factory's helper process puts the calendar on the bus a moment later.
        QString error;
        // Until the helper is there, the call comes back as an error message, and Open is tried
        // again for up to StoreWait. The last error is kept, so a timeout reports why the final
        // try failed.
        const bool opened = QTest::qWaitFor(
            [&] {
                const QDBusMessage answer = call(QStringLiteral("Open"));
                error = answer.errorMessage();
                return answer.type() == QDBusMessage::ReplyMessage;
            },
            StoreWait);
        return opened ? QString() : QStringLiteral("Open: ") + error;
    }

    ~StoreCalendar()
    {
        // The bus name is set only after OpenCalendar has succeeded, so nothing is closed when
        // nothing was opened. When OpenCalendar worked but Open did not, Close is still sent.
        if (!service.isEmpty())
            call(QStringLiteral("Close"));
    }

    QList<ReadEvent> events() const
    {
        // "#t" is the query that matches every object, and each string in the reply is the
        // iCalendar text of one object. A failed call gives an empty list, so a waiting comparison
        // tries again.
        const QDBusReply<QStringList> reply = call(QStringLiteral("GetObjectList"), {QStringLiteral("#t")});
        QList<ReadEvent> events;
        if (reply.isValid()) {
            for (const QString& object : reply.value())
                events += eventsOf(object.toUtf8());
        }
        return events;
    }

    // The calendar's property, invalid when it cannot be read.
    QVariant property(const QString& name) const
    {
        // Properties are read through the standard D-Bus interface for them, which takes the
        // interface and the property's name. It wraps the value in a variant, unwrapped below.
        QDBusMessage request = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
        request << CalendarInterface << name;
        const QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(request);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

private:
    // Blocks until the reply or an error comes. Errors are returned as messages too, so each
    // caller has to look at the type or go through QDBusReply.
    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) const
    {
        QDBusMessage request = QDBusMessage::createMethodCall(service, path, CalendarInterface, method);
        request.setArguments(arguments);
        return QDBusConnection::sessionBus().call(request);
    }

    // Both come from the OpenCalendar reply and address every later call. An empty service means
    // that the calendar was never opened.
    QString service;
    QString path;
};

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace that holds
// the type.
Q_DECLARE_METATYPE(ManagedObjects)

class TestDesktopCalendar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before all tests, and init() and cleanup() around each test function
    // and each row of its data.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sourceText_data();
    void sourceText();
    void nothingWrittenWithoutStore();
    void followsImportsOnceExported();
    void settingTakenAwayWithdraws_data();
    void settingTakenAwayWithdraws();

    // Qt Test runs the slots in the order of their declaration. These two start the store and
    // leave it running, so they must stay below nothingWrittenWithoutStore(), which requires that
    // no store is present.
    void storeShowsAndFollowsTimetable();
    void removalWithdrawsFromStore();

private:
    // Empty once the store runs on the test's bus, else why it cannot.
    QString startStore();
    QString calendarFile() const;
    // The week view's window of a window, opened.
    static QMainWindow* openWeekView(Window* window);

    QTemporaryDir dataDir;
    // Replaced for each test, whereas dataDir and the two processes last for the whole run.
    std::unique_ptr<QTemporaryDir> folder;
    QProcess registry;
    QProcess factory;
    // The outcome of the single attempt to start the store, shared by both store tests. It is
    // empty before the attempt and after a success, so storeTried has to tell these two apart.
    QString storeProblem;
    bool storeTried = false;
};

void TestDesktopCalendar::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // Both levels of the nested map are registered. Without them the registry's reply could not be
    // unpacked, and registeredSource() would find no calendar.
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    // A store that is already there would make the tests that expect none meaningless, so the run
    // stops here.
    QVERIFY2(!DesktopCalendar::isPresent(), "the test's bus already has a calendar store");
}

void TestDesktopCalendar::init()
{
    // Blanks, accents and a '#' in the folder: the store must be given the path as it is.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    // Only the temporary folder exists at this point. The subfolder named here is left for the
    // export to make.
    Settings::setValue(Settings::CalendarFolder, folder->filePath(QStringLiteral("Études 2024 #1 – Zoë")));
    Settings::setValue(Settings::FirstUse, QStringLiteral("false"));
}

void TestDesktopCalendar::cleanup()
{
    // The key file points to a calendar file inside the test's folder, so it is withdrawn before
    // that folder is deleted. Clearing the two settings keeps one test's export from making the
    // next one follow imports.
    QVERIFY(DesktopCalendar::remove());
    Settings::remove(Settings::CalendarExported);
    Settings::remove(Settings::CalendarFolder);
    folder.reset();
}

void TestDesktopCalendar::cleanupTestCase()
{
    // The reverse of the starting order: the factory depends on the registry and so goes first. A
    // process that was never started is passed over, and one that ignores the request to end for
    // 10 s is killed.
    for (QProcess* process : {&factory, &registry}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(10000);
    }
}

QString TestDesktopCalendar::startStore()
{
    // After a failure the second store test gets the same reason at once, without waiting for the
    // programs again. After a success it uses the processes that already run.
    if (storeTried)
        return storeProblem;
    storeTried = true;
    // Both programs are looked for before either is started, so a missing factory does not leave a
    // registry running alone.
    for (const QString& program : {RegistryProgram, FactoryProgram}) {
        if (!QFileInfo(program).isExecutable()) {
            storeProblem = program + QStringLiteral(" is missing: scripts/install-deps installs evolution-data-server");
            return storeProblem;
        }
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No settings daemon on the test's bus: the store keeps its settings in memory.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // The registry first: the factory asks it for the calendars.
    const QList<std::tuple<QProcess*, QString, QString>> parts{
        {&registry, RegistryProgram, QString::fromLatin1(DesktopCalendar::RegistryService)},
        {&factory, FactoryProgram, FactoryService}};
    // The factory is started only once the registry owns its name on the bus.
    for (const auto& [process, program, name] : parts) {
        process->setProcessEnvironment(environment);
        // Error output is merged in, so the problem text below includes what the program
        // complained about.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, {});
        // The wait also ends when the process does, so a program that quits early does not cost
        // the full 30 s. The name is then asked for once more, because the end of the wait alone
        // does not tell which of the two happened.
        if (!QTest::qWaitFor([&] { return hasOwner(name) || process->state() == QProcess::NotRunning; }, StoreWait)
            || !hasOwner(name)) {
            storeProblem = program + QStringLiteral(" did not take ") + name + QStringLiteral(" on the session bus: ")
                + QString::fromLocal8Bit(process->readAll());
            return storeProblem;
        }
    }
    return QString();
}

QString TestDesktopCalendar::calendarFile() const
{
    // The folder's name must stay the same as the one that init() puts into the settings.
    return folder->filePath(QStringLiteral("Études 2024 #1 – Zoë/VelmoraCal.ics"));
}

QMainWindow* TestDesktopCalendar::openWeekView(Window* window)
{
    window->show();
    window->dashboard()->displaySchedule();
    // Null when no week view opened or when its parent is not a main window. Callers must check
    // before they look for menu actions in it.
    return window->currentWeekView() ? qobject_cast<QMainWindow*>(window->currentWeekView()->parentWidget()) : nullptr;
}

void TestDesktopCalendar::sourceText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // The key file's values as written; an empty file means none is written.
    QTest::addColumn<QByteArray>("displayName");
    // An empty value marks a row in which the path is refused, and sourceText() then expects no
    // text at all.
    QTest::addColumn<QByteArray>("customFile");

    const QString calendar = QStringLiteral("VelmoraCal");
    QTest::newRow("plain") << calendar << QStringLiteral("/home/ana/calendars/VelmoraCal.ics") << QByteArray("VelmoraCal")
                           << QByteArray("file:///home/ana/calendars/VelmoraCal.ics");
    QTest::newRow("blank in a folder's name")
        << calendar << QStringLiteral("/home/ana/.local/share/Corvalis prod/Velmora/calendars/VelmoraCal.ics")
        << QByteArray("VelmoraCal") << QByteArray("file:///home/ana/.local/share/Corvalis%20prod/Velmora/calendars/VelmoraCal.ics");
    // Each accented letter is encoded as its UTF-8 bytes: "ë" becomes %C3%AB and "É" becomes
    // %C3%89.
    QTest::newRow("accents") << calendar << QStringLiteral("/home/zoë/Études/VelmoraCal.ics") << QByteArray("VelmoraCal")
                             << QByteArray("file:///home/zo%C3%AB/%C3%89tudes/VelmoraCal.ics");
    // Unencoded, '#' would begin a fragment and '?' a query, and the URI would name a different
    // file. "Cours #1?" becomes "Cours%20%231%3F".
    QTest::newRow("hash and question mark")
        << calendar << QStringLiteral("/home/ana/Cours #1?/VelmoraCal.ics") << QByteArray("VelmoraCal")
        << QByteArray("file:///home/ana/Cours%20%231%3F/VelmoraCal.ics");
    // The line break matters most: written as it is, it would end the CustomFile line and turn the
    // rest of the path into a line of its own.
    QTest::newRow("line break, tab, backslash, leading blank")
        << calendar << QStringLiteral("/tmp/ a\nb\tc\\d/VelmoraCal.ics") << QByteArray("VelmoraCal")
        << QByteArray("file:///tmp/%20a%0Ab%09c%5Cd/VelmoraCal.ics");
    // The path is normalised first: "//" becomes "/", "x/.." cancels out and "./" disappears,
    // which leaves /tmp/calendars.
    QTest::newRow("dot segments and doubled slashes")
        << calendar << QStringLiteral("/tmp//x/../calendars/./VelmoraCal.ics") << QByteArray("VelmoraCal")
        << QByteArray("file:///tmp/calendars/VelmoraCal.ics");
    // The name follows the escapes of key files, not those of URIs: a leading blank is written as
    // \s, a line break as \n and a backslash doubled. The trailing blank stays as it is.
    QTest::newRow("name with blanks, a line break and a backslash")
        << QStringLiteral(" Velmora\nCal\\ ") << QStringLiteral("/home/ana/VelmoraCal.ics")
        << QByteArray("\\sVelmora\\nCal\\\\ ") << QByteArray("file:///home/ana/VelmoraCal.ics");
    QTest::newRow("percent sign refused") << calendar << QStringLiteral("/home/ana/100%/VelmoraCal.ics") << QByteArray()
                                          << QByteArray();
    QTest::newRow("no path refused") << calendar << QString() << QByteArray() << QByteArray();
}

void TestDesktopCalendar::sourceText()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QByteArray, displayName);
    QFETCH(QByteArray, customFile);
    const QByteArray text = DesktopCalendar::sourceText(name, path);
    if (customFile.isEmpty()) {
        QCOMPARE(text, QByteArray());
        return;
    }
    // The whole text is compared, so a change to the order of groups or keys fails here too.
    // Writable=false is what storeShowsAndFollowsTimetable() later reads back through the store.
    QCOMPARE(text, "[Data Source]\nDisplayName=" + displayName
                       + "\nEnabled=true\nParent=local-stub\n\n[Calendar]\nBackendName=local\nSelected=true\n\n"
                         "[Local Backend]\nCustomFile="
                       + customFile + "\nWritable=false\n");
}

void TestDesktopCalendar::nothingWrittenWithoutStore()
{
    QVERIFY(!DesktopCalendar::isPresent());
    Schedule schedule(timetable(FirstRoom), nullptr);
    CalendarExporter exporter(&schedule);
    // The export succeeds without a store: the calendar file is written, and only the desktop part
    // is left out.
    QVERIFY(exporter.exportNow());
    QCOMPARE(exporter.calendarFile(), calendarFile());
    QCOMPARE(linesOf(eventsOf(readAll(calendarFile()))), linesOf(timetable(FirstRoom)));
    QVERIFY(!exporter.onDesktopCalendar());
    // The file follows the imports all the same.
    QVERIFY(Settings::value(Settings::CalendarExported));
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!config.isEmpty());
    // Not even an empty folder may be left behind for a store that is not there.
    QVERIFY2(!QFileInfo::exists(config + QStringLiteral("/evolution")), qPrintable(config));
}

void TestDesktopCalendar::followsImportsOnceExported()
{
    Schedule schedule;
    // The follower exists before the first export and still picks it up, so it must consult the
    // setting at each import and not just when it is made.
    CalendarFollower follower(&schedule);
    // Never exported: an import writes no calendar.
    schedule.replaceAll(timetable(FirstRoom));
    QVERIFY(!QFileInfo::exists(calendarFile()));

    QVERIFY(CalendarExporter(&schedule).exportNow());
    const QList<ReadEvent> exported = eventsOf(readAll(calendarFile()));
    QCOMPARE(linesOf(exported), linesOf(timetable(FirstRoom)));

    // A room changed, an event gone, another new: the calendar is the new timetable, and an
    // event still there keeps its UID.
    QVector<Event> reimported = timetable(MovedRoom);
    // Drops "Chimie générale". The first two events stay, one unchanged and one in another room,
    // and these are the two whose UIDs are compared below.
    reimported.removeLast();
    reimported.append(makeEvent(QStringLiteral("Séminaire « Ondes »"), at(2024, 3, 7, 9, 15), at(2024, 3, 7, 10, 0),
                                Event::Other, {QStringLiteral("PO 01")}));
    schedule.replaceAll(reimported);
    // Read straight after replaceAll(), with no event loop in between: the follower has to write
    // the file before that call returns.
    const QList<ReadEvent> followed = eventsOf(readAll(calendarFile()));
    QCOMPARE(linesOf(followed), linesOf(reimported));
    for (const Event& event : reimported.mid(0, 2))
        QCOMPARE(uidsOf(followed).value(event.name), uidsOf(exported).value(event.name));

    // Taken off the imports: the next one leaves the calendar as it was.
    QVERIFY(CalendarExporter::removeFromDesktopCalendar());
    QVERIFY(!Settings::value(Settings::CalendarExported));
    // Compared byte by byte, so even writing the same events again with a different stamp would be
    // noticed.
    const QByteArray kept = readAll(calendarFile());
    schedule.replaceAll(timetable(FirstRoom));
    QCOMPARE(readAll(calendarFile()), kept);
}

void TestDesktopCalendar::settingTakenAwayWithdraws_data()
{
    QTest::addColumn<bool>("exported");
    QTest::addColumn<bool>("kept");
    QTest::newRow("still exported") << true << true;
    QTest::newRow("setting taken away") << false << false;
}

void TestDesktopCalendar::settingTakenAwayWithdraws()
{
    QFETCH(bool, exported);
    QFETCH(bool, kept);
    // A key file of an earlier run, written while a store was there.
    const QString source = DesktopCalendar::sourceFile();
    // With no store on the bus, nothing may have made this folder yet.
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    const QByteArray text = DesktopCalendar::sourceText(QStringLiteral("VelmoraCal"), calendarFile());
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    // Closing writes out the buffer, so the follower created below finds the complete key file.
    file.close();
    if (exported)
        Settings::setValue(Settings::CalendarExported, true);

    Schedule schedule;
    // Making the follower is enough to withdraw a key file that no setting backs any more. No
    // import takes place in this test.
    CalendarFollower follower(&schedule);
    QCOMPARE(QFileInfo::exists(source), kept);
    QCOMPARE(DesktopCalendar::isAdded(), kept);
}

void TestDesktopCalendar::storeShowsAndFollowsTimetable()
{
    const QString problem = startStore();
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    QVERIFY(DesktopCalendar::isPresent());

    Window window;
    // Fills the window's own timetable, which is the one that its menu action exports.
    window.timetable()->replaceAll(timetable(FirstRoom));
    QMainWindow* weekWindow = openWeekView(&window);
    QVERIFY(weekWindow);
    QString shown;
    TestSupport::DialogAnswerer dialogs;
    // Set before the action is triggered, as the box is answered while the export is still under
    // way. The text is copied out because the box is closed by the click.
    dialogs.messageBox([&shown](QMessageBox* box) {
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    TestSupport::menuAction(weekWindow, QStringLiteral("Export schedule"))->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(shown, QStringLiteral("Export was successful\n\nThe timetable also shows in the desktop's calendar, as VelmoraCal."));

    // The registry finds the key file by itself, and a calendar program reads the events, read
    // only, through the store.
    QTRY_VERIFY_WITH_TIMEOUT(!registeredSource().isEmpty(), StoreWait);
    // The line break in the searched text makes sure that the name ends there and is not just the
    // beginning of a longer one.
    QVERIFY2(registeredSource().contains(QStringLiteral("DisplayName=VelmoraCal\n")), qPrintable(registeredSource()));
    StoreCalendar calendar;
    const QString opened = calendar.open();
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QCOMPARE(calendar.property(QStringLiteral("Writable")), QVariant(false));
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(calendar.events()), linesOf(timetable(FirstRoom)), StoreWait);
    // Kept for the end of the test: a change of room must not give an event a new UID.
    const QMap<QString, QByteArray> uids = uidsOf(calendar.events());
    QCOMPARE(uids, uidsOf(eventsOf(readAll(calendarFile()))));

    // The store's local backend reads its file again only when its modification time, in whole
    // seconds, differs from when it last read it: the re-import comes in a later second (with a
    // margin for the file system's coarser clock).
    const qint64 nextSecond = (QFileInfo(calendarFile()).lastModified().toSecsSinceEpoch() + 1) * 1000 + 50;
    QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() >= nextSecond);
    window.timetable()->replaceAll(timetable(MovedRoom));
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(calendar.events()), linesOf(timetable(MovedRoom)), StoreWait);
    QCOMPARE(uidsOf(calendar.events()), uids);
}

void TestDesktopCalendar::removalWithdrawsFromStore()
{
    const QString problem = startStore();
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));

    Window window;
    window.timetable()->replaceAll(timetable(FirstRoom));
    // Works on the window's timetable, so the export made here directly is the same one that the
    // window's menu action withdraws later.
    CalendarExporter exporter(window.timetable());
    QVERIFY(exporter.exportNow());
    QVERIFY(exporter.onDesktopCalendar());
    // The registry must have taken the calendar in first. Otherwise the wait for an empty source
    // further down could pass without any removal having been noticed.
    QTRY_VERIFY_WITH_TIMEOUT(!registeredSource().isEmpty(), StoreWait);

    QMainWindow* weekWindow = openWeekView(&window);
    QVERIFY(weekWindow);
    QString shown;
    TestSupport::DialogAnswerer dialogs;
    dialogs.messageBox([&shown](QMessageBox* box) {
        shown = box->windowTitle() + QStringLiteral(" | ") + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    TestSupport::menuAction(weekWindow, QStringLiteral("Remove from the desktop calendar"))->trigger();
    QVERIFY2(dialogs.problems().isEmpty(), qPrintable(dialogs.problems()));
    QCOMPARE(shown, QStringLiteral("information | The timetable no longer shows in the desktop's calendar, and imports "
                                   "no longer write the exported calendar again: \"Export schedule\" brings both back."));
    // The key file and the setting are gone as soon as the action returns, whereas the registry
    // notices a little later and has to be waited for.
    QVERIFY(!QFileInfo::exists(DesktopCalendar::sourceFile()));
    QVERIFY(!Settings::value(Settings::CalendarExported));
    QTRY_VERIFY_WITH_TIMEOUT(registeredSource().isEmpty(), StoreWait);

    // An import afterwards neither writes the calendar nor registers it again.
    const QByteArray kept = readAll(calendarFile());
    window.timetable()->replaceAll(timetable(MovedRoom));
    QCOMPARE(readAll(calendarFile()), kept);
    QVERIFY(!DesktopCalendar::isAdded());
}

// The test writes into the calendar store's folder under XDG_CONFIG_HOME and starts a store on
// the session bus: both must be the test's own, as tests/with-session-bus makes them.
VELMORA_TEST_MAIN_WITH(TestDesktopCalendar, TestSupport::TestMain().onlyWhere(
    [] {
        // With HOME at /tmp/h, XDG_CONFIG_HOME must be exactly /tmp/h/config. The check for an
        // empty HOME is needed because a plain "/config" would otherwise match.
        const QString home = qEnvironmentVariable("HOME");
        return !home.isEmpty() && qEnvironmentVariable("XDG_CONFIG_HOME") == home + QStringLiteral("/config");
    },
    QStringLiteral("tst_desktopcalendar runs with a home and a session bus of its own: tests/with-session-bus")))

#include "tst_desktopcalendar.moc"
