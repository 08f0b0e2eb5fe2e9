/*
 * Picks, decodes and sizes pictures of the bundle. The one-argument pixmap() takes the pixel ratio
 * from the running application, so that object must exist first; the scaling form has the
 * two-argument form pick a source, then resamples it. A picture that cannot be decoded comes back
 * as a null pixmap.
 */
#include "platform/images.h"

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
} // namespace

QPixmap pixmap(const QString& resource)
{
    return pixmap(resource, qGuiApp->devicePixelRatio());
}

QPixmap pixmap(const QString& resource, qreal devicePixelRatio)
{
    // A fractional ratio (150 %) draws the @2x copy scaled down, which stays sharper than the
    // 1x one scaled up.
    QString file = resource;
    qreal fileRatio = 1.0;
    if (devicePixelRatio > 1.0 && QFile::exists(doubleSizeName(resource))) {
        file = doubleSizeName(resource);
        fileRatio = 2.0;
    }
    QImageReader reader(file, formatOf(resource));
    // Naming the format is not enough: detection is on by default and could still consult other
    // plugins.
    reader.setAutoDetectImageFormat(false);
    QPixmap picture = QPixmap::fromImage(reader.read());
    picture.setDevicePixelRatio(fileRatio);
    return picture;
}

QPixmap pixmap(const QString& resource, qreal devicePixelRatio, qreal scale)
{
    if (qFuzzyCompare(scale, 1.0))
        return pixmap(resource, devicePixelRatio);
    // On a 1x screen a scale of 1.5 gives density 1.5, which selects the @2x copy if there is one:
    // for a 40x40 picture its 80x80 pixels are shrunk to 60x60, instead of 40x40 being enlarged.
    const qreal density = devicePixelRatio * scale;
    const QPixmap source = pixmap(resource, density);
    if (source.isNull())
        return source;
    const QSize shown = (source.deviceIndependentSize() * scale).toSize();
    QPixmap picture = source.scaled(shown * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void setMovie(QMovie* movie, const QString& resource)
{
    movie->setFormat(formatOf(resource));
    movie->setFileName(resource);
}

} // namespace Images
