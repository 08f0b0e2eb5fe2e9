/*
 * Exports timetables into an iCalendar file in a temporary folder, reads the file back through
 * libical and compares what another program would see with the events that went in. The usual path
 * is exportEvents(), which hands a Schedule to a CalendarExporter, then readCalendar(), which
 * turns the file into a StoredCalendar. layoutFault() looks at the raw bytes as well, since a
 * parser unfolds lines and hides how they were written. The exporter finds its folder through the
 * calendar/folder setting, which init() points at a new directory before a test runs and cleanup()
 * removes. The description tests call the exporter without writing a file, and the last two tests
 * call CalendarWriter directly with names and texts of their own.
 */
#include "testsupport.h"

#include "export/calendarexporter.h"
#include "platform/calendarwriter.h"
#include "schedule/schedule.h"

#include <QLoggingCategory>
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
    // Kept apart from the time itself because utcOf() yields a UTC QDateTime whatever the file
    // said: a DTSTART without a zone would look just like one written in UTC.
    bool startInUtc = false;
    bool endInUtc = false;
    // Tells a DTEND written in the file from an end that libical worked out; the end field is
    // filled in both cases.
    bool hasEnd = false;
    bool hasStamp = false;
};

struct StoredCalendar
{
    // Stays false when the text does not parse or its root is no VCALENDAR, so a test can tell an
    // unreadable file from a calendar without events.
    bool parsed = false;
    QString productId;
    QString version;
    QString displayName;
    QVector<StoredEvent> events;
};

// The QVERIFY in here returns from this helper alone: a failure is recorded, but the calling test
// goes on to its next line.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// icaltime_as_timet() does no zone conversion and counts the clock time as UTC. A floating 08:15
// would come out as 08:15 UTC, which is why readCalendar() also notes icaltime_is_utc().
QDateTime utcOf(icaltimetype t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(icaltime_as_timet(t)), Qt::UTC);
}

// Builds the whole result before the component tree is freed. The fields are deep copies of
// libical's strings, so nothing in the returned calendar points into the tree. A missing property
// leaves its field empty.
StoredCalendar readCalendar(const QString& path)
{
    StoredCalendar calendar;
    const QByteArray text = readAll(path);
    icalcomponent* root = icalparser_parse_string(text.constData());
    if (!root)
        return calendar;
    // A text that parses can still have another kind of root, for instance a lone event. The tree
    // is freed on this way out too, and parsed stays false.
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        return calendar;
    }
    calendar.parsed = true;
    if (icalproperty* p = icalcomponent_get_first_property(root, ICAL_PRODID_PROPERTY))
        calendar.productId = QString::fromUtf8(icalproperty_get_prodid(p));
    if (icalproperty* p = icalcomponent_get_first_property(root, ICAL_VERSION_PROPERTY))
        calendar.version = QString::fromUtf8(icalproperty_get_version(p));
    // libical files all X- properties under one kind, so the name has to be compared. If the
    // calendar name stood there twice, the later one would win.
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(root, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(p), "X-WR-CALNAME") == 0)
            calendar.displayName = QString::fromUtf8(icalproperty_get_x(p));
    }
    // libical keeps the position of this walk inside root. The loop body may walk the properties
    // of c, but starting another component walk on root would lose the place.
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
            // Without a DTEND libical derives the end from a duration or, failing that, from the
            // start. zeroLengthEventAndControlCharacters() depends on this: its event comes back
            // with its end equal to its start.
            e.end = utcOf(icalcomponent_get_dtend(c));
        }
        e.hasStamp = icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY) != nullptr;
        calendar.events.append(e);
    }
    icalcomponent_free(root);
    return calendar;
}

// Gives a plain local time, which becomes an instant through the system zone. The UTC times
// expected in exportedFields() hold for a zone at UTC+1 in winter and UTC+2 in summer.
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
    // An empty return means no fault was found, so callers compare the result with QString() and a
    // failing test prints the reason. This check comes first because the loop below relies on the
    // final line break.
    if (!text.endsWith("\r\n"))
        return QStringLiteral("no CRLF at the end");
    const QList<QByteArray> lines = text.split('\n');
    // Since the text ends with a line break, split() yields an empty last item. The bound i + 1
    // leaves it out, as it would otherwise be reported as a line without its CR.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (!line.endsWith('\r'))
            return QStringLiteral("bare LF after: ") + QString::fromUtf8(line);
        line.chop(1);
        // Counts bytes, not characters, with the CR already taken off. A line of 38 two-byte
        // letters is 76 octets and fails, though it shows only 38 characters.
        if (line.size() > 75)
            return QStringLiteral("line longer than 75 octets: ") + QString::fromUtf8(line);
        for (const char c : line) {
            // The cast matters where char is signed: the first byte of é, 0xC3, would be negative
            // there, compare below 0x20 and be taken for a control character. A second CR inside
            // the line is caught here too.
            if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7F)
                return QStringLiteral("control character in: ") + QString::fromUtf8(line);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Assigning to a QString is what runs the decoder, so hasError() means something only after
    // this line. The text is still folded, so a fold that cuts through a multi-byte character
    // shows up as an error.
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return QStringLiteral("not UTF-8");
    return QString();
}

} // namespace

// Lets an Event travel in a QVariant, which the addColumn and QFETCH calls of the data-driven
// tests need. The macro has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(Event)

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once at the start, and init() and cleanup() around each test
    // function, again for each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot of the same name without the
    // ending. Renaming one without the other breaks the pair.
    void textKeptWhole_data();
    void textKeptWhole();
    void description_data();
    void description();
    void descriptionInFrench();

    void emptyTimetable();
    void exportedFields();
    void exportTwice();
    void timesAroundOffsetChanges();
    void refusedEventsAreLeftOut_data();
    void refusedEventsAreLeftOut();
    void failedWriteKeepsPreviousFile();
    void unwritableFolder();
    void brokenPreviousCalendarIsReplaced();

    void namesOutsideTheFolderRefused_data();
    void namesOutsideTheFolderRefused();
    void zeroLengthEventAndControlCharacters();

private:
    QString calendarPath() const;
    bool exportEvents(const QVector<Event>& events);

    QTemporaryDir dataDir;
    // Held by pointer so that init() can replace it. A row therefore starts in an empty directory
    // and cannot pass on a file that an earlier row wrote.
    std::unique_ptr<QTemporaryDir> folder;
};

// Qt Test fails a function whose ignoreMessage() line does not arrive. The logging rule must
// therefore be in force before the tests for refused events, failed writes and the unwritable
// folder run.
void TestExport::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The calendar export's debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.export.debug=true"));
}

// The setting is written before a test builds its exporter. unwritableFolder() later overwrites
// the same key with a path of its own.
void TestExport::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QSettings().setValue(QStringLiteral("calendar/folder"), folder->path());
}

// Runs after a failed test as well. The setting goes first, so it does not name a directory that
// has been deleted; the reset then removes the directory with its content.
void TestExport::cleanup()
{
    QSettings().remove(QStringLiteral("calendar/folder"));
    folder.reset();
}

// Builds the expected path from the name constant instead of asking the exporter. exportTwice()
// compares it with calendarFile(), so the two are checked against each other.
QString TestExport::calendarPath() const
{
    return folder->filePath(QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics"));
}

// The schedule is declared before the exporter that points to it and so outlives it. Both are new
// on each call: the file on disk is what one export hands to the next. The result is true even
// when events were refused, as refusedEventsAreLeftOut() shows.
bool TestExport::exportEvents(const QVector<Event>& events)
{
    Schedule schedule(events, nullptr);
    CalendarExporter exporter(&schedule);
    return exporter.exportNow();
}

// In each row the expected text equals the input, so a row fails as soon as the export replaces or
// drops a character. The rows range from two-byte accents to characters that take four bytes in
// UTF-8 and two QChars in a QString.
void TestExport::textKeptWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lower-case é ê è ë ù û î ï ä") << QStringLiteral("éêèëùûîïä") << QStringLiteral("éêèëùûîïä");
    QTest::newRow("every occurrence") << QStringLiteral("Génie électrique, élément fini")
                                      << QStringLiteral("Génie électrique, élément fini");
    QTest::newRow("upper case kept") << QStringLiteral("ÉÊÈËÙÛÎÏÄ") << QStringLiteral("ÉÊÈËÙÛÎÏÄ");
    QTest::newRow("other accents kept") << QStringLiteral("àâçôöü ÿñ") << QStringLiteral("àâçôöü ÿñ");
    QTest::newRow("mixed") << QStringLiteral("Fenêtre à Noël, Cité ûne")
                           << QStringLiteral("Fenêtre à Noël, Cité ûne");
    QTest::newRow("plain text") << QStringLiteral("Analyse II") << QStringLiteral("Analyse II");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("Génie civil") << QStringLiteral("Génie civil") << QStringLiteral("Génie civil");
    QTest::newRow("en dash") << QStringLiteral("Analyse II – séries") << QStringLiteral("Analyse II – séries");
    QTest::newRow("Greek") << QStringLiteral("Μηχανική ρευστών") << QStringLiteral("Μηχανική ρευστών");
    QTest::newRow("CJK") << QStringLiteral("材料力学 第二部") << QStringLiteral("材料力学 第二部");
    QTest::newRow("beyond the basic plane") << QStringLiteral("Chimie 🧪 𝔸") << QStringLiteral("Chimie 🧪 𝔸");
    // Long enough to be folded over several lines of the file, at a different byte of a
    // character each time.
    QTest::newRow("folded") << QStringLiteral("Ω 材料力学と流体力学、構造力学の基礎 – Μηχανική ρευστών και αντοχή υλικών")
                            << QStringLiteral("Ω 材料力学と流体力学、構造力学の基礎 – Μηχανική ρευστών και αντοχή υλικών");
}

void TestExport::textKeptWhole()
{
    // Names, rooms and notes reach the calendar as the program shows them.
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The same text goes in as name, as the single room and as the single note, so one export puts
    // it through the summary, the location and the description.
    QVERIFY(exportEvents({makeEvent(text, at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0), Event::Course, {text},
                                    {text})}));
    // Checked on the raw bytes before the parser sees them, because libical joins folded lines
    // again and would hide a line that is too long.
    QCOMPARE(layoutFault(readAll(calendarPath())), QString());
    const StoredCalendar calendar = readCalendar(calendarPath());
    QCOMPARE(calendar.events.size(), 1);
    const StoredEvent& stored = calendar.events.at(0);
    QCOMPARE(stored.summary, expected);
    QCOMPARE(stored.location, expected);
    // libical's reader drops the blank that ends "Notes " when nothing follows it.
    QCOMPARE(stored.description, (QStringLiteral("Type : course.\n\nNotes ") + expected).trimmed());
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
    // Without notes the text still ends with the blank after "Notes". This test sees that blank
    // because it takes the string from the exporter and not from libical.
    QTest::newRow("exercise without notes")
        << makeEvent(QStringLiteral("Analyse II"), start, end, Event::Exercice)
        << QStringLiteral("Type : exercice.\n\nNotes ");
    // The room given here does not show in the expected text: a location has its own field in the
    // calendar and stays out of the description.
    QTest::newRow("practical with one note")
        << makeEvent(QStringLiteral("Physique"), start, end, Event::Practical, {QStringLiteral("CO 1")},
                     {QStringLiteral("Salle à côté")})
        << QStringLiteral("Type : practical.\n\nNotes Salle à côté");
    QTest::newRow("other with accents")
        << makeEvent(QStringLiteral("Séminaire"), start, end, Event::Other, {},
                     {QStringLiteral("Présence requise")})
        << QStringLiteral("Type : other.\n\nNotes Présence requise");
}

void TestExport::description()
{
    QFETCH(Event, event);
    QFETCH(QString, expected);
    // The schedule stays empty, since description() is asked about the event passed to it. No file
    // is written in this test.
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
    // French is needed just while the two texts are built. It is taken out before the comparisons,
    // which end the function at the first mismatch.
    QCoreApplication::removeTranslator(&french);
    QCOMPARE(practical, QStringLiteral("Type : travaux pratiques.\n\nNotes "));
    QCOMPARE(exercise, QStringLiteral("Type : exercices.\n\nNotes Assistant"));
}

// A timetable without events still gives a complete file with product, version and name, so a
// subscribed program sees an empty calendar and not a missing one.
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
    // Long enough to be folded, and it holds a comma and a semicolon, which iCalendar text has to
    // escape. The read-back checks that both survive the round trip.
    const QString longNote = QStringLiteral("Bring the lab notebook, the safety glasses and the printed "
                                            "statement of the exercise; the room is locked after 08:30.");
    // The order matters: the three lists of expected texts below are matched to these events by
    // index. The second and fourth entries are equal on purpose, for the UID check at the end.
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
    // The searched text is enclosed in line breaks, so the whole line must match, with no zone
    // parameter and no fold. The first event starts at 08:15 at UTC+1, hence 071500Z; the second
    // at 13:15 at UTC+2, hence 111500Z. The doubled backslashes stand for the two characters \n in
    // the file.
    for (const char* line : {"DTSTART:20240304T071500Z", "DTEND:20240304T090000Z", "DTSTART:20240513T111500Z",
                             "DTEND:20240513T130000Z", "DTSTART:20400110T080000Z", "LOCATION:CO 1\\nCO 2",
                             "DESCRIPTION:Type : exercice.\\n\\nNotes "})
        QVERIFY2(text.contains(QByteArray("\r\n") + line + "\r\n"), text.constData());

    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(calendar.productId, QStringLiteral("-//Velmora//Velmora//EN"));
    QCOMPARE(calendar.version, QStringLiteral("2.0"));
    // Compared before the loop, which reads the stored events by the index of the input and would
    // run past the end if one were missing.
    QCOMPARE(calendar.events.size(), events.size());

    const QStringList summaries = {
        QStringLiteral("Génie civil"), QStringLiteral("Analyse II"), QStringLiteral("Mécanique ∑ 😀, Łódź"),
        QStringLiteral("Analyse II"), QStringLiteral("Reunion"),
    };
    const QStringList descriptions = {
        QStringLiteral("Type : course.\n\nNotes Optional.\nProfesseur : Émile Gâteau à l'étage"),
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
        // Comparing two QDateTime values compares instants, so the UTC time read from the file
        // equals the local time that was put in.
        QCOMPARE(stored.start, events.at(i).start);
        QCOMPARE(stored.end, events.at(i).end);
        QVERIFY(stored.hasStamp);
        QVERIFY(!stored.uid.isEmpty());
        uids.insert(stored.uid);
    }
    // Five events must give five different UIDs. The two equal "Analyse II" entries would share
    // one if it came from the content of the event alone, and a calendar program could then merge
    // them.
    QCOMPARE(uids.size(), events.size());
}

void TestExport::exportTwice()
{
    const QVector<Event> events = {
        makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0)),
        makeEvent(QStringLiteral("Physique"), at(2024, 3, 4, 10, 15), at(2024, 3, 4, 12, 0)),
        makeEvent(QStringLiteral("Chimie"), at(2024, 3, 5, 8, 15), at(2024, 3, 5, 10, 0)),
    };
    // Built by hand instead of through exportEvents(), because the exporter is still needed after
    // the export to ask for calendarFile().
    Schedule schedule(events, nullptr);
    CalendarExporter exporter(&schedule);
    QVERIFY(exporter.exportNow());
    QCOMPARE(exporter.calendarFile(), calendarPath());
    const StoredCalendar first = readCalendar(calendarPath());
    // The UID an export has always given this event: a program subscribed to the file keeps
    // seeing the same event.
    QCOMPARE(first.events.at(0).uid, QByteArray("cade5b4175b12d5ba4450200a456b5adf821fae9-0@velmora"));

    // Goes through a new schedule and a new exporter, so equal UIDs cannot come from something the
    // first exporter kept in memory.
    QVERIFY(exportEvents(events));
    const StoredCalendar second = readCalendar(calendarPath());
    QCOMPARE(summariesOf(second), summariesOf(first));
    QCOMPARE(summariesOf(second),
             (QStringList{QStringLiteral("Analyse II"), QStringLiteral("Physique"), QStringLiteral("Chimie")}));
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(second.events.at(i).uid, first.events.at(i).uid);
    // The trailing star and the Hidden flag also catch a temporary file named after the calendar
    // that a write might leave beside it.
    QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("*.ics*")}, QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics")});

    // Events removed from the timetable disappear from the calendar at the next export.
    QVERIFY(exportEvents({events.at(0), events.at(2)}));
    const StoredCalendar third = readCalendar(calendarPath());
    QCOMPARE(summariesOf(third), (QStringList{QStringLiteral("Analyse II"), QStringLiteral("Chimie")}));
}

// In a zone with central European rules, local clocks skip from 02:00 to 03:00 on 31 March 2024,
// and 02:30 occurs twice on 27 October. As seconds since the epoch, the last two values are 01:00
// UTC on that March day and 01:30 UTC on that October day, the second of the two 02:30s.
void TestExport::timesAroundOffsetChanges()
{
    // Local times on the days the offset changes, beside ordinary days, and times read back from
    // the timetable file (in the system zone rather than plain local times): each exported at
    // the instant the store gives it.
    const QVector<QDateTime> starts = {
        at(2024, 3, 30, 1, 30), at(2024, 3, 31, 1, 30), at(2024, 3, 31, 3, 30), at(2024, 4, 1, 1, 30),
        at(2024, 10, 27, 1, 30), at(2024, 10, 27, 2, 30), at(2024, 10, 27, 23, 59), at(2024, 10, 28, 0, 0),
        Event::fromSeconds(u"1711846800"), Event::fromSeconds(u"1729992600"),
    };
    QVector<Event> events;
    for (const QDateTime& start : starts)
        events << makeEvent(QStringLiteral("E"), start, start.addSecs(1800));
    QVERIFY(exportEvents(events));
    const StoredCalendar calendar = readCalendar(calendarPath());
    QCOMPARE(calendar.events.size(), events.size());
    for (int i = 0; i < events.size(); ++i) {
        // The expected instant comes from the conversion the timetable's own store uses. An
        // ambiguous 02:30 must therefore be resolved the same way in both places, whichever way
        // that is.
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(qint64(Event::toSeconds(events.at(i).start)), Qt::UTC);
        // Printed ahead of the comparison because QCOMPARE leaves the function on a mismatch and
        // would not say which of the ten times it was.
        if (calendar.events.at(i).start != expected)
            qDebug() << i << events.at(i).start;
        QCOMPARE(calendar.events.at(i).start, expected);
        QCOMPARE(calendar.events.at(i).end, expected.addSecs(1800));
    }
}

void TestExport::refusedEventsAreLeftOut_data()
{
    QTest::addColumn<QVector<Event>>("events");
    QTest::addColumn<QStringList>("exported");
    // Ends at 11:00, an hour before it starts at 12:00, which is what makes the exporter refuse
    // it. An event whose end equals its start is accepted, as the last test shows.
    const Event backwards = makeEvent(QStringLiteral("Backwards"), at(2024, 3, 4, 12, 0), at(2024, 3, 4, 11, 0));
    QTest::newRow("one among three")
        << QVector<Event>{makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0)),
                          backwards,
                          makeEvent(QStringLiteral("Chimie"), at(2024, 3, 5, 8, 15), at(2024, 3, 5, 10, 0))}
        << QStringList{QStringLiteral("Analyse II"), QStringLiteral("Chimie")};
    QTest::newRow("all of them") << QVector<Event>{backwards, backwards} << QStringList();
}

void TestExport::refusedEventsAreLeftOut()
{
    QFETCH(QVector<Event>, events);
    QFETCH(QStringList, exported);
    // Puts a calendar in place first. Since "Earlier" is in neither expected list, the final
    // comparison also shows that the file was rewritten, even when all events of the row were
    // refused.
    QVERIFY(exportEvents({makeEvent(QStringLiteral("Earlier"), at(2024, 3, 1, 8, 0), at(2024, 3, 1, 9, 0))}));

    const int refused = events.size() - exported.size();
    // One call covers one message, so there is a call for each refused event: 3 - 2 = 1 in the
    // first row and 2 - 0 = 2 in the second. They must be registered before the export runs.
    for (int i = 0; i < refused; ++i)
        QTest::ignoreMessage(QtDebugMsg, "exportNow() : event refused");
    Schedule schedule(events, nullptr);
    CalendarExporter exporter(&schedule);
    QVERIFY(exporter.exportNow());
    QCOMPARE(exporter.refusedEvents(), refused);
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(summariesOf(calendar), exported);
}

// Relies on the process limit for file sizes. Exceeding it raises SIGXFSZ, which ends the process
// by default; only with the signal ignored does the write return an error that the exporter can
// handle.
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
    // its first event, and writing more fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowers the soft limit and keeps the hard one, so that an unprivileged process can raise it
    // again afterwards. The calendar with three events is larger than the one with a single event
    // and cannot fit.
    small.rlim_cur = rlim_t(oneEvent.size());
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtDebugMsg, "exportNow() : calendar not written");
    // The result is kept and checked after the old limit is back. A failing check here would leave
    // the function with the limit still in force for the rest of the process.
    const bool exported = exportEvents(events);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);

    // The calendar exported before, byte for byte, and nothing half-written beside it.
    QVERIFY(!exported);
    QCOMPARE(readAll(calendarPath()), oneEvent);
    QCOMPARE(QDir(folder->path()).entryList({QStringLiteral("*.ics*")}, QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics")});
}

void TestExport::unwritableFolder()
{
    // The calendar folder is to lie beneath a regular file, where no directory can be made. Unlike
    // missing permissions, this also stops a test run by root.
    const QString blocker = folder->filePath(QStringLiteral("blocker"));
    writeAll(blocker, "a regular file");
    QSettings().setValue(QStringLiteral("calendar/folder"), blocker + QStringLiteral("/calendars"));

    QTest::ignoreMessage(QtDebugMsg, "exportNow() : error l.35");
    QVERIFY(!exportEvents({makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0))}));
    // The blocking file must be untouched and still be the sole entry, so the failed export
    // neither replaced it with a folder nor left anything beside it.
    QCOMPARE(readAll(blocker), QByteArray("a regular file"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("blocker")});
}

void TestExport::brokenPreviousCalendarIsReplaced()
{
    // The old content has an unclosed event, a control byte and a byte that is not valid UTF-8.
    // The export has to succeed without making sense of it.
    writeAll(calendarPath(), QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n\x01\xff garbage", 40));
    QVERIFY(exportEvents({makeEvent(QStringLiteral("Analyse II"), at(2024, 3, 4, 8, 15), at(2024, 3, 4, 10, 0))}));
    const StoredCalendar calendar = readCalendar(calendarPath());
    QVERIFY(calendar.parsed);
    QCOMPARE(summariesOf(calendar), QStringList{QStringLiteral("Analyse II")});
}

void TestExport::namesOutsideTheFolderRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../Escaped");
    QTest::newRow("empty") << QString();
    QTest::newRow("line break") << QStringLiteral("Two\nlines");
}

void TestExport::namesOutsideTheFolderRefused()
{
    // Names become file names in the folder: nothing may lead outside it.
    QFETCH(QString, name);
    // A subfolder is used so that an escape can be seen: "../Escaped" taken from inner would land
    // in the folder listed below.
    const QString inner = folder->filePath(QStringLiteral("inner"));
    const CalendarWriter::Result result = CalendarWriter::write(inner, name, {CalendarWriter::Entry()});
    QCOMPARE(result.outcome, CalendarWriter::Outcome::NoCalendar);
    // The listing has to be empty, so a refused name does not even leave the inner folder behind.
    QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestExport::zeroLengthEventAndControlCharacters()
{
    CalendarWriter::Entry entry;
    // The literal is split after \x7f because the following "a" is a hexadecimal digit and would
    // be read as part of the escape. The expected summary loses both control characters, has CRLF
    // turned into one line feed and keeps the tab.
    entry.summary = QStringLiteral("Bell\x07 \x7f" "and\r\nbreak\tà");
    entry.description = QStringLiteral("line one\nline two");
    entry.start = 1709540100;
    entry.end = 1709540100;
    const CalendarWriter::Result result = CalendarWriter::write(folder->path(), QStringLiteral("Epsilon"), {entry});
    QCOMPARE(result.outcome, CalendarWriter::Outcome::Written);
    QCOMPARE(result.leftOut, 0);

    const QString path = folder->filePath(QStringLiteral("Epsilon.ics"));
    QCOMPARE(result.filePath, path);
    const QByteArray text = readAll(path);
    QCOMPARE(layoutFault(text), QString());
    // iCalendar wants an end later than the start, so a zero-length event is written with its
    // start alone. It is still exported, as leftOut being 0 shows.
    QVERIFY2(!text.contains("DTEND"), text.constData());
    const StoredCalendar stored = readCalendar(path);
    QCOMPARE(stored.displayName, QStringLiteral("Epsilon"));
    QCOMPARE(stored.events.size(), 1);
    QCOMPARE(stored.events.at(0).summary, QStringLiteral("Bell and\nbreak\tà"));
    QCOMPARE(stored.events.at(0).description, QStringLiteral("line one\nline two"));
    QCOMPARE(stored.events.at(0).start, QDateTime::fromSecsSinceEpoch(1709540100, Qt::UTC));
    QCOMPARE(stored.events.at(0).end, stored.events.at(0).start);
}

VELMORA_GUILESS_TEST_MAIN(TestExport)
#include "tst_export.moc"
