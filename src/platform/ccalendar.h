#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <memory>

class CEvent;
typedef struct icalcomponent_impl icalcomponent;
typedef struct icalproperty_impl icalproperty;

// One calendar of the calendar store: an iCalendar file. Events are added in memory and reach
// the file when the calendar is saved, whole and in one step, so that the file always holds one
// complete calendar: the previous one until a save succeeds, the new one after. The calendar
// keeps its parts as iCalendar text, each event serialised once.
class CCalendar
{
public:
    ~CCalendar();
    CCalendar(const CCalendar&) = delete;
    CCalendar& operator=(const CCalendar&) = delete;

    int getCalendarId() const;

    // Status 0 when the event is refused (it ends before it starts, or the calendar file could
    // not be read when the calendar was found), 1 when it is taken for the next save.
    void addEvent(CEvent* event, int& error);

    // Writes the calendar with every event taken so far over its file. Status 0 when it cannot
    // be written (full disk, size limit, missing folder): the file then keeps what it held.
    void save(int& error);

private:
    friend class CMulticalendar;

    // Takes root, a VCALENDAR, and frees it; null for a file whose content could not be read.
    CCalendar(int id, const QString& name, const QString& filePath, icalcomponent* root);

    bool write() const;
    // A UID for the event, none of the file's nor of the events added before.
    QByteArray takeUid(quint32 start, quint32 end, const QByteArray& summary);

    int id;
    QString name;
    QString filePath;
    QByteArray nameBytes;
    QCryptographicHash uidHash;
    bool readable;
    QByteArray properties;
    QList<QByteArray> components;
    QSet<QByteArray> storedUids;   // of the events read from the file
    QHash<quint64, int> uidCounts;  // events added so far, by digest

    struct FreeComponent
    {
        void operator()(icalcomponent* component) const;
    };
    // The event component that addEvent fills in and serialises, and its properties in order.
    std::unique_ptr<icalcomponent, FreeComponent> scratch;
    std::array<icalproperty*, 7> scratchProperties{};
};
