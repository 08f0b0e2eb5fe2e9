/*
 * Runs a fetch as a chain of page loads, each started from the callback of the one before. load()
 * resets the results and requests the first page; onPageLoadFinished() stores that page's
 * departures, then requests the other direction or ends the fetch through endFetch(). The
 * direction member names the page being awaited, so it decides both the address requested and the
 * list a result goes into.
 */
#include "metro/tsolinternetloader.h"

#include "metro/departurepage.h"
#include "metro/stations.h"
#include "platform/locations.h"
#include "platform/webpage.h"

namespace {

constexpr int Renens = 0;
constexpr int Flon = STATION_COUNT - 1;

// The operator's stop codes, one per direction. Two break the pattern: ZIDE towards
// Lausanne-Flon ends in "_L", and Renens is coded after its railway station.
struct StopCodes
{
    const char* towardsRenens;
    const char* towardsFlon;
};

// Indexed like STATIONS, so the two tables must keep the same order.
const StopCodes Codes[STATION_COUNT] = {
    {"R-CFF_R", "R-CFF_F"}, {"EPNEX_R", "EPNEX_F"}, {"CROCH_R", "CROCH_F"}, {"CERIS_R", "CERIS_F"},
    {"BASS_R", "BASS_F"},   {"ZIDE_R", "ZIDE_L"},   {"SORGE_R", "SORGE_F"}, {"MLINE_R", "MLINE_F"},
    {"DOGNY_R", "DOGNY_F"}, {"BNETT_R", "BNETT_F"}, {"MALEY_R", "MALEY_F"}, {"PROV_R", "PROV_F"},
    {"MTELY_R", "MTELY_F"}, {"VIGIE_R", "VIGIE_F"}, {"FLON_R", "FLON_F"},
};

} // namespace

TsolInternetLoader::TsolInternetLoader(QObject* parent)
    : QObject(parent)
    , webView(new WebPage(this))
{
    connect(webView, &WebPage::loadFinished, this, &TsolInternetLoader::onPageLoadFinished);
}

void TsolInternetLoader::setStation(int index)
{
    station = index;
}

int TsolInternetLoader::currentStation() const
{
    return station;
}

void TsolInternetLoader::load()
{
    renensDepartures.clear();
    flonDepartures.clear();
    // An invalid time marks that no page has been read yet; the first successful page sets it.
    firstPageRead = QDateTime();
    // Station 0 skips straight to the Flon page, which leaves its Renens list empty.
    direction = station == Renens ? TowardsFlon : TowardsRenens;
    webView->load(departureUrl());
}

QVector<QTime> TsolInternetLoader::towardsRenens() const
{
    return renensDepartures;
}

QVector<QTime> TsolInternetLoader::towardsFlon() const
{
    return flonDepartures;
}

QDateTime TsolInternetLoader::readAt() const
{
    return firstPageRead;
}

void TsolInternetLoader::onPageLoadFinished(bool ok, const QString& html)
{
    if (!ok) {
        // When the second page fails, the Renens departures and the read time already stored stay
        // in place.
        endFetch(false);
        return;
    }
    // One moment for the whole fetch: read from it, both sides count down alike. To the second,
    // as the departures are kept.
    if (!firstPageRead.isValid()) {
        const QDateTime now = QDateTime::currentDateTime();
        // For example, 08:15:42.730 becomes 08:15:42.000.
        firstPageRead = now.addMSecs(-now.time().msec());
    }
    const QVector<QTime> departures = DeparturePage::readDepartures(html, firstPageRead.time());
    if (direction == TowardsRenens) {
        renensDepartures = departures;
        // Must change before departureUrl() is called below, or the Renens page would be requested
        // again.
        direction = TowardsFlon;
        if (station == Flon)
            endFetch(true);
        else
            webView->load(departureUrl());
        return;
    }
    flonDepartures = departures;
    endFetch(true);
}

void TsolInternetLoader::endFetch(bool ok)
{
    // The operator's pages keep their scripts running; nothing more is read from them.
    webView->close();
    emit loadFinished(ok);
}

QUrl TsolInternetLoader::departureUrl() const
{
    return Locations::serviceUrl(Settings::TransitHost, QStringLiteral("http"),
                                 departurePath(station, direction));
}

QString TsolInternetLoader::departurePath(int station, int direction)
{
    QString path = QStringLiteral("/htr.php?ligne=70&sens=");
    // An index outside the table falls back to the campus codes: both 5 and 99 towards Flon give
    // "sens=A&arret=ZIDE_L".
    const StopCodes& codes = Codes[station >= 0 && station < STATION_COUNT ? station : CAMPUS_STATION];
    if (direction == TowardsRenens)
        path += QStringLiteral("R&arret=") + QLatin1String(codes.towardsRenens);
    else if (direction == TowardsFlon)
        path += QStringLiteral("A&arret=") + QLatin1String(codes.towardsFlon);
    return path;
}

QString TsolInternetLoader::stationName(int index)
{
    if (index < 0 || index >= STATION_COUNT)
        return QString();
    return QString::fromLatin1(STATIONS[index]);
}

QStringList TsolInternetLoader::stationList()
{
    QStringList names;
    names.reserve(STATION_COUNT);
    for (const char* name : STATIONS)
        names.append(QString::fromLatin1(name));
    return names;
}

// The match is exact and case-sensitive: "Malley" gives 10, while "MALLEY" or an unknown name
// gives -1.
int TsolInternetLoader::stationIndex(const QString& name)
{
    return stationList().indexOf(name);
}
