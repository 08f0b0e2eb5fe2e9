#pragma once

#include <QString>
#include <QVector>

class CCalendar;
class CMulticalendar;
class Event;
class Schedule;

// The name of the device calendar that the export owns; nothing else writes to it.
extern const char* const CALENDAR_NAME;

// Rebuilds the device calendar CALENDAR_NAME from the stored timetable, for one export.
class CalendarExporter
{
public:
    explicit CalendarExporter(Schedule* schedule);
    ~CalendarExporter();
    CalendarExporter(const CalendarExporter&) = delete;
    CalendarExporter& operator=(const CalendarExporter&) = delete;

    // True when the calendar was made anew and took every event.
    bool exportNow();

    QString description(const Event& event);
    void removeAccents(QString& text);

private:
    const QVector<Event>* events;
    CMulticalendar* multiCalendar;
    CCalendar* calendar;
};
