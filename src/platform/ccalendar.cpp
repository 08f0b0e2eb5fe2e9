#include "platform/ccalendar.h"

#include "platform/cevent.h"
#include "platform/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <libical/ical.h>

#include <charconv>
#include <cstring>
#include <ctime>

namespace {

constexpr int StatusFailed = 0;
constexpr int StatusDone = 1;

// The texts arrive as ISO 8859-1 and are stored as UTF-8. Line breaks are escaped by libical,
// but it copies other control characters raw, which RFC 5545 does not allow in a text value.
QByteArray storedText(const std::string& latin1)
{
    QByteArray utf8(qsizetype(latin1.size()) * 2, Qt::Uninitialized);
    char* out = utf8.data();
    for (const char byte : latin1) {
        const uchar c = uchar(byte);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            continue;
        if (c < 0x80) {
            *out++ = char(c);
        } else {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    utf8.truncate(out - utf8.constData());
    return utf8;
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

// The moment an event is added, to the second; asked of the clock once a second at most.
icaltimetype stampNow()
{
    static time_t cachedAt = 0;
    static icaltimetype cached;
    const time_t now = time(nullptr);
    if (now != cachedAt) {
        cachedAt = now;
        cached = icaltime_from_timet_with_zone(now, 0, icaltimezone_get_utc_timezone());
    }
    return cached;
}

} // namespace

CCalendar::CCalendar(int id, const QString& name, const QString& filePath, icalcomponent* root)
    : id(id)
    , name(name)
    , filePath(filePath)
    , nameBytes(name.toUtf8())
    , uidHash(QCryptographicHash::Sha1)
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
                storedUids.insert(QByteArray(uid));
        }
    }
    icalcomponent_free(root);
}

QByteArray CCalendar::takeUid(quint32 start, quint32 end, const QByteArray& summary)
{
    // The same event exported again gets the same UID, so that a program subscribed to the file
    // sees it as unchanged. Built in place: a large export makes one UID per event.
    // "\n<start>\n<end>\n", each number at most 10 digits.
    char times[32];
    char* at = times;
    *at++ = '\n';
    at = std::to_chars(at, at + 10, start).ptr;
    *at++ = '\n';
    at = std::to_chars(at, at + 10, end).ptr;
    *at++ = '\n';
    uidHash.reset();
    uidHash.addData(nameBytes);
    uidHash.addData(QByteArrayView(times, at - times));
    uidHash.addData(summary);
    const QByteArrayView digest = uidHash.resultView();
    // Identical events are told apart by a counter. Counting by the digest's first 64 bits is
    // enough: two digests that share them merely share a counter, and their UIDs still differ.
    quint64 key = 0;
    std::memcpy(&key, digest.data(), sizeof key);
    int& n = uidCounts[key];
    static const char hex[] = "0123456789abcdef";
    for (;; ++n) {
        char counter[32];
        char* counterEnd = counter;
        *counterEnd++ = '-';
        counterEnd = std::to_chars(counterEnd, counterEnd + 11, n).ptr;
        static const char domain[] = "@velmora";
        std::memcpy(counterEnd, domain, sizeof domain - 1);
        counterEnd += sizeof domain - 1;
        QByteArray uid(digest.size() * 2 + (counterEnd - counter), Qt::Uninitialized);
        char* out = uid.data();
        for (const char byte : digest) {
            *out++ = hex[uchar(byte) >> 4];
            *out++ = hex[uchar(byte) & 0xF];
        }
        std::memcpy(out, counter, std::size_t(counterEnd - counter));
        if (!storedUids.contains(uid)) {
            ++n;
            return uid;
        }
    }
}

CCalendar::~CCalendar() = default;

void CCalendar::FreeComponent::operator()(icalcomponent* component) const
{
    icalcomponent_free(component);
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
    const QByteArray uid = takeUid(start, end, summary);

    const QByteArray description = storedText(event->getDescription());
    const QByteArray location = storedText(event->getLocation());
    // Without DTEND an event ends at its start, which is how RFC 5545 writes a zero-length event.
    if (end == start) {
        icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(vevent, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(vevent, icalproperty_new_dtstamp(stampNow()));
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(start)));
        icalcomponent_add_property(vevent, icalproperty_new_summary(summary.constData()));
        icalcomponent_add_property(vevent, icalproperty_new_description(description.constData()));
        icalcomponent_add_property(vevent, icalproperty_new_location(location.constData()));
        components.append(textOf(icalcomponent_as_ical_string_r(vevent)));
        icalcomponent_free(vevent);
        error = StatusDone;
        return;
    }
    // Every other event is written through one component whose values are replaced each time:
    // making and freeing a component and its seven properties for each event of a large export
    // cost nearly as much as serialising it.
    if (!scratch) {
        scratch.reset(icalcomponent_new(ICAL_VEVENT_COMPONENT));
        const auto add = [this](icalproperty* property) {
            icalcomponent_add_property(scratch.get(), property);
            return property;
        };
        scratchProperties = {add(icalproperty_new_uid("")),         add(icalproperty_new_dtstamp(stampNow())),
                             add(icalproperty_new_dtstart(utcTime(0))), add(icalproperty_new_dtend(utcTime(0))),
                             add(icalproperty_new_summary("")),     add(icalproperty_new_description("")),
                             add(icalproperty_new_location(""))};
    }
    icalproperty_set_uid(scratchProperties[0], uid.constData());
    icalproperty_set_dtstamp(scratchProperties[1], stampNow());
    icalproperty_set_dtstart(scratchProperties[2], utcTime(start));
    icalproperty_set_dtend(scratchProperties[3], utcTime(end));
    icalproperty_set_summary(scratchProperties[4], summary.constData());
    icalproperty_set_description(scratchProperties[5], description.constData());
    icalproperty_set_location(scratchProperties[6], location.constData());
    components.append(textOf(icalcomponent_as_ical_string_r(scratch.get())));
    error = StatusDone;
}

void CCalendar::save(int& error)
{
    error = write() ? StatusDone : StatusFailed;
}

bool CCalendar::write() const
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
