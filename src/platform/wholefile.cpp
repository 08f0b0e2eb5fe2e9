#include "platform/wholefile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace WholeFile {

bool open(QSaveFile* file)
{
    const QFileInfo info(file->fileName());
    if (info.exists() && !info.isFile() && !info.isDir() && !QFile::remove(file->fileName()))
        return false;
    return file->open(QIODevice::WriteOnly);
}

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
    if (!open(&file))
        return false;
    return commit(&file, file.write(content) == content.size());
}

bool isRegular(const QString& path)
{
    return QFileInfo(path).isFile();
}

std::optional<QByteArray> read(const QString& path, qint64 maxSize)
{
    if (!isRegular(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the bound tells a file at the bound from a larger one, even when the file
    // grows while it is read.
    QByteArray content = file.read(maxSize + 1);
    if (content.size() > maxSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

} // namespace WholeFile
