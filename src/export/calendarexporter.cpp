#include "export/calendarexporter.h"

#include "export/logging.h"
#include "platform/calendarwriter.h"
#include "platform/locations.h"
#include "schedule/schedule.h"

#include <QCoreApplication>

const char* const CALENDAR_NAME = "VelmoraCal";

CalendarExporter::CalendarExporter(Schedule* schedule)
    : events(schedule->getEvents())
    , refused(0)
{
}

bool CalendarExporter::exportNow()
{
    QVector<CalendarWriter::Entry> entries;
    entries.reserve(events->size());
    for (const Event& event : *events) {
        CalendarWriter::Entry entry;
        entry.summary = event.name;
        entry.description = description(event);
        entry.location = event.locationsString(QStringLiteral("\n"));
        entry.start = Event::toSeconds(event.start);
        entry.end = Event::toSeconds(event.end);
        entries.append(entry);
    }

    const CalendarWriter::Result result =
        CalendarWriter::write(Locations::calendarFolder(), QString::fromLatin1(CALENDAR_NAME), entries);
    refused = result.leftOut;
    file = result.filePath;
    // One event the calendar cannot hold is no reason to export none of the others.
    for (int i = 0; i < refused; ++i)
        qCDebug(exportLog, "exportNow() : event refused");
    switch (result.outcome) {
    case CalendarWriter::Outcome::Written:
        return true;
    case CalendarWriter::Outcome::NoCalendar:
        qCDebug(exportLog, "exportNow() : error l.35");
        return false;
    case CalendarWriter::Outcome::NotWritten:
        qCDebug(exportLog, "exportNow() : calendar not written");
        return false;
    }
    return false;
}

int CalendarExporter::refusedEvents() const
{
    return refused;
}

QString CalendarExporter::calendarFile() const
{
    return file;
}

QString CalendarExporter::description(const Event& event)
{
    return QCoreApplication::translate("QObject", "Type : ") + event.typeName(true) + QStringLiteral(".\n\n")
        + QCoreApplication::translate("QObject", "Notes ") + event.notesString(QStringLiteral("\n"));
}
