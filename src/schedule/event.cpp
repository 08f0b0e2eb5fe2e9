/*
 * Converts timetable entries between their stored form and what the views show. Times come in as
 * decimal seconds, are held as date-times in the system's zone, and go back out as 32-bit counts.
 * The type words serve both directions: untranslated they are what the saved file holds and
 * setType() recognises, translated they are display text.
 */
#include "schedule/event.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

namespace {
// Indexed by Event::Type, so the order must follow the enum. Changing a word here without
// setType() would make saved events load as Other.
const char* const TYPE_NAMES[] = {
    QT_TRANSLATE_NOOP("QObject", "course"),
    QT_TRANSLATE_NOOP("QObject", "exercice"),
    QT_TRANSLATE_NOOP("QObject", "practical"),
    QT_TRANSLATE_NOOP("QObject", "other"),
};

// Local time through Qt's own zone data: the C library re-reads the system's zone file on
// every conversion, which made loading a large timetable slow.
QDateTime localFromSeconds(qint64 seconds)
{
    // Looked up once, at the first conversion: a later change of the system's zone is not followed
    // until restart.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? QDateTime::fromSecsSinceEpoch(seconds, zone)
                          : QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

QString dayText(const QDate& date)
{
    //: How an event's day reads (QLocale's date pattern): "Monday 7 March" in English.
    return QLocale().toString(date, QCoreApplication::translate("QObject", "dddd d MMMM"));
}
} // namespace

QDateTime Event::fromSeconds(QStringView seconds)
{
    // Digits only (no sign, blanks or fraction), and no more than 32 bits.
    quint64 value = 0;
    bool valid = !seconds.isEmpty();
    for (const QChar c : seconds) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            valid = false;
            break;
        }
        value = value * 10 + (c.unicode() - '0');
        // Checked after each digit, so value never exceeds 42949672959 and cannot overflow:
        // "4294967295" is accepted, "4294967296" fails on its last digit.
        if (value > 0xFFFFFFFFull) {
            valid = false;
            break;
        }
    }
    return localFromSeconds(valid ? qint64(value) : 0);
}

quint32 Event::toSeconds(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0xFFFFFFFFu;
    const qint64 secs = dateTime.toSecsSinceEpoch();
    // The mark is itself in range: fromSeconds() reads it back as a date in 2106, not as an
    // invalid one.
    if (secs < 0 || secs > qint64(0xFFFFFFFFu))
        return 0xFFFFFFFFu;
    return quint32(secs);
}

void Event::setStart(const QString& seconds)
{
    start = fromSeconds(seconds);
}

void Event::setEnd(const QString& seconds)
{
    end = fromSeconds(seconds);
}

void Event::setType(QStringView name)
{
    if (name == u"course")
        type = Course;
    else if (name == u"exercice")
        type = Exercice;
    else if (name == u"practical")
        type = Practical;
    else
        type = Other;
}

QString Event::typeName(Event::Type type, bool translated)
{
    // Keeps the index inside the table: a type of 7 reads as Other.
    const int index = (type >= Course && type <= Practical) ? int(type) : int(Other);
    return translated ? QCoreApplication::translate("QObject", TYPE_NAMES[index])
                      : QString::fromLatin1(TYPE_NAMES[index]);
}

QString Event::typeName(bool translated) const
{
    return typeName(type, translated);
}

QString Event::timeString() const
{
    return start.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ")
        + end.time().toString(QStringLiteral("hh:mm"));
}

QString Event::titleString() const
{
    return name + QStringLiteral(" (") + typeName(true) + QStringLiteral(")");
}

QString Event::dateString() const
{
    // Days are compared in local time, and an end at midnight already belongs to the next day:
    // Monday 22:00 to 00:00 reads as Monday to Tuesday.
    if (start.date() == end.date())
        return dayText(start.date());
    return QCoreApplication::translate("QObject", "from %1 to %2").arg(dayText(start.date()), dayText(end.date()));
}

QString Event::locationsString(const QString& separator) const
{
    return locations.join(separator);
}

QString Event::notesString(const QString& separator) const
{
    return notes.join(separator);
}
