#pragma once

#include "metro/departures.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The metro card's last good departures in the data folder, so that a start shows them before
// the network answers, or when it does not. A JSON object:
//   {"format": "velmora-departures", "version": 1, "station": "ZIDE",
//    "fetched": "2024-03-07T09:41:07.250Z", "towardsRenens": ["09:43:00", "09:48:30"],
//    "towardsFlon": ["09:44:00"]}
// written whole or not at all; anything else in its place is no departure list of ours.
namespace DeparturesFile {

// Far more than any list written; a larger file is not read.
inline constexpr qint64 MaxSize = 64 * 1024;

// DATA_DIR + "departures.json"
QString path();

QByteArray toJson(const Departures& departures);
// The departures the bytes hold, or nothing for a damaged or foreign file: any field missing
// or of another kind, a station that is not on the line, more departures than a page gives.
std::optional<Departures> fromJson(const QByteArray& bytes);

// Nothing when there is no file; a file that cannot be read or is not ours is ignored with
// one debug line, and replaced at the next write.
std::optional<Departures> read(const QString& path);
// Replaces the file whole, readable by its owner alone; false when it could not, the file
// before it left as it was.
bool write(const QString& path, const Departures& departures);

} // namespace DeparturesFile
