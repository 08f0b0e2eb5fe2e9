// Decodes a PNG picture of the bundle at build time into the pixels the program draws:
//   velmora-decode-picture INPUT.png OUTPUT
// The output is "VPX1", the width and the height (32-bit little-endian), then the rows of
// premultiplied ARGB32 pixels, top to bottom, with no padding: what QPixmap holds on the raster
// platforms. Reading that back at start is one copy, where inflating and unfiltering the PNG of
// the home screen's pictures was about a twentieth of the time to the first paint.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.png OUTPUT\n", argv[0]);
        return 2;
    }
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    QByteArray out("VPX1");
    for (const int value : {image.width(), image.height()}) {
        char field[4];
        qToLittleEndian(quint32(value), field);
        out.append(field, 4);
    }
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
