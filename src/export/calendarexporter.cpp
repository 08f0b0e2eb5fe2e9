#include "export/calendarexporter.h"

#include "export/logging.h"
#include "platform/calendarwriter.h"
#include "platform/desktopcalendar.h"
#include "platform/locations.h"
#include "platform/settings.h"
#include "schedule/schedule.h"

#include <QCoreApplication>

const char* const CALENDAR_NAME = "VelmoraCal";

namespace {

// True when the desktop's calendar shows `file`.
bool showOnDesktop(const QString& file)
{
    switch (DesktopCalendar::add(QString::fromLatin1(CALENDAR_NAME), file)) {
    case DesktopCalendar::Outcome::Added:
        return true;
    case DesktopCalendar::Outcome::NoStore:
        qCDebug(exportLog, "no desktop calendar store on the session bus");
        return false;
    case DesktopCalendar::Outcome::UnusablePath:
        qCDebug(exportLog, "the desktop calendar store cannot be given the calendar's path");
        return false;
    case DesktopCalendar::Outcome::NotWritten:
        qCDebug(exportLog, "the desktop calendar's source could not be written");
        return false;
    }
    return false;
}

} // namespace

// Keeps the pointer that the schedule returns, not a copy, so the event list must still exist when
// exportNow() runs.
CalendarExporter::CalendarExporter(Schedule* schedule)
    : events(schedule->getEvents())
    , refused(0)
{
}

bool CalendarExporter::exportNow()
{
    desktop = false;
    if (!write())
        return false;
    Settings::setValue(Settings::CalendarExported, true);
    desktop = showOnDesktop(file);
    return true;
}

bool CalendarExporter::rewrite()
{
    desktop = false;
    if (!write())
        return false;
    if (DesktopCalendar::isAdded())
        desktop = showOnDesktop(file);
    return true;
}

bool CalendarExporter::onDesktopCalendar() const
{
    return desktop;
}

bool CalendarExporter::removeFromDesktopCalendar()
{
    if (!DesktopCalendar::remove()) {
        qCDebug(exportLog, "the desktop calendar's source could not be removed");
        return false;
    }
    Settings::setValue(Settings::CalendarExported, false);
    return true;
}

bool CalendarExporter::write()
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

// Gives 0 until exportNow() has run.
int CalendarExporter::refusedEvents() const
{
    return refused;
}

QString CalendarExporter::calendarFile() const
{
    return file;
}

// The type line ends in a full stop and a blank line, then come the notes, one per line. The texts
// are looked up under the "QObject" context, so changing either one loses its translation.
QString CalendarExporter::description(const Event& event)
{
    return QCoreApplication::translate("QObject", "Type : ") + event.typeName(true) + QStringLiteral(".\n\n")
        + QCoreApplication::translate("QObject", "Notes ") + event.notesString(QStringLiteral("\n"));
}
