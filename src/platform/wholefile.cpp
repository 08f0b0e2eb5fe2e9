#include "platform/wholefile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace WholeFile {

bool commit(QSaveFile* file, bool written)
{
    // Qt 6.4's commit() misses a failure of the last flush of its buffer and renames a cut file
    // into place, so the flush is checked first.
    if (!written || !file->flush()) {
        file->cancelWriting();
        return false;
    }
    return file->commit();
}

bool write(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return commit(&file, file.write(content) == content.size());
}

} // namespace WholeFile
