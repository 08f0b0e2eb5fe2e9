#include "widgets/images.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMovie>
#include <QString>

namespace Images {

namespace {
QByteArray formatOf(const QString& resource)
{
    return QFileInfo(resource).suffix().toLower().toLatin1();
}

// "dir/name.png" gives "dir/name@2x.png", as Qt names the copies for high-density screens.
QString doubleSizeName(const QString& resource)
{
    const QFileInfo info(resource);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

// The file to draw `resource` from on a screen of `devicePixelRatio`, and, when asked for, that
// file's own ratio.
// A fractional ratio (150 %) takes the @2x copy too: scaled down it stays sharper than the 1x one
// scaled up.
QString fileFor(const QString& resource, qreal devicePixelRatio, qreal* fileRatio = nullptr)
{
    qreal ratio = 1.0;
    QString file = resource;
    if (devicePixelRatio > 1.0 && QFile::exists(doubleSizeName(resource))) {
        ratio = 2.0;
        file = doubleSizeName(resource);
    }
    if (fileRatio)
        *fileRatio = ratio;
    return file;
}
} // namespace

QPixmap pixmap(const QString& resource)
{
    return pixmap(resource, qGuiApp->devicePixelRatio());
}

QPixmap pixmap(const QString& resource, qreal devicePixelRatio)
{
    qreal fileRatio = 1.0;
    QImageReader reader(fileFor(resource, devicePixelRatio, &fileRatio), formatOf(resource));
    reader.setAutoDetectImageFormat(false);
    QPixmap picture = QPixmap::fromImage(reader.read());
    picture.setDevicePixelRatio(fileRatio);
    return picture;
}

QPixmap pixmap(const QString& resource, qreal devicePixelRatio, qreal scale)
{
    QPixmap picture = pixmap(resource, devicePixelRatio * scale);
    if (picture.isNull())
        return picture;
    const QSize shown = (picture.deviceIndependentSize() * scale).toSize();
    const QSize devicePixels = (QSizeF(shown) * devicePixelRatio).toSize();
    // A copy that already has the pixels to show is drawn as it is: scaling it again would only
    // soften it.
    if (picture.size() != devicePixels)
        picture = picture.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void setMovie(QMovie* movie, const QString& resource)
{
    setMovie(movie, resource, 1.0);
}

void setMovie(QMovie* movie, const QString& resource, qreal devicePixelRatio)
{
    movie->setFormat(formatOf(resource));
    movie->setFileName(fileFor(resource, devicePixelRatio));
}

} // namespace Images
