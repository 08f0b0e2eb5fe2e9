// The calendar export against two bounds measured in the same run: libical serialising a
// calendar of the same 10,000 events in one pass, and the export of 1,000 events (the export
// must grow in proportion to the timetable). Prints the ratios and their goals; exits non-zero
// when one is missed.
#include "benchsetup.h"
#include "sampleevents.h"

#include "export/calendarexporter.h"
#include "schedule/schedule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>

namespace {

icaltimetype utc(const QDateTime& time)
{
    return icaltime_from_timet_with_zone(time_t(time.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// The same calendar as one libical tree: the properties the export writes, texts as it writes them.
icalcomponent* libicalCalendar(const QVector<Event>& events)
{
    icalcomponent* root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(root, icalproperty_new_prodid("-//Velmora//Velmora//EN"));
    icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (int i = 0; i < events.size(); ++i) {
        const Event& e = events.at(i);
        icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(vevent, icalproperty_new_uid(
            (QByteArray::number(i) + "-0123456789abcdef0123456789abcdef01234567@velmora").constData()));
        icalcomponent_add_property(vevent, icalproperty_new_dtstamp(now));
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(utc(e.start)));
        icalcomponent_add_property(vevent, icalproperty_new_dtend(utc(e.end)));
        icalcomponent_add_property(vevent, icalproperty_new_summary(e.name.toUtf8().constData()));
        icalcomponent_add_property(vevent, icalproperty_new_description(
            (QStringLiteral("Type : ") + e.typeName(true) + QStringLiteral(".\n\nNotes ")
             + e.notesString(QStringLiteral("\n"))).toUtf8().constData()));
        icalcomponent_add_property(vevent,
                                   icalproperty_new_location(e.locationsString(QStringLiteral("\n")).toUtf8().constData()));
        icalcomponent_add_component(root, vevent);
    }
    return root;
}

template <typename F>
double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed());
}

bool report(const char* what, double ratio, double goal)
{
    const bool met = ratio <= goal;
    std::printf("%s: %.2fx (goal <= %gx) %s\n", what, ratio, goal, met ? "met" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    BenchSetup::useFolder(dir);
    QSettings().setValue(QStringLiteral("calendar/folder"), dir.path());
    const QString calendarFile = dir.filePath(QString::fromLatin1(CALENDAR_NAME) + QStringLiteral(".ics"));

    Schedule large(makeSampleEvents(10000), nullptr);
    Schedule small(makeSampleEvents(1000), nullptr);
    icalcomponent* tree = libicalCalendar(*large.getEvents());

    // Each round times the three back to back, so that they see the same machine; the best of
    // each over all rounds is compared.
    const int rounds = 15;
    double largeTime = 1e300, smallTime = 1e300, serialiseTime = 1e300;
    bool exported = true;
    qint64 exportedSize = 0, serialisedSize = 0;
    for (int i = 0; i < rounds; ++i) {
        largeTime = std::min(largeTime, timed([&] { exported = CalendarExporter(&large).exportNow() && exported; }));
        exportedSize = QFileInfo(calendarFile).size();
        smallTime = std::min(smallTime, timed([&] { exported = CalendarExporter(&small).exportNow() && exported; }));
        serialiseTime = std::min(serialiseTime, timed([&] {
            char* text = icalcomponent_as_ical_string_r(tree);
            serialisedSize = qint64(qstrlen(text));
            icalmemory_free_buffer(text);
        }));
    }
    icalcomponent_free(tree);

    if (!exported) {
        std::printf("the export failed\n");
        return 1;
    }
    std::printf("export 10000 events: %.2f ms (%lld bytes); 1000 events: %.2f ms; "
                "libical serialising the 10000 events: %.2f ms (%lld bytes)\n",
                largeTime / 1e6, exportedSize, smallTime / 1e6, serialiseTime / 1e6, serialisedSize);
    const bool againstLibical = report("export of 10000 events / libical serialising them", largeTime / serialiseTime, 4);
    const bool growth = report("export of 10000 events / of 1000 events", largeTime / smallTime, 12);
    return againstLibical && growth ? 0 : 1;
}
