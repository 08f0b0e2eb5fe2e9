// The program on a real X server, as its users run it (tests/with-xvfb starts one for it), with
// the engine free to use OpenGL: a start with automatic updating off loads no GL driver, and the
// engine started afterwards in the same process shows a page in the map view and reads another.
#include "testsupport.h"

#include "campussim.h"

#include "app/enginehold.h"
#include "app/homewidget.h"
#include "app/process.h"
#include "app/window.h"
#include "import/reportpages.h"
#include "map/mapwidget.h"
#include "platform/webpage.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const int LoadWait = 60000;

// Every file mapped into this process, once each.
QStringList mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        const QString file = slash < 0 ? QString() : QString::fromLocal8Bit(line.mid(slash));
        if (!file.isEmpty() && !files.contains(file))
            files.append(file);
    }
    return files;
}

// The libraries of a GL driver among them: Mesa's DRI and Gallium drivers and its GLX vendor
// library. The dispatch libraries that Qt's X11 platform maps for any window (libGLX, libEGL,
// libGLdispatch) choose no driver, and do not count.
QStringList glDrivers(const QStringList& files)
{
    QStringList drivers;
    for (const QString& file : files) {
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.endsWith(QLatin1String("_dri.so")) || name.startsWith(QLatin1String("libgallium"))
            || name.startsWith(QLatin1String("libGLX_mesa")))
            drivers.append(file);
    }
    return drivers;
}

// How many pixels of `image` have `colour`, give or take the rounding of the engine's compositor.
int pixelsOf(const QImage& image, const QColor& colour)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qAbs(qRed(line[x]) - colour.red()) <= 2 && qAbs(qGreen(line[x]) - colour.green()) <= 2
                && qAbs(qBlue(line[x]) - colour.blue()) <= 2)
                ++count;
        }
    }
    return count;
}

// Notes that the widget it watches has been painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

class TestDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startLoadsNoGlDriver();
    void mapViewPaintsItsPage();
    void pageReaderReadsPage();

private:
    // The main window as main() starts it, shown and painted once; started by whichever test
    // comes first, and kept for the others.
    void startWindow();

    QTemporaryDir dataDir;
    CampusSim::Server sim;
    std::unique_ptr<Window> window;
};

void TestDisplay::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(sim.start());
    sim.applyToSettings();
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    QSettings().setValue(QStringLiteral("auto_update"), false);
}

void TestDisplay::init()
{
    // What Qt WebEngine says when it finds no OpenGL context to share, or finds it too late.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("OpenGL|initialized from a plugin|share context"),
                                            QRegularExpression::CaseInsensitiveOption));
}

void TestDisplay::startWindow()
{
    if (window)
        return;
    Startup::holdWebEngine();
    window = std::make_unique<Window>();
    PaintSeen paint;
    window->dashboard()->installEventFilter(&paint);
    Startup::releaseWebEngineAfterFirstPaint(window->dashboard());
    window->resize(800, 480);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(paint.painted, LoadWait);
    window->dashboard()->removeEventFilter(&paint);
}

void TestDisplay::startLoadsNoGlDriver()
{
    startWindow();
    if (QTest::currentTestFailed())
        return;
    const QStringList files = mappedFiles();
    QVERIFY(!files.isEmpty());
    const QStringList drivers = glDrivers(files);
    QVERIFY2(drivers.isEmpty(), qPrintable(QStringLiteral("mapped: ") + drivers.join(QStringLiteral(", "))));
    QVERIFY(!WebPage::engineCreated());
}

void TestDisplay::mapViewPaintsItsPage()
{
    startWindow();
    if (QTest::currentTestFailed())
        return;
    window->dashboard()->displayRoomMap(QStringLiteral("CO 1"));
    auto* map = window->findChild<MapWidget*>();
    QVERIFY(map);
    QWidget* mapWindow = map->window();
    QVERIFY(mapWindow != window.get());
    QVERIFY(QTest::qWaitForWindowExposed(mapWindow));
    auto* status = map->findChild<QLabel*>();
    QVERIFY(status);
    QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), LoadWait);

    // The map service's plan as the simulator draws it: its fields and its lake, as shown on the
    // screen, through the engine's OpenGL context shared with the window.
    const QColor field(0xe4, 0xec, 0xd8);
    const QColor lake(0x9e, 0xc4, 0xe6);
    QImage shot;
    QTRY_VERIFY2_WITH_TIMEOUT((shot = mapWindow->screen()->grabWindow(mapWindow->winId()).toImage(), pixelsOf(shot, field) > 20000 && pixelsOf(shot, lake) > 10000),
                              qPrintable(QStringLiteral("field %1 pixels, lake %2 pixels")
                                             .arg(pixelsOf(shot, field))
                                             .arg(pixelsOf(shot, lake))),
                              LoadWait);
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    QVERIFY(shared && shared->isValid());
    QVERIFY(!glDrivers(mappedFiles()).isEmpty());
    mapWindow->close();
}

void TestDisplay::pageReaderReadsPage()
{
    WebPage page;
    QSignalSpy finished(&page, &WebPage::loadFinished);
    page.load(sim.httpUrl(ReportPages::startPath()));
    QVERIFY(finished.wait(LoadWait));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const QString html = finished.at(0).at(1).toString();
    QVERIFY2(html.contains(QStringLiteral("Informatique")), qPrintable(html.left(2000)));
}

// Qt's X11 platform would end the program on its first attempt to reach a display.
VELMORA_TEST_MAIN_WITH(TestDisplay, TestSupport::TestMain().onlyWhere(
    [] {
        return qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")
            && !qEnvironmentVariableIsEmpty("DISPLAY");
    },
    QStringLiteral("tst_display runs on an X server of its own: tests/with-xvfb")))

#include "tst_display.moc"
