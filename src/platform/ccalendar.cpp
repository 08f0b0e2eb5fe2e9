#include "platform/ccalendar.h"

#include "platform/cevent.h"
#include "platform/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <libical/ical.h>

#include <ctime>

namespace {

constexpr int StatusFailed = 0;
constexpr int StatusDone = 1;

// The texts arrive as ISO 8859-1 and are stored as UTF-8. Line breaks are escaped by libical,
// but it copies other control characters raw, which RFC 5545 does not allow in a text value.
QByteArray storedText(const std::string& latin1)
{
    QString text = QString::fromLatin1(latin1.data(), qsizetype(latin1.size()));
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            || c.unicode() == 0x7F;
    });
    return text.toUtf8();
}

icaltimetype utcTime(quint32 seconds)
{
    return icaltime_from_timet_with_zone(time_t(seconds), 0, icaltimezone_get_utc_timezone());
}

// libical's own text of a component or property, folded and escaped.
QByteArray textOf(char* text)
{
    QByteArray bytes(text ? text : "");
    icalmemory_free_buffer(text);
    return bytes;
}

// The same event exported again gets the same UID, so that a program subscribed to the file
// sees it as unchanged; the counter keeps identical events apart.
QByteArray uidFor(const QString& calendarName, quint32 start, quint32 end, const QByteArray& summary,
                  const QSet<QByteArray>& taken)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(calendarName.toUtf8());
    hash.addData(QByteArray("\n") + QByteArray::number(start) + '\n' + QByteArray::number(end) + '\n');
    hash.addData(summary);
    const QByteArray base = hash.result().toHex();
    for (int n = 0;; ++n) {
        const QByteArray uid = base + '-' + QByteArray::number(n) + "@velmora";
        if (!taken.contains(uid))
            return uid;
    }
}

} // namespace

CCalendar::CCalendar(int id, const QString& name, const QString& filePath, icalcomponent* root)
    : id(id)
    , name(name)
    , filePath(filePath)
    , readable(root != nullptr)
{
    if (!root)
        return;
    for (icalproperty* p = icalcomponent_get_first_property(root, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(root, ICAL_ANY_PROPERTY))
        properties += textOf(icalproperty_as_ical_string_r(p));
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        components.append(textOf(icalcomponent_as_ical_string_r(c)));
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
            if (const char* uid = icalcomponent_get_uid(c))
                uids.insert(QByteArray(uid));
        }
    }
    icalcomponent_free(root);
}

int CCalendar::getCalendarId() const
{
    return id;
}

void CCalendar::addEvent(CEvent* event, int& error)
{
    error = StatusFailed;
    if (!event || !readable)
        return;
    const quint32 start = quint32(event->getDateStart());
    const quint32 end = quint32(event->getDateEnd());
    // RFC 5545 wants the end of an event later than its start.
    if (end < start)
        return;

    const QByteArray summary = storedText(event->getSummary());
    const QByteArray uid = uidFor(name, start, end, summary, uids);

    icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.constData()));
    icalcomponent_add_property(
        vevent, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(start)));
    // Without DTEND an event ends at its start, which is how RFC 5545 writes a zero-length event.
    if (end > start)
        icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(end)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(summary.constData()));
    icalcomponent_add_property(vevent,
                               icalproperty_new_description(storedText(event->getDescription()).constData()));
    icalcomponent_add_property(vevent, icalproperty_new_location(storedText(event->getLocation()).constData()));
    components.append(textOf(icalcomponent_as_ical_string_r(vevent)));
    icalcomponent_free(vevent);

    if (!save()) {
        components.removeLast();
        return;
    }
    uids.insert(uid);
    error = StatusDone;
}

bool CCalendar::save() const
{
    if (!readable || !QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    static const QByteArray begin("BEGIN:VCALENDAR\r\n");
    static const QByteArray end("END:VCALENDAR\r\n");
    qsizetype size = begin.size() + properties.size() + end.size();
    for (const QByteArray& component : components)
        size += component.size();
    QByteArray text;
    text.reserve(size);
    text += begin;
    text += properties;
    for (const QByteArray& component : components)
        text += component;
    text += end;

    return WholeFile::write(filePath, text);
}
