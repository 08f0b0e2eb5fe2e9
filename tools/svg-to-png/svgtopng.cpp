// Renders an SVG picture to a PNG of the same size, at build time:
//   velmora-svg-to-png INPUT.svg OUTPUT.png
// The pictures are kept as SVG in the sources, but the program reads the PNG: decoding SVG at
// start loads Qt Svg and its image plugin and rasterises the picture on worker threads, a good
// part of a whole start. The picture is drawn by the same SVG image reader the program used, so
// it shows the same pixels.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.svg OUTPUT.png\n", argv[0]);
        return 2;
    }
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "svg");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
