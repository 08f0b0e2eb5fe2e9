#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CCalendar;

using CalendarColour = int;
using CalendarType = int;

// The calendar store: one iCalendar file "<name>.ics" per calendar in the calendar folder, and
// an index file there that gives each calendar name a small id for good. Every operation writes
// a status into its error argument: 0 for failure, 1 for success. Calendar names are UTF-8 and
// become file names, so an empty name or one holding "/" or a control character is refused.
class CMulticalendar
{
public:
    // A new database object on the current calendar folder, owned by the caller.
    static CMulticalendar* MCInstance();
    ~CMulticalendar();
    CMulticalendar(const CMulticalendar&) = delete;
    CMulticalendar& operator=(const CMulticalendar&) = delete;

    // The calendar of that name, owned by the caller; null with status 1 when there is none.
    CCalendar* getCalendarByName(std::string name, int& error);
    // Removes the calendar's file with all its events; the name keeps its id.
    void deleteCalendar(int id, int& error);
    // Creates the calendar's file, empty, and the folder when missing. Refused when a calendar
    // of that name exists. The calendar belongs to this object and lives as long as it does.
    // Colour, flags, type, tune and version served the old device calendar's display; a
    // calendar file has no place for them.
    CCalendar* addCalendar(std::string name, CalendarColour colour, int readOnly, int visible,
                           CalendarType type, std::string tune, std::string version, int& error);
    // A new, empty calendar of that name that takes the place of the stored one, if any, when it
    // is saved; until then nothing on disk changes. This is how a calendar is rebuilt as a whole
    // without a moment when the file is missing or holds a part of it. Same arguments and
    // ownership as addCalendar.
    CCalendar* replaceCalendar(std::string name, CalendarColour colour, int readOnly, int visible,
                               CalendarType type, std::string tune, std::string version, int& error);

private:
    explicit CMulticalendar(const QString& folder);

    // An empty calendar of that name, with its id, not yet written.
    std::unique_ptr<CCalendar> newCalendar(const QString& calendarName);

    QString folder;
    std::vector<std::unique_ptr<CCalendar>> created;
};
