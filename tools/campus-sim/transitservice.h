#pragma once

#include "service.h"

#include <QString>
#include <QTime>
#include <QVector>

namespace CampusSim {

// The transit operator's departure pages of the M1 line: "/htr.php?ligne=70&sens=R|A&arret=CODE"
// (plain HTTP). Like the operator's own, a page arrives with an empty departure list that its
// inline script fills in while the page loads: countdowns "<span>N</span> min" for departures
// within the hour, clock times "HH:MM" after them; the header shows the time the page was made
// at. Trains follow a timetable computed from the time of day; tests can ask the static functions
// what a page shows.
//
// Switch: "time" = "HH:MM" serves as if it were that time of day ("" for the real clock).
class TransitService : public Service
{
public:
    enum Direction { TowardsRenens = 0, TowardsFlon = 1 };

    static constexpr int StationCount = 15;
    // Departures less than this many minutes away are shown as countdowns.
    static constexpr int CountdownLimitMinutes = 60;
    // How many departures a page lists.
    static constexpr int ListedDepartures = 6;

    // "Renens" ... "Lausanne-Flon", in line order.
    static QString stationName(int station);
    // The stop code of a station in a direction, "ZIDE_L" for ZIDE towards Lausanne-Flon.
    static QString stopCode(int station, int direction);
    // Where a stop code belongs; false for a code of no stop of the line.
    static bool findStop(const QString& code, int* station, int* direction);
    // "/htr.php?ligne=70&sens=R&arret=ZIDE_R" and its like.
    static QString departurePath(int station, int direction);

    // The next `count` departures at or after `now` from the station in that direction, in
    // order, as times of day (after midnight they wrap). None run from about 00:30 to 05:00.
    static QVector<QTime> departures(int station, int direction, const QTime& now, int count);
    // Whole minutes from `now` to a departure that follows it, across midnight when needed.
    static int minutesUntil(const QTime& departure, const QTime& now);

    QString name() const override;
    bool handles(const Request& request) const override;
    Response respond(const Request& request) override;
    bool setOption(const QString& key, const QString& value) override;

private:
    QTime now() const;

    QTime fixedTime;
};

} // namespace CampusSim
