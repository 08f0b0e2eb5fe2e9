#pragma once

#include "schedule/event.h"
#include "schedule/removals.h"

#include <QFile>
#include <QObject>
#include <QVector>

class QDateTime;

// The personal timetable in memory, in the order its events were added, and its file.
// Consumers may keep pointers into getEvents() until the next modified().
class Schedule : public QObject
{
    Q_OBJECT

public:
    explicit Schedule(QObject* parent = nullptr);
    Schedule(const QVector<Event>& events, QObject* parent);

    const QVector<Event>* getEvents() const;
    int size() const;

    bool getCurrentEvent(Event& out) const;
    bool getNextEvent(Event& out) const;
    // The same queries at a given moment, so that callers and tests can fix "now".
    bool getCurrentEvent(Event& out, const QDateTime& now) const;
    bool getNextEvent(Event& out, const QDateTime& now) const;

    void clear();
    void append(const Schedule& other);
    // Every event replaced by `imported`, as an import replaces the timetable: cleared, then
    // filled, each with its modified(), then replaced() with what the store held before.
    void replaceAll(const QVector<Event>& imported);
    void removeEvent(const Event* event);
    void removeCourse(const QString& name, Event::Type type);

    // What the user removed, for imports to leave out: read by load(), in a file beside the
    // timetable's ("removals.json"), saved by whoever records a removal.
    Removals* removals();

    // Before the first save after a load that stopped at an error, the damaged file is copied
    // aside (see damagedFileKept); when that copy cannot be made, nothing is written. Only a
    // regular file (or a link to one) is read; anything else but a folder at the file's name is
    // replaced by the file that a save writes.
    bool save();
    bool load();

    QString fileName() const;
    // For tests and tools: read and write another file than the one in the data folder (the
    // removals' file goes beside it).
    void setFileName(const QString& name);

signals:
    void modified();
    // An import replaced the whole timetable (replaceAll); `before` is what it held until then.
    void replaced(const QVector<Event>& before);
    // The file that the last load could only read in part was copied to `copy`, a name that held
    // nothing before ("schedule.xml.damaged", else "schedule.xml.damaged.1" and so on), just
    // before a save replaced it. Sent once for each such load.
    void damagedFileKept(const QString& copy);

private:
    bool keepDamagedFile();

    QVector<Event> events;
    QFile file;
    Removals userRemovals;
    bool damaged = false;  // the last load stopped at an error and the file has not been replaced since
};
