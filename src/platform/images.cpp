#include "platform/images.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QMovie>
#include <QString>

namespace Images {

namespace {
QByteArray formatOf(const QString& resource)
{
    return QFileInfo(resource).suffix().toLower().toLatin1();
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
