#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// One entry of the personal timetable, with the text helpers every view formats it with.
class Event
{
public:
    enum Type { Course = 0, Exercice = 1, Practical = 2, Other = 3 };

    QString name;
    QStringList locations;
    QStringList notes;
    QDateTime start;
    QDateTime end;
    Type type = Other;

    // Seconds since 1970-01-01 00:00:00 UTC as unsigned decimal text; anything else counts as 0.
    void setStart(const QString& seconds);
    void setEnd(const QString& seconds);
    void setType(QStringView name);

    static QString typeName(Event::Type type, bool translated);
    QString typeName(bool translated) const;

    QString timeString() const;
    QString titleString() const;
    QString dateString() const;
    QString locationsString(const QString& separator) const;
    QString notesString(const QString& separator) const;

    // The inverse of setStart/setEnd for the file and the calendar: 4294967295 when the
    // date-time does not fit an unsigned 32-bit count of seconds.
    static quint32 toSeconds(const QDateTime& dateTime);
    static QDateTime fromSeconds(QStringView seconds);
};
