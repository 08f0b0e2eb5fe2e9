#include "export/calendarexporter.h"

#include "platform/ccalendar.h"
#include "platform/cevent.h"
#include "platform/cmulticalendar.h"
#include "schedule/schedule.h"

#include <QCoreApplication>
#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <limits>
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
    bytes.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.push_back(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    }
    return bytes;
}

// The texts that every event's description shares, translated once for an export.
struct DescriptionTexts
{
    DescriptionTexts()
        : type(QCoreApplication::translate("QObject", "Type : "))
        , notes(QCoreApplication::translate("QObject", "Notes "))
    {
        for (int t = Event::Course; t <= Event::Other; ++t)
            typeNames[t] = Event::typeName(Event::Type(t), true);
    }

    QString of(const Event& event) const
    {
        const int t = (event.type >= Event::Course && event.type <= Event::Other) ? int(event.type) : int(Event::Other);
        QString text;
        text.reserve(type.size() + typeNames[t].size() + 3 + notes.size() + 64);
        text += type;
        text += typeNames[t];
        text += QLatin1String(".\n\n");
        text += notes;
        for (qsizetype i = 0; i < event.notes.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\n');
            text += event.notes.at(i);
        }
        return text;
    }

    QString type;
    QString notes;
    QString typeNames[Event::Other + 1];
};

// Event::toSeconds with each day's offset from UTC looked up once: asking the zone for every
// start and end was a tenth of a large export. Days when the offset changes, and date-times that
// are not plain local times, go through Event::toSeconds itself.
class ExportSeconds
{
public:
    quint32 of(const QDateTime& dateTime)
    {
        if (dateTime.timeSpec() != Qt::LocalTime || !dateTime.isValid())
            return Event::toSeconds(dateTime);
        const QDate date = dateTime.date();
        const qint64 day = date.toJulianDay();
        auto it = offsets.constFind(day);
        if (it == offsets.constEnd()) {
            const qint64 midnight = (day - EpochDay) * 86400;
            const qint64 first = midnight - qint64(Event::toSeconds(QDateTime(date, QTime(0, 0))));
            const qint64 last = midnight + 86399 - qint64(Event::toSeconds(QDateTime(date, QTime(23, 59, 59))));
            it = offsets.insert(day, first == last ? first : Changing);
        }
        if (*it == Changing)
            return Event::toSeconds(dateTime);
        const qint64 seconds = (day - EpochDay) * 86400 + dateTime.time().msecsSinceStartOfDay() / 1000 - *it;
        return seconds < 0 || seconds > qint64(0xFFFFFFFFu) ? 0xFFFFFFFFu : quint32(seconds);
    }

private:
    static constexpr qint64 EpochDay = 2440588;  // 1970-01-01
    static constexpr qint64 Changing = std::numeric_limits<qint64>::min();
    QHash<qint64, qint64> offsets;
};

} // namespace

const char* const CALENDAR_NAME = "VelmoraCal";

CalendarExporter::CalendarExporter(Schedule* schedule)
    : events(schedule->getEvents())
    , multiCalendar(CMulticalendar::MCInstance())
    , calendar(nullptr)
    , refused(0)
{
}

CalendarExporter::~CalendarExporter()
{
    delete multiCalendar;
}

bool CalendarExporter::exportNow()
{
    calendar = nullptr;
    refused = 0;
    int error = 0;

    // The new calendar is built whole in memory and written over the old one in one step:
    // deleting the old one first and writing event by event left a part of the timetable, or
    // none, whenever the disk filled up or the program stopped on the way.
    calendar = multiCalendar->replaceCalendar(CALENDAR_NAME, CALENDAR_COLOUR, CALENDAR_READ_ONLY,
                                              CALENDAR_VISIBLE, CALENDAR_TYPE, "Default", "0.1", error);
    if (error == 0 || !calendar) {
        qDebug("exportNow() : error l.35");
        return false;
    }

    const DescriptionTexts texts;
    ExportSeconds seconds;
    for (const Event& event : *events) {
        QString summary = event.name;
        removeAccents(summary);
        QString text = texts.of(event);
        removeAccents(text);
        const QString location = event.locationsString(QStringLiteral("\n"));

        CEvent calendarEvent(toLatin1(summary), toLatin1(text), toLatin1(location),
                             int(seconds.of(event.start)), int(seconds.of(event.end)));
        calendar->addEvent(&calendarEvent, error);
        if (error == 0) {
            // One event the calendar cannot hold is no reason to export none of the others.
            qDebug("exportNow() : event refused");
            ++refused;
        }
    }

    calendar->save(error);
    if (error == 0) {
        qDebug("exportNow() : calendar not written");
        return false;
    }
    return true;
}

int CalendarExporter::refusedEvents() const
{
    return refused;
}

QString CalendarExporter::description(const Event& event)
{
    return DescriptionTexts().of(event);
}

void CalendarExporter::removeAccents(QString& text)
{
    // One pass over the text for the whole table; a text without them is left unshared.
    const auto accented = [](QChar c) {
        switch (c.unicode()) {
        case u'é': case u'ê': case u'è': case u'ë': case u'ù': case u'û': case u'î': case u'ï': case u'ä':
            return true;
        default:
            return false;
        }
    };
    if (std::none_of(text.cbegin(), text.cend(), accented))
        return;
    for (QChar& c : text) {
        switch (c.unicode()) {
        case u'é':
        case u'ê':
        case u'è':
        case u'ë':
            c = u'e';
            break;
        case u'ù':
        case u'û':
            c = u'u';
            break;
        case u'î':
        case u'ï':
            c = u'i';
            break;
        case u'ä':
            c = u'a';
            break;
        default:
            break;
        }
    }
}
