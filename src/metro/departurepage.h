#pragma once

#include <QTime>
#include <QVector>

class QString;

// Reads the transit operator's departure page for one stop and one direction, as the page
// shows itself once its own script has filled in the list.
namespace DeparturePage {

// At most this many departures are taken from a page.
inline constexpr int MaxDepartures = 2;

// The next departures, at most two: first the countdowns ("<span>N</span> min", taken as
// `now` plus N minutes, wrapping past midnight), then, while fewer than two were found, the
// clock times "H:MM" searched again from the top of the page. Clock times that are no time of
// day (24:00, 99:99) are passed over.
QVector<QTime> readDepartures(const QString& html, const QTime& now);

} // namespace DeparturePage
