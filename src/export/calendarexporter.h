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
    // not be written, the calendar exported before stays as it was. Once written, it follows
    // every import (Settings::CalendarExported, see CalendarFollower), and on a desktop with a
    // calendar store it is registered there.
    bool exportNow();
    // The calendar written again after an import, as exportNow() writes it, without registering
    // it anew: a calendar the user took out of the desktop's calendar stays out. Its registration,
    // while there, follows the file when the calendar folder has moved.
    bool rewrite();
    // Whether the desktop's calendar shows the calendar after the last exportNow() or rewrite().
    bool onDesktopCalendar() const;
    // How many events the last export left out because they end before they start.
    int refusedEvents() const;
    // The calendar's file, which a calendar application can open or subscribe to.
    QString calendarFile() const;

    QString description(const Event& event);

    // Takes the calendar out of the desktop's calendar and stops imports from writing it again,
    // until the next export. False when its registration could not be withdrawn: then nothing
    // changes.
    static bool removeFromDesktopCalendar();

private:
    bool write();

    const QVector<Event>* events;
    int refused;
    QString file;
    bool desktop = false;
};
