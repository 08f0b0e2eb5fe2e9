// Feeds arbitrary text to the departure page reader; the first two bytes choose "now".
#include "metro/departurepage.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int minuteOfDay = ((data[0] << 8) | data[1]) % (24 * 60);
    const QTime now = QTime(0, 0).addSecs(minuteOfDay * 60);
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QVector<QTime> departures = DeparturePage::readDepartures(html, now);

    if (departures.size() > DeparturePage::MaxDepartures)
        abort();
    for (const QTime& departure : departures) {
        if (!departure.isValid())
            abort();
    }
    // Every departure comes from a countdown or a clock time of the page.
    if (!departures.isEmpty() && !html.contains(QStringLiteral("</span> min")) && !html.contains(QLatin1Char(':')))
        abort();
    return 0;
}
