#pragma once

#include <QString>
#include <QVector>

// Writes a calendar as one iCalendar (RFC 5545) file, "<name>.ics" in a folder, which any
// calendar application can import or subscribe to. The file is replaced whole or not at all.
namespace CalendarWriter {

// One event as the calendar shows it. Texts go into the file as given, in UTF-8.
struct Entry
{
    QString summary;
    QString description;
    QString location;
    // Seconds since 1970-01-01 00:00:00 UTC.
    quint32 start = 0;
    quint32 end = 0;
};

enum class Outcome {
    Written,
    // The folder is missing and cannot be made, or the name is no plain file name.
    NoCalendar,
    // The file could not be written (full disk, size limit): it keeps what it held.
    NotWritten,
};

struct Result
{
    Outcome outcome = Outcome::NotWritten;
    // The calendar's file, written or not.
    QString filePath;
    // Entries left out because they end before they start.
    int leftOut = 0;
};

// Writes the calendar `name` with the entries, in their order, over its file in `folder`
// (made when missing). The same entry gets the same UID at every write, so that a program
// subscribed to the file sees it as unchanged.
Result write(const QString& folder, const QString& name, const QVector<Entry>& entries);

} // namespace CalendarWriter
