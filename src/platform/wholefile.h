#pragma once

class QByteArray;
class QSaveFile;
class QString;

// Files replaced whole or not at all: the new content goes into a QSaveFile beside the old
// file and is renamed over it only once every byte is on disk, so that a full disk, a file-size
// limit or a missing folder leaves the previous file as it was.
namespace WholeFile {

// Ends the writing into an open QSaveFile: renames it into place when `written` (the writer's
// own verdict) holds and every byte reached the disk, else leaves the old file untouched.
bool commit(QSaveFile* file, bool written);

// Writes `content` in place of the file at `path`.
bool write(const QString& path, const QByteArray& content);

} // namespace WholeFile
