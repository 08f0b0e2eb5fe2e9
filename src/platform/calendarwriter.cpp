#include "platform/calendarwriter.h"

#include "platform/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>

#include <libical/ical.h>

#include <algorithm>

namespace CalendarWriter {

namespace {

const char* const PRODUCT_ID = "-//Velmora//Velmora//EN";

// The name becomes the file's name in the folder: nothing may lead outside it.
bool isFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// libical escapes line breaks, but copies other control characters raw, which RFC 5545 does
// not allow in a text value.
QByteArray textValue(QString text)
{
    text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0x7F; });
    return text.toUtf8();
}

// Made of what tells the event apart in the timetable, so that it stays the same from one
// export to the next; identical events (a page can list one twice) are told apart by a counter.
QByteArray uidOf(const QByteArray& calendarName, const Entry& entry, const QByteArray& summary,
                 QHash<QByteArray, int>& taken)
{
    const QByteArray digest = QCryptographicHash::hash(calendarName + '\n' + QByteArray::number(entry.start) + '\n'
                                                           + QByteArray::number(entry.end) + '\n' + summary,
                                                       QCryptographicHash::Sha1)
                                  .toHex();
    return digest + '-' + QByteArray::number(taken[digest]++) + "@velmora";
}

icaltimetype utcTime(quint32 seconds)
{
    return icaltime_from_timet_with_zone(time_t(seconds), 0, icaltimezone_get_utc_timezone());
}

} // namespace

Result write(const QString& folder, const QString& name, const QVector<Entry>& entries)
{
    Result result;
    result.filePath = QDir(folder).filePath(name + QLatin1String(".ics"));
    if (!isFileName(name) || !QDir().mkpath(folder)) {
        result.outcome = Outcome::NoCalendar;
        return result;
    }

    const QByteArray calendarName = name.toUtf8();
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_prodid(PRODUCT_ID));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    // The name calendar applications show for a subscribed file.
    icalproperty* displayName = icalproperty_new_x(calendarName.constData());
    icalproperty_set_x_name(displayName, "X-WR-CALNAME");
    icalcomponent_add_property(calendar, displayName);

    const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    QHash<QByteArray, int> uids;
    for (const Entry& entry : entries) {
        if (entry.end < entry.start) {
            ++result.leftOut;
            continue;
        }
        const QByteArray summary = textValue(entry.summary);
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(uidOf(calendarName, entry, summary, uids).constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
        icalcomponent_add_property(event, icalproperty_new_dtstart(utcTime(entry.start)));
        // RFC 5545 wants DTEND later than DTSTART; an event without it ends at its start.
        if (entry.end > entry.start)
            icalcomponent_add_property(event, icalproperty_new_dtend(utcTime(entry.end)));
        icalcomponent_add_property(event, icalproperty_new_summary(summary.constData()));
        icalcomponent_add_property(event, icalproperty_new_description(textValue(entry.description).constData()));
        icalcomponent_add_property(event, icalproperty_new_location(textValue(entry.location).constData()));
        icalcomponent_add_component(calendar, event);
    }

    char* text = icalcomponent_as_ical_string_r(calendar);
    icalcomponent_free(calendar);
    // No text is no calendar: writing it would empty the file of the last export.
    const bool written = text && WholeFile::write(result.filePath, QByteArray(text));
    icalmemory_free_buffer(text);
    result.outcome = written ? Outcome::Written : Outcome::NotWritten;
    return result;
}

} // namespace CalendarWriter
