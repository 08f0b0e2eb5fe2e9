#include "export/calendarexporter.h"

#include "platform/ccalendar.h"
#include "platform/cevent.h"
#include "platform/cmulticalendar.h"
#include "schedule/schedule.h"

#include <QCoreApplication>
#include <QtDebug>

#include <string>

namespace {

// The values the device calendar has always been created with: colour 10, writable, visible,
// a local calendar.
constexpr CalendarColour CALENDAR_COLOUR = 10;
constexpr int CALENDAR_READ_ONLY = 0;
constexpr int CALENDAR_VISIBLE = 1;
constexpr CalendarType CALENDAR_TYPE = 0;

// One "?" for each character outside ISO 8859-1, also for those that take two UTF-16 units.
std::string toLatin1(const QString& text)
{
    std::string bytes;
    const QList<uint> characters = text.toUcs4();
    bytes.reserve(std::size_t(characters.size()));
    for (const uint c : characters)
        bytes.push_back(c <= 0xFF ? char(c) : '?');
    return bytes;
}

} // namespace

const char* const CALENDAR_NAME = "VelmoraCal";

CalendarExporter::CalendarExporter(Schedule* schedule)
    : events(schedule->getEvents())
    , multiCalendar(CMulticalendar::MCInstance())
    , calendar(nullptr)
{
}

CalendarExporter::~CalendarExporter()
{
    delete multiCalendar;
}

bool CalendarExporter::exportNow()
{
    calendar = nullptr;
    int error = 0;

    CCalendar* previous = multiCalendar->getCalendarByName(CALENDAR_NAME, error);
    if (previous && error != 0)
        multiCalendar->deleteCalendar(previous->getCalendarId(), error);
    delete previous;

    calendar = multiCalendar->addCalendar(CALENDAR_NAME, CALENDAR_COLOUR, CALENDAR_READ_ONLY,
                                          CALENDAR_VISIBLE, CALENDAR_TYPE, "Default", "0.1", error);
    if (error == 0 || !calendar) {
        qDebug("exportNow() : error l.35");
        return false;
    }

    for (const Event& event : *events) {
        QString summary = event.name;
        removeAccents(summary);
        QString text = description(event);
        removeAccents(text);
        const QString location = event.locationsString(QStringLiteral("\n"));

        CEvent calendarEvent(toLatin1(summary), toLatin1(text), toLatin1(location),
                             int(Event::toSeconds(event.start)), int(Event::toSeconds(event.end)));
        calendar->addEvent(&calendarEvent, error);
        if (error == 0) {
            qDebug("exportNow() : event refused");
            return false;
        }
    }
    return true;
}

QString CalendarExporter::description(const Event& event)
{
    return QCoreApplication::translate("QObject", "Type : ") + event.typeName(true) + QStringLiteral(".\n\n")
        + QCoreApplication::translate("QObject", "Notes ") + event.notesString(QStringLiteral("\n"));
}

void CalendarExporter::removeAccents(QString& text)
{
    static const struct {
        char16_t accented;
        char16_t plain;
    } replacements[] = {
        {u'é', u'e'}, {u'ê', u'e'}, {u'è', u'e'}, {u'ë', u'e'}, {u'ù', u'u'},
        {u'û', u'u'}, {u'î', u'i'}, {u'ï', u'i'}, {u'ä', u'a'},
    };
    for (const auto& r : replacements)
        text.replace(QChar(r.accented), QChar(r.plain));
}
