#pragma once

#include <string>

// One event handed to a calendar. Texts are ISO 8859-1 bytes; start and end are seconds since
// 1970-01-01 00:00:00 UTC, carried as the bits of an unsigned 32-bit count, so that every date
// up to 2106 fits the int.
class CEvent
{
public:
    CEvent(std::string summary, std::string description, std::string location, int start, int end);

    const std::string& getSummary() const;
    const std::string& getDescription() const;
    const std::string& getLocation() const;
    int getDateStart() const;
    int getDateEnd() const;

private:
    std::string summary;
    std::string description;
    std::string location;
    int start;
    int end;
};
