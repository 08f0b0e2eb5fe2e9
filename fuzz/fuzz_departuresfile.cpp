// Feeds arbitrary bytes to the reader of the metro card's kept departures, as departures.json in
// the data folder: what it takes must be a list the card could have written, and read back the
// same once written again.
#include "metro/departurepage.h"
#include "metro/departuresfile.h"
#include "metro/stations.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // A zone with summer time, fixed so that a finding replays the same anywhere.
    qputenv("TZ", "Europe/Zurich");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Departures> read = DeparturesFile::fromJson(input);
    if (!read)
        return 0;
    if (read->station < 0 || read->station >= STATION_COUNT || !read->fetched.isValid()
        || read->towardsRenens.size() > DeparturePage::MaxDepartures
        || read->towardsFlon.size() > DeparturePage::MaxDepartures)
        abort();
    const std::optional<Departures> again = DeparturesFile::fromJson(DeparturesFile::toJson(*read));
    if (!again || *again != *read)
        abort();
    // However odd the times, counting down from them ends.
    read->minutesLeft(read->towardsRenens, read->fetched);
    read->minutesLeft(read->towardsFlon, read->fetched.addDays(1));
    return 0;
}
