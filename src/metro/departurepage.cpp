/*
 * Collects departures from the page text with two patterns, countdowns first and clock times
 * second, both filling one list up to MaxDepartures.
 */
#include "metro/departurepage.h"

#include <QRegularExpression>
#include <QString>

namespace DeparturePage {

QVector<QTime> readDepartures(const QString& html, const QTime& now)
{
    static const QRegularExpression countdown(QStringLiteral("([0-9]{1,3})</span> min"));
    static const QRegularExpression clock(QStringLiteral("([0-9]{1,2}):([0-9]{1,2})"));

    QVector<QTime> departures;
    QRegularExpressionMatchIterator countdowns = countdown.globalMatch(html);
    while (departures.size() < MaxDepartures && countdowns.hasNext()) {
        // At 23:58 a countdown of 5 gives 00:03, as QTime wraps at midnight; the day is not kept
        // here.
        const int minutes = countdowns.next().capturedView(1).toInt();
        departures.append(now.addSecs(minutes * 60));
    }

    QRegularExpressionMatchIterator clocks = clock.globalMatch(html);
    while (departures.size() < MaxDepartures && clocks.hasNext()) {
        const QRegularExpressionMatch match = clocks.next();
        // A time that does not exist would read as "now" further on; it is no departure.
        const QTime time(match.capturedView(1).toInt(), match.capturedView(2).toInt());
        // A rejected time takes no place in the list: 99:99 followed by 8:15 still yields 8:15.
        if (time.isValid())
            departures.append(time);
    }
    return departures;
}

} // namespace DeparturePage
