#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

class CEvent;
typedef struct icalcomponent_impl icalcomponent;

// One calendar of the calendar store: an iCalendar file, written again after every event added,
// so that a successful status always means the event is on disk. The calendar keeps its parts as
// iCalendar text, so that a rewrite only joins them instead of serialising every event again.
class CCalendar
{
public:
    CCalendar(const CCalendar&) = delete;
    CCalendar& operator=(const CCalendar&) = delete;

    int getCalendarId() const;

    // Status 0 when the event is refused (it ends before it starts, the calendar file could not
    // be read when the calendar was found, or the file cannot be written; the file then keeps
    // what it held), 1 when it is stored.
    void addEvent(CEvent* event, int& error);

private:
    friend class CMulticalendar;

    // Takes root, a VCALENDAR, and frees it; null for a file whose content could not be read.
    CCalendar(int id, const QString& name, const QString& filePath, icalcomponent* root);

    bool save() const;

    int id;
    QString name;
    QString filePath;
    bool readable;
    QByteArray properties;
    QList<QByteArray> components;
    QSet<QByteArray> uids;
};
