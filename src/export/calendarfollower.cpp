#include "export/calendarfollower.h"

#include "export/calendarexporter.h"
#include "export/logging.h"
#include "platform/desktopcalendar.h"
#include "platform/settings.h"
#include "schedule/schedule.h"

CalendarFollower::CalendarFollower(Schedule* schedule, QObject* parent)
    : QObject(parent)
    , schedule(schedule)
{
    if (!Settings::value(Settings::CalendarExported) && DesktopCalendar::isAdded()
        && !DesktopCalendar::remove())
        qCDebug(exportLog, "the desktop calendar's source could not be removed");
    connect(schedule, &Schedule::replaced, this, &CalendarFollower::follow);
}

void CalendarFollower::follow()
{
    if (!Settings::value(Settings::CalendarExported))
        return;
    CalendarExporter exporter(schedule);
    if (!exporter.rewrite())
        qCDebug(exportLog, "the calendar could not follow the import");
}
