#include "platform/images.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QMovie>
#include <QResource>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace Images {

namespace {
QByteArray formatOf(const QString& resource)
{
    return QFileInfo(resource).suffix().toLower().toLatin1();
}

// The copy of a picture that the build decoded (tools/decode-picture), held under /pixels with
// the picture's own name; a null image when there is none, or it is not whole.
QImage decodedAtBuild(const QString& resource)
{
    if (!resource.startsWith(QLatin1String(":/")))
        return QImage();
    const QResource pixels(QStringLiteral(":/pixels/") + resource.mid(2));
    if (!pixels.isValid())
        return QImage();
    const QByteArray data = pixels.uncompressedData();
    constexpr qsizetype HeaderBytes = 12;
    if (data.size() < HeaderBytes || !data.startsWith("VPX1"))
        return QImage();
    const quint32 width = qFromLittleEndian<quint32>(data.constData() + 4);
    const quint32 height = qFromLittleEndian<quint32>(data.constData() + 8);
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000
        || data.size() != HeaderBytes + rowBytes * qsizetype(height))
        return QImage();
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), data.constData() + HeaderBytes + rowBytes * y, size_t(rowBytes));
    return image;
}

// Knows its sizes from the start and decodes the pictures into an ordinary icon at the first
// drawing, which then answers everything: what is drawn is what that icon draws.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(const QList<QPair<QSize, QString>>& resources)
        : resources(resources)
    {
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are all of the normal, off state, as with QIcon::addFile.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const auto& resource : resources)
                sizes << resource.first;
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return decoded().pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        decoded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QIconEngine* clone() const override
    {
        auto* copy = new DeferredIconEngine(resources);
        copy->icon = icon;
        return copy;
    }

private:
    const QIcon& decoded()
    {
        if (icon.isNull()) {
            for (const auto& resource : resources)
                icon.addPixmap(Images::pixmap(resource.second));
        }
        return icon;
    }

    const QList<QPair<QSize, QString>> resources;
    QIcon icon;
};
} // namespace

QPixmap pixmap(const QString& resource)
{
    const QImage decoded = decodedAtBuild(resource);
    if (!decoded.isNull())
        return QPixmap::fromImage(decoded);
    QImageReader reader(resource, formatOf(resource));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon deferredIcon(const QList<QPair<QSize, QString>>& resources)
{
    return QIcon(new DeferredIconEngine(resources));
}

void setMovie(QMovie* movie, const QString& resource)
{
    movie->setFormat(formatOf(resource));
    movie->setFileName(resource);
}

} // namespace Images
