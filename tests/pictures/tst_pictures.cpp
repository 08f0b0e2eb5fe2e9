#include "testsupport.h"

#include "app/identity.h"
#include "app/process.h"
#include "schedule/schedule.h"
#include "views/schedulewidget.h"
#include "widgets/images.h"
#include "widgets/statusicon.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QMainWindow>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

// The pictures of the bundle on a screen of two device pixels per pixel. The program runs with
// Qt scaling its screen by 2 (see main()), as a phone's or a laptop's dense screen does.

namespace {

const QColor CardColour(0x33, 0x44, 0x55);

// The pixels of a picture, whatever its device pixel ratio.
QImage pixelsOf(const QPixmap& picture)
{
    QImage image = picture.toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

QImage decoded(const QString& resource)
{
    QImageReader reader(resource, QFileInfo(resource).suffix().toLatin1());
    return reader.read();
}

int channelDifference(QRgb p, QRgb q)
{
    return std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                     qAbs(qAlpha(p) - qAlpha(q))});
}

// The largest difference of one channel between two images of the same size, or 256 when their
// sizes differ.
int largestDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return 256;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = qMax(largest, channelDifference(a.pixel(x, y), b.pixel(x, y)));
    }
    return largest;
}

// What a picture of `device` pixels looks like drawn pixel for pixel over the card's colour.
QImage overCard(QImage picture)
{
    picture.setDevicePixelRatio(1.0);
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(CardColour);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    return image;
}

// A card as the home screen's are, in one colour so that what the icon draws can be compared.
struct Card
{
    Card()
    {
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, CardColour);
        frame.setPalette(palette);
        frame.resize(400, 240);
    }
    // The icon's corner of the card as the screen shows it, in device pixels.
    QImage shown(const QWidget* icon)
    {
        return pixelsOf(frame.grab(icon->geometry()));
    }
    QFrame frame;
};

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyPictureHasADoubleSizeCopy();
    void picturesAtTheScreenDensity_data();
    void picturesAtTheScreenDensity();
    void loadingAnimationAtTheScreenDensity_data();
    void loadingAnimationAtTheScreenDensity();
    void windowIconHasTheLargerSize();

    void statusIconDrawsSharp_data();
    void statusIconDrawsSharp();
    void weekBadgesDrawnFromTheDoubleSizeCopy_data();
    void weekBadgesDrawnFromTheDoubleSizeCopy();

private:
    QTemporaryDir dataDir;
};

void TestPictures::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

// A picture added to the bundle without its copy for dense screens would be drawn soft there.
void TestPictures::everyPictureHasADoubleSizeCopy()
{
    const QStringList files = QDir(QStringLiteral(":/images")).entryList({"*.png", "*.gif"}, QDir::Files);
    QVERIFY(files.contains(QStringLiteral("warning.png")));
    for (const QString& file : files) {
        if (file.contains(QLatin1String("@2x")))
            continue;
        const QFileInfo info(file);
        const QString copy = info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
        QVERIFY2(files.contains(copy), qPrintable(file));
        const QSize designed = QImageReader(QStringLiteral(":/images/") + file).size();
        QCOMPARE(QImageReader(QStringLiteral(":/images/") + copy).size(), designed * 2);
    }
}

void TestPictures::picturesAtTheScreenDensity_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("designed");

    QTest::newRow("logo") << ":/images/logo.png" << QSize(60, 60);
    QTest::newRow("warning") << ":/images/warning.png" << QSize(40, 37);
    QTest::newRow("Renens arrow") << ":/images/renensLabel.png" << QSize(100, 24);
    QTest::newRow("Lausanne arrow") << ":/images/lausanneLabel.png" << QSize(100, 24);
    QTest::newRow("course badge") << ":/images/c.png" << QSize(26, 26);
    QTest::newRow("exercise badge") << ":/images/e.png" << QSize(26, 26);
    QTest::newRow("practical badge") << ":/images/p.png" << QSize(26, 26);
    QTest::newRow("metro strip") << ":/images/dot.png" << QSize(918, 60);
    QTest::newRow("station marker") << ":/images/singledot.png" << QSize(54, 64);
    QTest::newRow("menu arrow") << ":/images/menumore.png" << QSize(16, 10);
}

void TestPictures::picturesAtTheScreenDensity()
{
    QFETCH(QString, resource);
    QFETCH(QSize, designed);

    // The screen's own density is the one the one-argument form takes.
    QCOMPARE(Images::pixmap(resource).toImage(), Images::pixmap(resource, 2.0).toImage());

    const QPixmap plain = Images::pixmap(resource, 1.0);
    QCOMPARE(plain.devicePixelRatio(), 1.0);
    QCOMPARE(plain.size(), designed);
    QCOMPARE(plain.toImage(), decoded(resource).convertToFormat(plain.toImage().format()));

    const QPixmap dense = Images::pixmap(resource, 2.0);
    QCOMPARE(dense.devicePixelRatio(), 2.0);
    QCOMPARE(dense.deviceIndependentSize(), QSizeF(designed));
    QCOMPARE(dense.size(), designed * 2);

    // Drawn larger than designed: the size asked for, at the screen's density, from the copy that
    // needs no enlarging when there is one.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const qreal scale : {1.0, 1.25, 1.5, 2.0}) {
            const QString at = QStringLiteral("ratio %1, scale %2").arg(ratio).arg(scale);
            const QPixmap grown = Images::pixmap(resource, ratio, scale);
            QCOMPARE(grown.devicePixelRatio(), ratio);
            const QSizeF shown = grown.deviceIndependentSize();
            QVERIFY2(qAbs(shown.width() - designed.width() * scale) < 1.0, qPrintable(at));
            QVERIFY2(qAbs(shown.height() - designed.height() * scale) < 1.0, qPrintable(at));
        }
    }
    QCOMPARE(pixelsOf(Images::pixmap(resource, 1.0, 2.0)), pixelsOf(dense));
    QCOMPARE(Images::pixmap(resource, 2.0, 1.0).toImage(), dense.toImage());
}

void TestPictures::loadingAnimationAtTheScreenDensity_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("designed") << 1.0 << ":/images/loading.gif" << QSize(100, 100);
    QTest::newRow("dense") << 2.0 << ":/images/loading@2x.gif" << QSize(200, 200);
    QTest::newRow("150 %") << 1.5 << ":/images/loading@2x.gif" << QSize(200, 200);
}

void TestPictures::loadingAnimationAtTheScreenDensity()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, file);
    QFETCH(QSize, frame);

    QMovie movie;
    Images::setMovie(&movie, QStringLiteral(":/images/loading.gif"), ratio);
    QCOMPARE(movie.fileName(), file);
    QCOMPARE(movie.format(), QByteArray("gif"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 10);
    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(movie.currentImage().size(), frame);
}

// The window's icon holds every size: a dense screen takes the one twice as large instead of
// enlarging the small one.
void TestPictures::windowIconHasTheLargerSize()
{
    Startup::setDesktopIdentity();
    const QIcon icon = QApplication::windowIcon();
    for (const int size : {16, 24, 32, 64, 128}) {
        const QPixmap dense = icon.pixmap(QSize(size, size), 2.0);
        QCOMPARE(dense.devicePixelRatio(), 2.0);
        QCOMPARE(dense.size(), QSize(size, size) * 2);
        const QImage pixels = pixelsOf(dense);
        QCOMPARE(pixels, decoded(QStringLiteral(":/images/appicon/%1.png").arg(size * 2)).convertToFormat(pixels.format()));
    }
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPixmap shown = window.windowIcon().pixmap(QSize(32, 32), window.devicePixelRatio());
    QCOMPARE(shown.size(), QSize(64, 64));
    QApplication::setWindowIcon(QIcon());
}

void TestPictures::statusIconDrawsSharp_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("designed size") << 1.0 << 40 << QPoint(350, 5);
    QTest::newRow("grown by half") << 1.5 << 60 << QPoint(325, 8);
    QTest::newRow("doubled") << 2.0 << 80 << QPoint(300, 10);
}

void TestPictures::statusIconDrawsSharp()
{
    QFETCH(qreal, scale);
    QFETCH(int, side);
    QFETCH(QPoint, at);

    Card card;
    StatusIcon icon(&card.frame);
    icon.setScale(scale);
    card.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.frame));
    const QSize device = QSize(side, side) * 2;

    icon.showWarning();
    QCOMPARE(icon.size(), QSize(side, side));
    QCOMPARE(icon.pos(), at);
    QCOMPARE(icon.pixmap().devicePixelRatio(), 2.0);
    QCOMPARE(icon.pixmap().toImage(), Images::pixmap(QStringLiteral(":/images/warning.png"), 2.0).toImage());
    // Stretched over the icon as at the designed density, from the copy of twice the size.
    const QImage warning = decoded(QStringLiteral(":/images/warning@2x.png"))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int difference = largestDifference(card.shown(&icon), overCard(warning));
    QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));

    icon.showLoading();
    QVERIFY(icon.isLoading());
    QCOMPARE(icon.size(), QSize(side, side));
    QMovie* movie = icon.movie();
    QVERIFY(movie);
    QCOMPARE(movie->fileName(), QStringLiteral(":/images/loading@2x.gif"));
    QCOMPARE(movie->state(), QMovie::Running);
    const QPixmap frame = movie->currentPixmap();
    QCOMPARE(frame.devicePixelRatio(), 2.0);
    QCOMPARE(frame.size(), device);
    // The frame is drawn pixel for pixel: the first one of the copy of twice the size, brought
    // once to the icon's size in device pixels.
    QImageReader reader(QStringLiteral(":/images/loading@2x.gif"), "gif");
    reader.setScaledSize(device);
    difference = largestDifference(card.shown(&icon), overCard(reader.read()));
    QVERIFY2(difference <= 2, qPrintable(QString::number(difference)));

    // The card growing and shrinking back keeps the animation running at every size.
    icon.setScale(1.0);
    QCOMPARE(icon.size(), QSize(40, 40));
    QCOMPARE(movie->state(), QMovie::Running);
    QCOMPARE(movie->currentPixmap().size(), QSize(80, 80));
}

void TestPictures::weekBadgesDrawnFromTheDoubleSizeCopy_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("badge");
    QTest::newRow("course") << int(Event::Course) << "course" << ":/images/c@2x.png";
    QTest::newRow("exercise") << int(Event::Exercice) << "exercice" << ":/images/e@2x.png";
    QTest::newRow("practical") << int(Event::Practical) << "practical" << ":/images/p@2x.png";
}

void TestPictures::weekBadgesDrawnFromTheDoubleSizeCopy()
{
    QFETCH(int, type);
    QFETCH(QString, button);
    QFETCH(QString, badge);

    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    Schedule schedule({TestSupport::makeEvent(QStringLiteral("Analyse II"), QDateTime(monday, QTime(8, 0)),
                                              QDateTime(monday, QTime(10, 0)), Event::Type(type))},
                      nullptr);
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new ScheduleWidget(&schedule, window.get()));
    window->resize(800, 480);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* eventButton = window->findChild<QPushButton*>(button);
    QVERIFY(eventButton);
    QTRY_VERIFY(eventButton->isVisible());

    QImage shown = eventButton->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    shown.setDevicePixelRatio(1.0);
    // The badge sits in the bottom right corner inside the 1 px border, 26 x 26 pixels over the
    // button's gradient, which changes from top to bottom only: left of the badge each row shows
    // what lies under it. The rounded corner of the border clips the badge's own corner.
    const QImage mark = decoded(badge).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(mark.size(), QSize(52, 52));
    const QPoint origin(shown.width() - 2 - mark.width(), shown.height() - 2 - mark.height());
    const auto differingPixels = [&](const QImage& drawn) {
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const QRgb under = shown.pixel(origin.x() - 4, origin.y() + y);
            for (int x = 0; x < drawn.width(); ++x) {
                if (x >= drawn.width() - 12 && y >= drawn.height() - 12)
                    continue;
                const QRgb over = drawn.pixel(x, y);
                const qreal alpha = qAlpha(over) / 255.0;
                const auto blend = [alpha](int top, int bottom) { return qRound(top * alpha + bottom * (1 - alpha)); };
                const QRgb expected = qRgb(blend(qRed(over), qRed(under)), blend(qGreen(over), qGreen(under)),
                                           blend(qBlue(over), qBlue(under)));
                if (channelDifference(shown.pixel(origin + QPoint(x, y)) | 0xff000000, expected) > 3)
                    ++differing;
            }
        }
        return differing;
    };
    const int differing = differingPixels(mark);
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    // The comparison tells the copies apart: the 1x badge enlarged is not what a dense screen shows.
    const QImage enlarged = decoded(QString(badge).remove(QStringLiteral("@2x")))
                                .convertToFormat(QImage::Format_ARGB32)
                                .scaled(mark.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(differingPixels(enlarged) > 20);
}

// Every picture is drawn as on a screen of two device pixels per pixel.
VELMORA_TEST_MAIN_WITH(TestPictures, TestSupport::TestMain().setting("QT_SCALE_FACTOR", "2"))

#include "tst_pictures.moc"
