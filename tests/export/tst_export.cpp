#include "testsupport.h"

#include "export/calendarexporter.h"
#include "platform/ccalendar.h"
#include "platform/cevent.h"
#include "platform/cmulticalendar.h"
#include "schedule/schedule.h"

#include <QSet>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <libical/ical.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

using TestSupport::makeEvent;
using TestSupport::readAll;

// An event as another calendar program reads it back from the file, through libical.
struct StoredEvent
{
    QByteArray uid;
    QString summary;
    QString description;
    QString location;
    QDateTime start;
    QDateTime end;
    bool startInUtc = false;
    bool endInUtc = false;
    bool hasEnd = false;
    bool hasStamp = false;
};

struct StoredCalendar
{
    bool parsed = false;
    QString productId;
    QString version;
    QString displayName;
    QVector<StoredEvent> events;
};

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QDateTime utcOf(icaltimetype t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet(t)), Qt::UTC);
}

StoredCalendar readCalendar(const QString& path)
{
    StoredCalendar calendar;
    const QByteArray text = readAll(path);
    icalcomponent* root = icalparser_parse_string(text.constData());
    if (!root)
        return calendar;
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        return calendar;
    }
    calendar.parsed = true;
    if (icalproperty* p = icalcomponent_get_first_property(root, ICAL_PRODID_PROPERTY))
        calendar.productId = QString::fromUtf8(icalproperty_get_prodid(p));
    if (icalproperty* p = icalcomponent_get_first_property(root, ICAL_VERSION_PROPERTY))
        calendar.version = QString::fromUtf8(icalproperty_get_version(p));
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(p), "X-WR-CALNAME") == 0)
            calendar.displayName = QString::fromUtf8(icalproperty_get_x(p));
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        StoredEvent e;
        e.uid = icalcomponent_get_uid(c);
        e.summary = QString::fromUtf8(icalcomponent_get_summary(c));
        e.description = QString::fromUtf8(icalcomponent_get_description(c));
        e.location = QString::fromUtf8(icalcomponent_get_location(c));
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY)) {
            const icaltimetype t = icalproperty_get_dtstart(p);
            e.start = utcOf(t);
            e.startInUtc = icaltime_is_utc(t);
        }
        if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY)) {
            const icaltimetype t = icalproperty_get_dtend(p);
            e.end = utcOf(t);
            e.endInUtc = icaltime_is_utc(t);
            e.hasEnd = true;
        } else {
            e.end = utcOf(icalcomponent_get_dtend(c));
        }
        e.hasStamp = icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY) != nullptr;
        calendar.events.append(e);
    }
    icalcomponent_free(root);
    return calendar;
}

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

QStringList summariesOf(const StoredCalendar& calendar)
{
    QStringList names;
    for (const StoredEvent& e : calendar.events)
        names << e.summary;
    return names;
}

// Lines of an iCalendar file end with CRLF, carry no other control character than a tab, and
// are folded to 75 octets at most.
QString layoutFault(const QByteArray& text)
{
    if (!text.endsWith("\r\n"))
        return QStringLiteral("no CRLF at the end");
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (!line.endsWith('\r'))
            return QStringLiteral("bare LF after: ") + QString::fromUtf8(line);
        line.chop(1);
        if (line.size() > 75)
            return QStringLiteral("line longer than 75 octets: ") + QString::fromUtf8(line);
        for (const char c : line) {
            if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7F)
                return QStringLiteral("control character in: ") + QString::fromUtf8(line);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return QStringLiteral("not UTF-8");
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Event)

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void removeAccents_data();
    void removeAccents();
    void description_data();
    void description();
    void descriptionInFrench();

    void emptyTimetable();
    void exportedFields();
    void exportTwice();
    void refusedEventStopsExport();
    void failedWriteKeepsPreviousFile();
    void unwritableFolder();
    void brokenPreviousCalendarIsReplaced();

    void calendarIds();
    void storeRefusals();
    void eventsAddedToFoundCalendar();
    void unreadableCalendarTakesNoEvents();
    void zeroLengthEventAndControlCharacters();

private:
    QString calendarPath() const;
    bool exportEvents(const QVector<Event>& events);

    QTemporaryDir dataDir;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestExport::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestExport::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QSettings().setValue(QStringLiteral("calendar/folder"), folder->path());
}

void TestExport::cleanup()
{
    QSettings().remove(QStringLiteral("calendar/folder"));
    folder.reset();
}

QString TestExport::calendarPath() const
{
    return folder->filePath(QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics"));
}

bool TestExport::exportEvents(const QVector<Event>& events)
{
    Schedule schedule(events, nullptr);
    CalendarExporter exporter(&schedule);
    return exporter.exportNow();
}

void TestExport::removeAccents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("each replaced letter") << QStringLiteral("éêèëùûîïä") << QStringLiteral("eeeeuuiia");
    QTest::newRow("every occurrence") << QStringLiteral("Génie électrique, élément fini")
                                      << QStringLiteral("Genie electrique, element fini");
    QTest::newRow("upper case kept") << QStringLiteral("ÉÊÈËÙÛÎÏÄ") << QStringLiteral("ÉÊÈËÙÛÎÏÄ");
    QTest::newRow("other accents kept") << QStringLiteral("àâçôöü ÿñ") << QStringLiteral("àâçôöü ÿñ");
    QTest::newRow("mixed") << QStringLiteral("Fenêtre à Noël, Cité ûne")
                           << QStringLiteral("Fenetre à Noel, Cite une");
    QTest::newRow("plain text") << QStringLiteral("Analyse II") << QStringLiteral("Analyse II");
    QTest::newRow("empty") << QString() << QString();
}

void TestExport::removeAccents()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Schedule schedule;
    CalendarExporter exporter(&schedule);
    exporter.removeAccents(text);
    QCOMPARE(text, expected);
}

void TestExport::description_data()
{
    QTest::addColumn<Event>("event");
    QTest::addColumn<QString>("expected");

    const QDateTime start = at(2024, 3, 4, 8, 15);
    const QDateTime end = at(2024, 3, 4, 10, 0);
    QTest::newRow("lecture with two notes")
        << makeEvent(QStringLiteral("Analyse II"), start, end, Event::Course, {},
                     {QStringLiteral("Optional."), QStringLiteral("Professor : Jean Dupont")})
        << QStringLiteral("Type : course.\n\nNotes Optional.\nProfessor : Jean Dupont");
    QTest::newRow("exercise without notes")
        << makeEvent(QStringLiteral("Analyse II"), start, end, Event::Exercice)
        << QStringLiteral("Type : exercice.\n\nNotes ");
    QTest::newRow("practical with one note")
        << makeEvent(QStringLiteral("Physique"), start, end, Event::Practical, {QStringLiteral("CO 1")},
                     {QStringLiteral("Salle à côté")})
        << QStringLiteral("Type : practical.\n\nNotes Salle à côté");
    QTest::newRow("other keeps accents until export")
        << makeEvent(QStringLiteral("Séminaire"), start, end, Event::Other, {},
                     {QStringLiteral("Présence requise")})
        << QStringLiteral("Type : other.\n\nNotes Présence requise");
}

void TestExport::description()
{
    QFETCH(Event, event);
    QFETCH(QString, expected);
    Schedule schedule;
    CalendarExporter exporter(&schedule);
    const QString text = exporter.description(event);
    QCOMPARE(text, expected);
}

void TestExport::descriptionInFrench()
{
    QTranslator french;
    QVERIFY(french.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&french);
    Schedule schedule;
    CalendarExporter exporter(&schedule);
    const QString practical = exporter.description(
        makeEvent(QStringLiteral("Physique"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0), Event::Practical));
    const QString exercise = exporter.description(
        makeEvent(QStringLiteral("Analyse"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0), Event::Exercice,
                  {}, {QStringLiteral("Assistant")}));
    QCoreApplication::removeTranslator(&french);
    QCOMPARE(practical, QStringLiteral("Type : travaux pratiques.\n\nNotes "));
    QCOMPARE(exercise, QStringLiteral("Type : exercices.\n\nNotes Assistant"));
}

void TestExport::emptyTimetable()
{
    QVERIFY(exportEvents({}));
    const QByteArray text = readAll(calendarPath());
    QVERIFY2(!text.contains("BEGIN:VEVENT"), text.constData());
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(calendar.productId, QStringLiteral("-//Velmora//Velmora//EN"));
    QCOMPARE(calendar.version, QStringLiteral("2.0"));
    QCOMPARE(calendar.displayName, QString::fromLatin1(CALENDAR_NAME));
    QCOMPARE(calendar.events.size(), 0);
    QCOMPARE(layoutFault(text), QString());
}

void TestExport::exportedFields()
{
    const QString longNote = QStringLiteral("Bring the lab notebook, the safety glasses and the printed "
                                            "statement of the exercise; the room is locked after 08:30.");
    const QVector<Event> events = {
        // Winter time: UTC+1.
        makeEvent(QStringLiteral("Génie civil"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0), Event::Course,
                  {QStringLiteral("CO 1"), QStringLiteral("CO 2")},
                  {QStringLiteral("Optional."), QStringLiteral("Professeur : Émile Gâteau à l'étage")}),
        // Summer time: UTC+2.
        makeEvent(QStringLiteral("Analyse II"), at(2024, 5, 13, 13, 15), at(2024, 5, 13, 15, 0),
                  Event::Exercice, {QStringLiteral("CM 1")}),
        makeEvent(QStringLiteral("Mécanique ∑ 😀, Łódź"), at(2024, 5, 14, 9, 0), at(2024, 5, 14, 10, 0),
                  Event::Practical, {}, {longNote}),
        // The same event twice, as a timetable page can list it.
        makeEvent(QStringLiteral("Analyse II"), at(2024, 5, 13, 13, 15), at(2024, 5, 13, 15, 0),
                  Event::Exercice, {QStringLiteral("CM 1")}),
        // Past 2038, where the seconds no longer fit a signed 32-bit count.
        makeEvent(QStringLiteral("Reunion"), at(2040, 1, 10, 9, 0), at(2040, 1, 10, 10, 0), Event::Other),
    };
    QVERIFY(exportEvents(events));

    const QByteArray text = readAll(calendarPath());
    QCOMPARE(layoutFault(text), QString());
    for (const char* line : {"DTSTART:20240304T071500Z", "DTEND:20240304T090000Z", "DTSTART:20240513T111500Z",
                             "DTEND:20240513T130000Z", "DTSTART:20400110T080000Z", "LOCATION:CO 1\\nCO 2",
                             "DESCRIPTION:Type : exercice.\\n\\nNotes "})
        QVERIFY2(text.contains(QByteArray("\r\n") + line + "\r\n"), text.constData());

    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(calendar.productId, QStringLiteral("-//Velmora//Velmora//EN"));
    QCOMPARE(calendar.version, QStringLiteral("2.0"));
    QCOMPARE(calendar.events.size(), events.size());

    const QStringList summaries = {
        QStringLiteral("Genie civil"), QStringLiteral("Analyse II"), QStringLiteral("Mecanique ? ?, ?ód?"),
        QStringLiteral("Analyse II"), QStringLiteral("Reunion"),
    };
    const QStringList descriptions = {
        QStringLiteral("Type : course.\n\nNotes Optional.\nProfesseur : Émile Gâteau à l'etage"),
        QStringLiteral("Type : exercice.\n\nNotes "),
        QStringLiteral("Type : practical.\n\nNotes ") + longNote,
        QStringLiteral("Type : exercice.\n\nNotes "),
        QStringLiteral("Type : other.\n\nNotes "),
    };
    const QStringList locations = {
        QStringLiteral("CO 1\nCO 2"), QStringLiteral("CM 1"), QString(), QStringLiteral("CM 1"), QString(),
    };
    QSet<QByteArray> uids;
    for (int i = 0; i < events.size(); ++i) {
        const StoredEvent& stored = calendar.events.at(i);
        QCOMPARE(stored.summary, summaries.at(i));
        // libical's reader drops the blank that ends "Notes "; the raw line above keeps it.
        QString description = descriptions.at(i);
        while (description.endsWith(QLatin1Char(' ')))
            description.chop(1);
        QCOMPARE(stored.description, description);
        QCOMPARE(stored.location, locations.at(i));
        QVERIFY(stored.startInUtc);
        QVERIFY(stored.hasEnd);
        QVERIFY(stored.endInUtc);
        QCOMPARE(stored.start, events.at(i).start);
        QCOMPARE(stored.end, events.at(i).end);
        QVERIFY(stored.hasStamp);
        QVERIFY(!stored.uid.isEmpty());
        uids.insert(stored.uid);
    }
    QCOMPARE(uids.size(), events.size());
}

void TestExport::exportTwice()
{
    const QVector<Event> events = {
        makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0)),
        makeEvent(QStringLiteral("Physique"), at(2024, 3, 4, 10, 15), at(2024, 3, 4, 12, 0)),
        makeEvent(QStringLiteral("Chimie"), at(2024, 3, 5, 8, 15), at(2024, 3, 5, 10, 0)),
    };
    QVERIFY(exportEvents(events));
    const StoredCalendar first = readCalendar(calendarPath());
    int error = 0;
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
    std::unique_ptr<CCalendar> found(store->getCalendarByName(CALENDAR_NAME, error));
    QVERIFY(found);
    const int firstId = found->getCalendarId();

    QVERIFY(exportEvents(events));
    const StoredCalendar second = readCalendar(calendarPath());
    QCOMPARE(summariesOf(second), summariesOf(first));
    QCOMPARE(summariesOf(second),
             (QStringList{QStringLiteral("Analyse II"), QStringLiteral("Physique"), QStringLiteral("Chimie")}));
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(second.events.at(i).uid, first.events.at(i).uid);
    QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("*.ics*")}, QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics")});
    found.reset(store->getCalendarByName(CALENDAR_NAME, error));
    QVERIFY(found);
    QCOMPARE(found->getCalendarId(), firstId);

    // Events removed from the timetable disappear from the calendar at the next export.
    QVERIFY(exportEvents({events.at(0), events.at(2)}));
    const StoredCalendar third = readCalendar(calendarPath());
    QCOMPARE(summariesOf(third), (QStringList{QStringLiteral("Analyse II"), QStringLiteral("Chimie")}));
}

void TestExport::refusedEventStopsExport()
{
    const QVector<Event> events = {
        makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0)),
        makeEvent(QStringLiteral("Backwards"), at(2024, 3, 4, 12, 0), at(2024, 3, 4, 11, 0)),
        makeEvent(QStringLiteral("Chimie"), at(2024, 3, 5, 8, 15), at(2024, 3, 5, 10, 0)),
    };
    QTest::ignoreMessage(QtDebugMsg, "exportNow() : event refused");
    QVERIFY(!exportEvents(events));
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(summariesOf(calendar), QStringList{QStringLiteral("Analyse II")});
}

void TestExport::failedWriteKeepsPreviousFile()
{
    const Event first = makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0));
    QVERIFY(exportEvents({first}));
    const QByteArray oneEvent = readAll(calendarPath());
    QVERIFY(oneEvent.contains("BEGIN:VEVENT"));

    const QVector<Event> events = {
        first,
        makeEvent(QStringLiteral("Physique"), at(2024, 3, 4, 10, 15), at(2024, 3, 4, 12, 0)),
        makeEvent(QStringLiteral("Chimie"), at(2024, 3, 5, 8, 15), at(2024, 3, 5, 10, 0)),
    };
    // A full disk, as the kernel reports it: a file may grow to the size the calendar has with
    // its first event, and the write of the second fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(oneEvent.size());
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtDebugMsg, "exportNow() : event refused");
    const bool exported = exportEvents(events);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    QVERIFY(!exported);
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(summariesOf(calendar), QStringList{QStringLiteral("Analyse II")});
    QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("*.ics*")}, QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics")});
}

void TestExport::unwritableFolder()
{
    const QString blocker = folder->filePath(QStringLiteral("blocker"));
    writeAll(blocker, "a regular file");
    QSettings().setValue(QStringLiteral("calendar/folder"), blocker + QStringLiteral("/calendars"));

    QTest::ignoreMessage(QtDebugMsg, "exportNow() : error l.35");
    QVERIFY(!exportEvents({makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0))}));
    QCOMPARE(readAll(blocker), QByteArray("a regular file"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("blocker")});
}

void TestExport::brokenPreviousCalendarIsReplaced()
{
    writeAll(calendarPath(), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n\x01\xff garbage", 40));
    QVERIFY(exportEvents({makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0))}));
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(summariesOf(calendar), QStringList{QStringLiteral("Analyse II")});
}

void TestExport::calendarIds()
{
    int error = 0;
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
    CCalendar* alpha = store->addCalendar("Alpha", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(alpha);
    QVERIFY(error != 0);
    CCalendar* beta = store->addCalendar("Beta", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(beta);
    const int alphaId = alpha->getCalendarId();
    const int betaId = beta->getCalendarId();
    QVERIFY(alphaId > 0);
    QVERIFY(betaId > 0);
    QVERIFY(alphaId != betaId);

    // Another database object reads the same ids from the folder.
    std::unique_ptr<CMulticalendar> other(CMulticalendar::MCInstance());
    std::unique_ptr<CCalendar> found(other->getCalendarByName("Alpha", error));
    QVERIFY(found);
    QVERIFY(error != 0);
    QCOMPARE(found->getCalendarId(), alphaId);

    other->deleteCalendar(alphaId, error);
    QVERIFY(error != 0);
    QVERIFY(!QFile::exists(folder->filePath(QStringLiteral("Alpha.ics"))));
    QVERIFY(QFile::exists(folder->filePath(QStringLiteral("Beta.ics"))));
    CCalendar* again = other->addCalendar("Alpha", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(again);
    QCOMPARE(again->getCalendarId(), alphaId);
    CCalendar* gamma = other->addCalendar("Gamma", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(gamma);
    QVERIFY(gamma->getCalendarId() != alphaId);
    QVERIFY(gamma->getCalendarId() != betaId);
}

void TestExport::storeRefusals()
{
    int error = 1;
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());

    QCOMPARE(store->getCalendarByName("Nothing", error), nullptr);
    QVERIFY(error != 0);

    CCalendar* alpha = store->addCalendar("Alpha", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(alpha);
    const QByteArray alphaFile = readAll(folder->filePath(QStringLiteral("Alpha.ics")));
    QCOMPARE(store->addCalendar("Alpha", 10, 0, 1, 0, "Default", "0.1", error), nullptr);
    QCOMPARE(error, 0);
    QCOMPARE(readAll(folder->filePath(QStringLiteral("Alpha.ics"))), alphaFile);

    // Names become file names in the folder: nothing may lead outside it.
    error = 1;
    QCOMPARE(store->addCalendar("../Escaped", 10, 0, 1, 0, "Default", "0.1", error), nullptr);
    QCOMPARE(error, 0);
    QVERIFY(!QFile::exists(folder->path() + QStringLiteral("/../Escaped.ics")));
    error = 1;
    QCOMPARE(store->addCalendar("", 10, 0, 1, 0, "Default", "0.1", error), nullptr);
    QCOMPARE(error, 0);
    error = 1;
    QCOMPARE(store->addCalendar("Two\nlines", 10, 0, 1, 0, "Default", "0.1", error), nullptr);
    QCOMPARE(error, 0);
    error = 1;
    QCOMPARE(store->getCalendarByName("../Escaped", error), nullptr);
    QCOMPARE(error, 0);

    error = 1;
    store->deleteCalendar(alpha->getCalendarId() + 100, error);
    QCOMPARE(error, 0);
    store->deleteCalendar(alpha->getCalendarId(), error);
    QVERIFY(error != 0);
    store->deleteCalendar(alpha->getCalendarId(), error);
    QCOMPARE(error, 0);
}

void TestExport::eventsAddedToFoundCalendar()
{
    int error = 0;
    {
        std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
        CCalendar* calendar = store->addCalendar("Gamma", 10, 0, 1, 0, "Default", "0.1", error);
        QVERIFY(calendar);
        CEvent first("First", "", "", 1709540100, 1709546400);
        calendar->addEvent(&first, error);
        QVERIFY(error != 0);
    }
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
    std::unique_ptr<CCalendar> found(store->getCalendarByName("Gamma", error));
    QVERIFY(found);
    CEvent second("Second", "", "", 1709546400, 1709550000);
    found->addEvent(&second, error);
    QVERIFY(error != 0);
    const StoredCalendar calendar = readCalendar(folder->filePath(QStringLiteral("Gamma.ics")));
    QCOMPARE(summariesOf(calendar), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    QCOMPARE(calendar.events.at(1).start, QDateTime::fromSecsSinceEpoch(1709546400, Qt::UTC));
}

void TestExport::unreadableCalendarTakesNoEvents()
{
    const QString path = folder->filePath(QStringLiteral("Delta.ics"));
    const QByteArray garbage("not a calendar at all\n\x01\x02");
    writeAll(path, garbage);

    int error = 0;
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
    std::unique_ptr<CCalendar> found(store->getCalendarByName("Delta", error));
    QVERIFY(found);
    QVERIFY(error != 0);
    CEvent event("Event", "", "", 1709540100, 1709546400);
    found->addEvent(&event, error);
    QCOMPARE(error, 0);
    QCOMPARE(readAll(path), garbage);

    store->deleteCalendar(found->getCalendarId(), error);
    QVERIFY(error != 0);
    QVERIFY(!QFile::exists(path));
}

void TestExport::zeroLengthEventAndControlCharacters()
{
    int error = 0;
    std::unique_ptr<CMulticalendar> store(CMulticalendar::MCInstance());
    CCalendar* calendar = store->addCalendar("Epsilon", 10, 0, 1, 0, "Default", "0.1", error);
    QVERIFY(calendar);
    CEvent event("Bell\x07 \x7f" "and\r\nbreak\t\xe0", "line one\nline two", "", 1709540100, 1709540100);
    calendar->addEvent(&event, error);
    QVERIFY(error != 0);

    const QString path = folder->filePath(QStringLiteral("Epsilon.ics"));
    const QByteArray text = readAll(path);
    QCOMPARE(layoutFault(text), QString());
    QVERIFY2(!text.contains("DTEND"), text.constData());
    const StoredCalendar stored = readCalendar(path);
    QCOMPARE(stored.events.size(), 1);
    QCOMPARE(stored.events.at(0).summary, QStringLiteral("Bell and\nbreak\tà"));
    QCOMPARE(stored.events.at(0).description, QStringLiteral("line one\nline two"));
    QCOMPARE(stored.events.at(0).start, QDateTime::fromSecsSinceEpoch(1709540100, Qt::UTC));
    QCOMPARE(stored.events.at(0).end, stored.events.at(0).start);
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
