#pragma once

#include <QtGlobal>

#include <optional>

class QByteArray;
class QSaveFile;
class QString;

// Files replaced whole or not at all: the new content goes into a QSaveFile beside the old
// file and is renamed over it only once every byte is on disk, so that a full disk, a file-size
// limit or a missing folder leaves the previous file as it was.
namespace WholeFile {

// Opens a QSaveFile for its content. A FIFO, a socket or a device at its name, or a link to one,
// holds no file of ours: it is taken away first (the link, never what it points to), so that the
// file takes its place. Written through instead, the write would wait for a reader of the FIFO
// for ever, or pour the content into the device (as root, rename it over the device's own node)
// and report success. A folder may hold the user's files: it stays, and the open fails.
bool open(QSaveFile* file);

// Ends the writing into an open QSaveFile: renames it into place when `written` (the writer's
// own verdict) holds and every byte reached the disk, else leaves the old file untouched.
bool commit(QSaveFile* file, bool written);

// Writes `content` in place of the file at `path`.
bool write(const QString& path, const QByteArray& content);

// Whether `path` names a regular file, directly or through symbolic links. What the data folder
// holds is read only then: a FIFO would block the reader for ever, a device such as /dev/zero
// never ends, and a folder is no file at all.
bool isRegular(const QString& path);

// The whole content of the regular file at `path`, if it holds at most `maxSize` bytes; nothing
// when it is missing, not a regular file, unreadable or larger.
std::optional<QByteArray> read(const QString& path, qint64 maxSize);

} // namespace WholeFile
