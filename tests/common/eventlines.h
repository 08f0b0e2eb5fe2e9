#pragma once

#include "schedule/event.h"

#include <QStringList>
#include <QVector>

// Events written out one per line (name | rooms | notes | type | start | end), so that lists of
// imported events compare and print in one go.
inline QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QStringLiteral("invalid");
}

inline QStringList describe(const QVector<Event>& events)
{
    QStringList lines;
    for (const Event& event : events) {
        lines.append(event.name + QStringLiteral(" | ") + event.locations.join(QLatin1Char(','))
                     + QStringLiteral(" | ") + event.notes.join(QLatin1Char(';')) + QStringLiteral(" | ")
                     + Event::typeName(event.type, false) + QStringLiteral(" | ") + dateTimeText(event.start)
                     + QStringLiteral(" | ") + dateTimeText(event.end));
    }
    return lines;
}
