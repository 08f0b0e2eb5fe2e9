#include "platform/images.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QString>

namespace Images {

namespace {
QByteArray formatOf(const QString& resource)
{
    return QFileInfo(resource).suffix().toLower().toLatin1();
}
} // namespace

QPixmap pixmap(const QString& resource)
{
    QImageReader reader(resource, formatOf(resource));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

void setMovie(QMovie* movie, const QString& resource)
{
    movie->setFormat(formatOf(resource));
    movie->setFileName(resource);
}

} // namespace Images
