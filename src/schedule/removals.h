#pragma once

#include "schedule/event.h"

#include <QSet>
#include <QString>
#include <QVector>

#include <optional>

// What the user removed from the timetable, so that every import leaves it out again: single
// events by name, type and start, whole courses by name and type. Kept in a file of its own
// beside the timetable's, written whole. A file that cannot be read as ours is moved aside
// before anything replaces it, and never read larger than what is written.
class Removals
{
public:
    // Far more than a student removes in years of use; past it, the oldest removals go first.
    static constexpr qint64 MaxFileSize = 256 * 1024;

    void setFileName(const QString& name);
    QString fileName() const;

    // Reads the file, in place of what was held. A missing file holds no removals; a damaged or
    // foreign one is moved aside (see damagedCopy) and holds none either.
    void load();
    // Writes what is held; false when it could not be written (one debug line says so), or when
    // a damaged file at the name could not be moved aside: it is never overwritten.
    bool save();

    void addEvent(const Event& event);
    void addCourse(const QString& name, Event::Type type);
    // Forgets every removal (the next save empties the file).
    void clear();
    bool isEmpty() const;

    bool removes(const Event& event) const;
    // `events` without the ones the user removed, in their order.
    QVector<Event> applyTo(const QVector<Event>& events) const;

    // Where the last load moved a damaged file ("removals.json.damaged", else ".damaged.1" and
    // so on); empty when it moved none.
    QString damagedCopy() const;

private:
    struct Removed
    {
        QString name;
        Event::Type type = Event::Other;
        // Seconds since 1970 UTC; -1 for a whole course.
        qint64 start = -1;
    };

    // The removals the file's content holds; nothing when any part of it is not ours.
    static std::optional<QVector<Removed>> parse(const QByteArray& content);
    static QString key(const QString& name, Event::Type type, qint64 start);
    void add(const Removed& removed);
    bool moveDamagedAside();

    QString file;
    // In the order removed, the oldest first.
    QVector<Removed> removed;
    QSet<QString> keys;
    QString movedTo;
    // The file at the name is damaged and still there: no save may replace it.
    bool damagedInPlace = false;
};
