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

    // True when the calendar was written anew, with every event it could take. When it could
    // not be written, the calendar exported before stays as it was.
    bool exportNow();
    // How many events the last export left out because the calendar refused them (they end
    // before they start).
    int refusedEvents() const;

    QString description(const Event& event);
    void removeAccents(QString& text);

private:
    const QVector<Event>* events;
    CMulticalendar* multiCalendar;
    CCalendar* calendar;
    int refused;
};
