/*
 * Keeps one event's texts and times just as given, moving the strings in; nothing is checked or
 * converted here, and CCalendar casts the times back to unsigned when it reads them.
 */
#include "platform/cevent.h"

#include <utility>

CEvent::CEvent(std::string summary, std::string description, std::string location, int start, int end)
    : summary(std::move(summary))
    , description(std::move(description))
    , location(std::move(location))
    , start(start)
    , end(end)
{
}

const std::string& CEvent::getSummary() const
{
    return summary;
}

const std::string& CEvent::getDescription() const
{
    return description;
}

const std::string& CEvent::getLocation() const
{
    return location;
}

int CEvent::getDateStart() const
{
    return start;
}

int CEvent::getDateEnd() const
{
    return end;
}
