/*
 * Serves generated departure pages for one metro line over plain HTTP, with trains computed from
 * the time of day. respond() checks the query against the stop table and takes the time once from
 * now(). departurePage() then asks departures() for the next trains and writes them as numbers
 * into an inline script, which builds the visible list. The static functions depend only on their
 * arguments and the constant tables, so a caller can work out what a page shows. The one piece of
 * mutable state is fixedTime, written by setOption() and read by now().
 */
#include "transitservice.h"

#include "request.h"
#include "response.h"

#include <QStringList>

#include <algorithm>

namespace CampusSim {

namespace {

// A station with one stop code per direction. The codes are stored whole because they follow no
// single pattern: ZIDE ends in "_L" towards Flon where the others end in "_F".
struct Stop
{
    const char* name;
    const char* towardsRenens;
    const char* towardsFlon;
};

// The index is the station number used throughout, and departures() turns it into travel time, so
// the order must stay that of the line, from Renens at 0 to Lausanne-Flon at 14.
const Stop Stops[TransitService::StationCount] = {
    {"Renens", "R-CFF_R", "R-CFF_F"},        {"Epenex", "EPNEX_R", "EPNEX_F"},
    {"Crochy", "CROCH_R", "CROCH_F"},        {"Cerisaie", "CERIS_R", "CERIS_F"},
    {"Bassenges", "BASS_R", "BASS_F"},       {"ZIDE", "ZIDE_R", "ZIDE_L"},
    {"UNIL-Sorge", "SORGE_R", "SORGE_F"},    {"Mouline", "MLINE_R", "MLINE_F"},
    {"UNIL-Dorigny", "DOGNY_R", "DOGNY_F"},  {"Bourdonnette", "BNETT_R", "BNETT_F"},
    {"Malley", "MALEY_R", "MALEY_F"},        {"Provence", "PROV_R", "PROV_F"},
    {"Montelly", "MTELY_R", "MTELY_F"},      {"Vigie", "VIGIE_R", "VIGIE_F"},
    {"Lausanne-Flon", "FLON_R", "FLON_F"},
};

constexpr int SecondsPerDay = 24 * 60 * 60;
constexpr int MinutesBetweenStations = 2;
// A service day runs from its first train at 05:00 to its last at 00:30 the next night.
constexpr int FirstTrain = 5 * 60;
// Counted past 24:00, giving 1470, so that the last train still compares as later than the first.
constexpr int LastTrain = 24 * 60 + 30;

// Minutes until the next train after one leaving at `minute`. Each bound belongs to the following
// band: 06:00 already gives 5. Minutes past 24:00 fall through to 15. The result must stay
// positive, or the loop in terminusDepartures() would not end.
int headwayAt(int minute)
{
    if (minute < 6 * 60)
        return 10;
    if (minute < 20 * 60)
        return 5;
    if (minute < 23 * 60)
        return 10;
    return 15;
}

// When trains leave a terminus, in minutes from the start of their service day.
const QVector<int>& terminusDepartures()
{
    // Built on the first call and shared by later ones.
    static const QVector<int> minutes = [] {
        QVector<int> list;
        // The step depends on the train just added: 05:50 leads to 06:00, then 06:05. From 23:00
        // the steps of 15 land exactly on 00:30, which `<=` includes.
        for (int t = FirstTrain; t <= LastTrain; t += headwayAt(t))
            list.append(t);
        return list;
    }();
    return minutes;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

const char* const Style =
        "body { font-family: sans-serif; background: #fff; color: #222; margin: 0; }\n"
        "#entete { background: #0063af; color: #fff; padding: 8px 12px; }\n"
        "#entete h1 { font-size: 1.3em; margin: 0; }\n"
        "#departs { list-style: none; padding: 0 12px; }\n"
        "#departs li { border-bottom: 1px solid #ccc; padding: 6px 0; font-size: 1.2em; }\n"
        "#departs span { font-weight: bold; }\n"
        "#pied { color: #666; font-size: 0.8em; padding: 0 12px; }\n";

// The list travels as numbers, not as text: what a reader sees without running the script
// holds neither countdowns nor clock times. The page's own clock is written as hours and minutes
// into elements of their own, the colon between them: a reader that takes every "H:MM" on the
// page for a departure finds only the trains, in the page as in this script.
const char* const Script =
        "(function () {\n"
        "  function deuxChiffres(n) { return (n < 10 ? '0' : '') + n; }\n"
        "  function horloge(minutes) {\n"
        "    return deuxChiffres(Math.floor(minutes / 60) % 24) + ':' + deuxChiffres(minutes % 60);\n"
        "  }\n"
        "  document.getElementById('heures').textContent = deuxChiffres(Math.floor(maintenant / 60) % 24);\n"
        "  document.getElementById('minutes').textContent = deuxChiffres(maintenant % 60);\n"
        "  var liste = document.getElementById('departs');\n"
        "  for (var i = 0; i < prochains.length; ++i) {\n"
        "    var ligne = document.createElement('li');\n"
        "    if (prochains[i].attente !== undefined)\n"
        "      ligne.innerHTML = 'D\\u00e9part dans <span>' + prochains[i].attente + '</span> min';\n"
        "    else\n"
        "      ligne.textContent = horloge(prochains[i].heure);\n"
        "    liste.appendChild(ligne);\n"
        "  }\n"
        "})();\n";

// Heading and body go in as markup, so callers escape any text in them. The header div is still
// open where `body` begins; the body has to close it.
QString page(const QString& heading, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head>\n<meta charset=\"utf-8\">\n"
                          "<title>tl - Horaires en temps r\u00e9el</title>\n<style>\n")
            + QLatin1String(Style) + QStringLiteral("</style>\n</head><body>\n<div id=\"entete\"><h1>")
            + heading + QStringLiteral("</h1>\n") + body
            + QStringLiteral("<div id=\"pied\"><p>Horaires indicatifs, sous r\u00e9serve de perturbations.</p></div>\n"
                             "</body></html>\n");
}

QString unknownStopPage()
{
    return page(QStringLiteral("Ligne M1"),
                QStringLiteral("<p>Arr\u00eat inconnu.</p></div>\n<ul id=\"departs\"></ul>\n"));
}

// Takes a station and direction that findStop() has accepted. Seen from Renens at 23:05, the six
// trains from 23:15 to 00:30 become waits of 10, 25, 40 and 55, then clock times 15 and 30, which
// the script shows as 00:15 and 00:30.
QString departurePage(int station, int direction, const QTime& now)
{
    const QVector<QTime> next = TransitService::departures(station, direction, now, TransitService::ListedDepartures);
    QStringList items;
    for (const QTime& departure : next) {
        const int wait = TransitService::minutesUntil(departure, now);
        // The key chosen here tells the script which form to draw: "attente" is a wait in minutes,
        // "heure" a time in minutes since midnight.
        if (wait < TransitService::CountdownLimitMinutes)
            items.append(QStringLiteral("{\"attente\": %1}").arg(wait));
        else
            items.append(QStringLiteral("{\"heure\": %1}").arg(departure.hour() * 60 + departure.minute()));
    }
    // 0 and 14 are the two ends of the Stops table; the second must follow StationCount if the
    // line changes length.
    const QString terminus = TransitService::stationName(direction == TransitService::TowardsRenens ? 0 : 14);
    const int nowMinutes = now.hour() * 60 + now.minute();
    return page(QStringLiteral("Ligne M1 - ") + escaped(TransitService::stationName(station)),
                QStringLiteral("<p class=\"direction\">Direction ") + escaped(terminus)
                        + QStringLiteral("</p>\n<p class=\"etat\">Prochains d\u00e9parts, \u00e9tat \u00e0 "
                                         "<span id=\"heures\"></span>:<span id=\"minutes\"></span></p>\n</div>\n<ul id=\"departs\"></ul>\n"
                                         "<script>\nvar maintenant = ") + QString::number(nowMinutes)
                        + QStringLiteral(";\nvar prochains = [") + items.join(QStringLiteral(", "))
                        + QStringLiteral("];\n") + QLatin1String(Script) + QStringLiteral("</script>\n"));
}

} // namespace

QString TransitService::stationName(int station)
{
    return station >= 0 && station < StationCount ? QString::fromLatin1(Stops[station].name) : QString();
}

// Empty for a station out of range. Any direction other than TowardsRenens is taken as towards
// Flon, so pass only the enum's values.
QString TransitService::stopCode(int station, int direction)
{
    if (station < 0 || station >= StationCount)
        return QString();
    return QString::fromLatin1(direction == TowardsRenens ? Stops[station].towardsRenens : Stops[station].towardsFlon);
}

// Compares with each code in the table, exactly and with case. A code occurs once, so it settles
// both station and direction. The outputs are written only on a match.
bool TransitService::findStop(const QString& code, int* station, int* direction)
{
    for (int i = 0; i < StationCount; ++i) {
        for (int d : {TowardsRenens, TowardsFlon}) {
            if (code == stopCode(i, d)) {
                *station = i;
                *direction = d;
                return true;
            }
        }
    }
    return false;
}

// The letter and the code must agree, as respond() checks both: ZIDE towards Flon gives "sens=A"
// with "arret=ZIDE_L".
QString TransitService::departurePath(int station, int direction)
{
    return QStringLiteral("/htr.php?ligne=70&sens=") + QLatin1String(direction == TowardsRenens ? "R" : "A")
            + QStringLiteral("&arret=") + stopCode(station, direction);
}

QVector<QTime> TransitService::departures(int station, int direction, const QTime& now, int count)
{
    if (station < 0 || station >= StationCount || count <= 0)
        return {};
    // ZIDE is station 5: towards Flon a train has passed 5 stations and is 10 minutes from its
    // terminus, towards Renens 9 stations and 18 minutes.
    const int stationsFromTerminus = direction == TowardsFlon ? station : StationCount - 1 - station;
    const int offset = stationsFromTerminus * MinutesBetweenStations;
    // Milliseconds are dropped, so a train leaving in the current second still counts.
    const int nowSeconds = now.msecsSinceStartOfDay() / 1000;
    // Yesterday's service day still runs after midnight, and tomorrow's follows tonight's.
    QVector<int> seconds;
    for (int minute : terminusDepartures()) {
        for (int day = -1; day <= 1; ++day) {
            // Seconds from today's midnight; yesterday's trains can be negative and tomorrow's
            // exceed a day. At 00:10 (600) yesterday's 00:30 train from the terminus gives 88200 -
            // 86400 = 1800 and is kept.
            const int at = (minute + offset) * 60 + day * SecondsPerDay;
            if (at >= nowSeconds)
                seconds.append(at);
        }
    }
    // The loops go through the days within each minute, so the list is not yet in time order.
    std::sort(seconds.begin(), seconds.end());
    QVector<QTime> times;
    // Sorting has to come before this step, since addSecs() wraps at midnight and the day is lost.
    // Tomorrow's full service day is among the candidates, so a page's six departures are found at
    // any hour.
    for (int i = 0; i < seconds.size() && i < count; ++i)
        times.append(QTime(0, 0).addSecs(seconds.at(i)));
    return times;
}

// From 23:50 to 00:05 secsTo() gives -85500; adding a day makes 900, so 15 minutes. Part minutes
// are dropped. A departure already past would read as nearly a day away, so pass the same `now`
// that departures() was given.
int TransitService::minutesUntil(const QTime& departure, const QTime& now)
{
    int seconds = now.secsTo(departure);
    if (seconds < 0)
        seconds += SecondsPerDay;
    return seconds / 60;
}

QString TransitService::name() const
{
    return QStringLiteral("transit");
}

bool TransitService::handles(const Request& request) const
{
    return !request.secure && request.path == "/htr.php";
}

Response TransitService::respond(const Request& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return Response::methodNotAllowed("GET, HEAD");
    const QString sens = request.queryValue(QStringLiteral("sens"));
    int station = -1;
    int direction = -1;
    // The order matters: `direction` means something only once findStop() has succeeded. A code of
    // one direction with the letter of the other is answered as an unknown stop.
    const bool known = request.queryValue(QStringLiteral("ligne")) == QLatin1String("70")
            && findStop(request.queryValue(QStringLiteral("arret")), &station, &direction)
            && sens == QLatin1String(direction == TowardsRenens ? "R" : "A");
    if (!known)
        return Response::html(unknownStopPage());
    // One reading of the clock serves the list, the countdowns and the header, so they agree even
    // if the minute changes meanwhile.
    return Response::html(departurePage(station, direction, now()));
}

// False for an unknown key or an unreadable time such as "25:00", which leaves the earlier setting
// in place.
bool TransitService::setOption(const QString& key, const QString& value)
{
    if (key == QLatin1String("time")) {
        if (value.isEmpty()) {
            // An invalid time is the mark for "use the real clock" that now() tests.
            fixedTime = QTime();
            return true;
        }
        const QTime time = QTime::fromString(value, QStringLiteral("HH:mm"));
        if (!time.isValid())
            return false;
        fixedTime = time;
        return true;
    }
    return false;
}

QTime TransitService::now() const
{
    return fixedTime.isValid() ? fixedTime : QTime::currentTime();
}

} // namespace CampusSim
