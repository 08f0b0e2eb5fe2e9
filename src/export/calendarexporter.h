#pragma once

#include <QString>
#include <QVector>

class Event;
class Schedule;

// The name of the calendar that the export owns; nothing else writes to it.
extern const char* const CALENDAR_NAME;

// Rebuilds the calendar CALENDAR_NAME from the stored timetable, for one export.
class CalendarExporter
{
public:
    explicit CalendarExporter(Schedule* schedule);

    // True when the calendar was written anew, with every event it could take. When it could
    // not be written, the calendar exported before stays as it was.
    bool exportNow();
    // How many events the last export left out because they end before they start.
    int refusedEvents() const;
    // The calendar's file, which a calendar application can open or subscribe to.
    QString calendarFile() const;

    QString description(const Event& event);

private:
    const QVector<Event>* events;
    int refused;
    QString file;
};
