/*
 * Turns a departures record into JSON and back, and keeps it on disk. write() serialises with
 * toJson() and goes through a QSaveFile; read() takes the bytes under a size limit and hands them
 * to fromJson(), which accepts the whole record or nothing. The station is stored by name and
 * looked up again on reading, so reordering the station table does not make an older file point at
 * another station.
 */
#include "metro/departuresfile.h"

#include "metro/departurepage.h"
#include "metro/logging.h"
#include "metro/stations.h"
#include "platform/locations.h"
#include "platform/wholefile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace DeparturesFile {

namespace {

const QString Format = QStringLiteral("velmora-departures");
constexpr int Version = 1;
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Milliseconds are lost here: 09:43:00.250 is kept as 09:43:00, so a record read back can compare
// unequal to the one written.
QJsonArray timesToJson(const QVector<QTime>& times)
{
    QJsonArray array;
    for (const QTime& time : times)
        array.append(time.toString(TimeFormat));
    return array;
}

// An empty array is a valid list without departures, unlike the nullopt for a wrong kind of value.
// One bad entry rejects the whole list, so a partial one never reaches the caller.
std::optional<QVector<QTime>> timesFromJson(const QJsonValue& value)
{
    if (!value.isArray() || value.toArray().size() > DeparturePage::MaxDepartures)
        return std::nullopt;
    QVector<QTime> times;
    for (const QJsonValue& item : value.toArray()) {
        const QTime time = QTime::fromString(item.toString(), TimeFormat);
        if (!item.isString() || !time.isValid())
            return std::nullopt;
        times.append(time);
    }
    return times;
}

// The name must match exactly; -1 makes fromJson() reject the record.
int stationIndex(const QString& name)
{
    for (int i = 0; i < STATION_COUNT; ++i) {
        if (name == QLatin1String(STATIONS[i]))
            return i;
    }
    return -1;
}

} // namespace

QString path()
{
    return DATA_DIR() + QStringLiteral("departures.json");
}

QByteArray toJson(const Departures& departures)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), Format);
    object.insert(QStringLiteral("version"), Version);
    // The range check comes before the table is indexed: station is -1 in a default record, which
    // is written with an empty name instead.
    const bool onTheLine = departures.station >= 0 && departures.station < STATION_COUNT;
    object.insert(QStringLiteral("station"), onTheLine ? QLatin1String(STATIONS[departures.station]) : QString());
    // In UTC, so that a change of time zone or of summer time leaves the age right.
    object.insert(QStringLiteral("fetched"), departures.fetched.toUTC().toString(Qt::ISODateWithMs));
    object.insert(QStringLiteral("towardsRenens"), timesToJson(departures.towardsRenens));
    object.insert(QStringLiteral("towardsFlon"), timesToJson(departures.towardsFlon));
    return QJsonDocument(object).toJson();
}

std::optional<Departures> fromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A version that is missing or not a number becomes -1 and so never matches. Raising Version
    // makes files written before it count as foreign.
    if (object.value(QStringLiteral("format")).toString() != Format
        || object.value(QStringLiteral("version")).toInt(-1) != Version)
        return std::nullopt;

    Departures departures;
    departures.station = stationIndex(object.value(QStringLiteral("station")).toString());
    // Written in UTC, with its "Z": a time without a zone would be taken as local.
    const QString fetched = object.value(QStringLiteral("fetched")).toString();
    departures.fetched = QDateTime::fromString(fetched, Qt::ISODate);
    const auto renens = timesFromJson(object.value(QStringLiteral("towardsRenens")));
    const auto flon = timesFromJson(object.value(QStringLiteral("towardsFlon")));
    // Both lists are checked here, before they are dereferenced below.
    if (departures.station < 0 || !fetched.endsWith(QLatin1Char('Z')) || !departures.fetched.isValid() || !renens
        || !flon)
        return std::nullopt;
    // The instant stays the same; only its representation changes to local time.
    departures.fetched = departures.fetched.toLocalTime();
    departures.towardsRenens = *renens;
    departures.towardsFlon = *flon;
    return departures;
}

std::optional<Departures> read(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the second test sends that case on
    // to the read instead of quietly treating it as no file.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    const std::optional<QByteArray> bytes = WholeFile::read(path, MaxSize);
    std::optional<Departures> departures = bytes ? fromJson(*bytes) : std::nullopt;
    if (!departures)
        qCDebug(metroLog, "The kept departures are damaged or not ours; they are ignored.");
    return departures;
}

bool write(const QString& path, const Departures& departures)
{
    QSaveFile file(path);
    if (!WholeFile::open(&file))
        return false;
    const QByteArray bytes = toJson(departures);
    // Where the student was and when is nobody else's business.
    const bool written = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && file.write(bytes) == bytes.size();
    // The chain stops at the first failure: no bytes are written if the permissions could not be
    // set, and a short write counts as failed. commit() is given the result in both cases.
    return WholeFile::commit(&file, written);
}

} // namespace DeparturesFile
