// The home screen at every size it meets, from a phone held upright to a large monitor, at the
// device pixel ratio the test runs with (ctest runs it at 1 and, with QT_SCALE_FACTOR=2, at 2):
// the cards stay inside the window, apart, tall enough, and every text they show fits.
#include "testsupport.h"

#include "app/headerwidget.h"
#include "app/homewidget.h"
#include "app/language.h"
#include "app/window.h"
#include "app/windowsize.h"
#include "campuscard/camiprowidget.h"
#include "metro/departuresfile.h"
#include "metro/stations.h"
#include "metro/tsolwidget.h"
#include "restaurants/restaurants.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"
#include "views/coursewidget.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The longest texts each card can be given: a course name of 60 characters, three rooms, the
// longest restaurant name with three dishes.
const QString LongName = QStringLiteral("Introduction to the numerical analysis of partial equations");
const QStringList ThreeRooms = {QStringLiteral("CM 1 121"), QStringLiteral("BC 01"), QStringLiteral("INM 202")};
const QStringList ThreeDishes = {QStringLiteral("Lasagne aux l\u00e9gumes"), QStringLiteral("Risotto aux champignons"),
                                 QStringLiteral("Tarte aux pommes")};

int longestRestaurant()
{
    int longest = 0;
    for (int resto = 1; resto < RESTO_COUNT; ++resto) {
        if (qstrlen(RESTO_NAMES[resto]) > qstrlen(RESTO_NAMES[longest]))
            longest = resto;
    }
    return longest;
}

// The space a label gives its text.
QRect textRoom(const QLabel* label)
{
    const int margin = label->margin();
    return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

// Why the label's text does not show whole in its rectangle, or an empty string.
QString labelCut(const QLabel* label)
{
    const QRect room = textRoom(label);
    QSize needed;
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        if (label->wordWrap())
            document.setTextWidth(room.width());
        needed = QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    } else {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        needed = label->fontMetrics().boundingRect(room, flags, label->text()).size();
    }
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    return QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
        .arg(label->text().left(40))
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The same for a button: its text and the style's padding and border around it.
QString buttonCut(const QPushButton* button)
{
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QSize needed = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
    if (needed.width() <= button->width() && needed.height() <= button->height())
        return QString();
    return QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
        .arg(button->text().left(40))
        .arg(needed.width())
        .arg(needed.height())
        .arg(button->width())
        .arg(button->height());
}

// What of the card's texts is cut, one line each.
QStringList cutTexts(QWidget* card)
{
    QStringList cut;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        if (label->isVisibleTo(card) && !label->text().isEmpty() && !labelCut(label).isEmpty())
            cut.append(card->objectName() + QLatin1Char('/') + label->objectName() + QLatin1Char(' ') + labelCut(label));
    }
    for (const QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(card) && !buttonCut(button).isEmpty())
            cut.append(card->objectName() + QLatin1Char('/') + button->objectName() + QLatin1Char(' ')
                       + buttonCut(button));
    }
    return cut;
}

// The least height the card's layout needs at the card's width.
int neededHeight(QWidget* card)
{
    QLayout* layout = card->layout();
    if (layout->hasHeightForWidth())
        return layout->totalMinimumHeightForWidth(card->width());
    return layout->totalMinimumSize().height();
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void dashboardFits_data();
    void dashboardFits();
    void followsRotation();
    void arrangement_data();
    void arrangement();
    void initialWindowSize_data();
    void initialWindowSize();
    void cardScale_data();
    void cardScale();
    void largeWindowDrawsCardsLarger();

private:
    // The main window shown at `size`, with every card showing its longest texts: the
    // timetable, the departures kept from a refresh a while ago and the balance, or, `failing`,
    // what the cards say when their fetches fail.
    std::unique_ptr<Window> showWindow(const QSize& size, bool failing = false);

    QTemporaryDir dataDir;
};

void TestLayout::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestLayout::init()
{
    QSettings settings;
    settings.clear();
    settings.setValue("first_use", "false");
    // A balance the campus card read this morning.
    settings.setValue("camipro_balance", 12345);
    settings.setValue("camipro_date", QDateTime(QDate::currentDate(), QTime(8, 42)));
}

std::unique_ptr<Window> TestLayout::showWindow(const QSize& size, bool failing)
{
    // The timetable the window loads: an event going on and the next course, or only a course
    // tomorrow.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime tomorrow(now.date().addDays(1), QTime(8, 15));
    const QVector<Event> timetable =
        failing ? QVector<Event>{TestSupport::makeEvent(LongName, tomorrow, tomorrow.addSecs(6300), Event::Practical)}
                : QVector<Event>{TestSupport::makeEvent(LongName, now.addSecs(-1800), now.addSecs(1800), Event::Course,
                                                        ThreeRooms),
                                 TestSupport::makeEvent(LongName, now.addSecs(3600), now.addSecs(7200), Event::Exercice,
                                                        ThreeRooms)};
    Schedule events(timetable, nullptr);
    events.setFileName(dataDir.filePath("schedule.xml"));
    if (!events.save())
        return nullptr;
    const QTime at = now.time();
    const Departures kept{CAMPUS_STATION, now.addSecs(-300), {at.addSecs(240), at.addSecs(1380)},
                          {at.addSecs(600), at.addSecs(3000)}};
    if (failing)
        QFile::remove(DeparturesFile::path());
    else if (!DeparturesFile::write(DeparturesFile::path(), kept))
        return nullptr;
    auto window = std::make_unique<Window>();
    // The menus card's own search (with no favourite dish) comes back first, and would replace
    // the suggestion given here.
    QSignalSpy searched(window->restaurants(), &RestoDownloader::bestRestoFound);
    if (!searched.wait(10000))
        return nullptr;
    HomeWidget* home = window->dashboard();
    QMetaObject::invokeMethod(home->findChild<RestoButton*>(), "onBestRestoFound", Q_ARG(int, longestRestaurant()),
                              Q_ARG(QStringList, ThreeDishes));
    // A refresh that failed: the card shows the kept departures with their age, or says that
    // none could be fetched.
    home->findChild<TsolWidget*>()->onResult(false);
    if (failing) {
        home->findChild<CourseWidget*>()->goError();
        home->findChild<CamiproWidget*>()->goError();
    }
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void TestLayout::dashboardFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<bool>("upright");
    // Each window with whether its cards stand in the column: square ones (a square phone, a
    // tiling window manager's tile) do when narrower than designed, and are scaled side by side
    // when wider.
    const QList<QPair<QSize, bool>> sizes = {{{320, 640}, true},    {{360, 720}, true},   {{480, 800}, true},
                                             {{800, 480}, false},   {{1024, 600}, false}, {{1280, 800}, false},
                                             {{1920, 1080}, false}, {{480, 480}, true},   {{720, 720}, true},
                                             {{1024, 1024}, false}};
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        for (const auto& [size, upright] : sizes) {
            for (const bool failing : {false, true}) {
                QTest::addRow("%dx%d %s%s", size.width(), size.height(), qPrintable(language), failing ? " failing" : "")
                    << size << language << failing << upright;
            }
        }
    }
}

void TestLayout::dashboardFits()
{
    QFETCH(QSize, size);
    QFETCH(QString, language);
    QFETCH(bool, failing);
    QFETCH(bool, upright);
    QTranslator translator;
    if (language != QLatin1String("en"))
        QVERIFY(Startup::installTranslation(&translator, language));
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    const std::unique_ptr<Window> window = showWindow(size, failing);
    QVERIFY(window);
    QCOMPARE(window->size(), size);
    HomeWidget* home = window->dashboard();
    QCOMPARE(HomeWidget::isUpright(home->size()), upright);

    // Upright, the cards stand in a column that scrolls up and down only: what holds them is as
    // wide as the column's viewport.
    QWidget* board = home->cards().first()->parentWidget();
    if (upright) {
        QScrollArea* column = home->column();
        QVERIFY(column && column->isVisible());
        QCOMPARE(column->widget(), board);
        QVERIFY2(board->width() <= column->viewport()->width(), "the column scrolls sideways");
    } else {
        QVERIFY(!home->column() || home->column()->isHidden());
        QCOMPARE(board->geometry(), home->rect());
    }

    const QList<QWidget*> cards = home->cards();
    QStringList problems;
    for (int i = 0; i < cards.size(); ++i) {
        QWidget* card = cards.at(i);
        QVERIFY(card->isVisible());
        if (!board->rect().contains(card->geometry()))
            problems.append(QStringLiteral("%1 lies outside the dashboard").arg(card->objectName()));
        if (upright && i > 0 && card->y() <= cards.at(i - 1)->y())
            problems.append(QStringLiteral("%1 is out of the column's order").arg(card->objectName()));
        for (int j = i + 1; j < cards.size(); ++j) {
            if (card->geometry().intersects(cards.at(j)->geometry()))
                problems.append(QStringLiteral("%1 overlaps %2").arg(card->objectName(), cards.at(j)->objectName()));
        }
        if (card->height() < neededHeight(card))
            problems.append(
                QStringLiteral("%1 is %2 px tall for %3").arg(card->objectName()).arg(card->height()).arg(neededHeight(card)));
        problems += cutTexts(card);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // Every picture of the cards comes from a source at the screen's density.
    const qreal ratio = window->devicePixelRatio();
    for (const QLabel* label : home->findChildren<QLabel*>()) {
        const QPixmap picture = label->pixmap();
        if (!picture.isNull())
            QVERIFY2(picture.devicePixelRatio() >= ratio,
                     qPrintable(label->parentWidget()->objectName() + QLatin1Char('/') + label->objectName()));
    }
}

void TestLayout::followsRotation()
{
    const std::unique_ptr<Window> window = showWindow(QSize(800, 480));
    QVERIFY(window);
    HomeWidget* home = window->dashboard();
    QVector<QRect> designed;
    for (QWidget* card : home->cards())
        designed.append(card->geometry());

    // Turned upright, the cards go into the column, one under the other, each across its width.
    window->resize(480, 800);
    QTRY_VERIFY(home->column() && home->column()->isVisible());
    const QList<QWidget*> cards = home->cards();
    QTRY_COMPARE(cards.first()->width(), home->column()->viewport()->width());
    for (int i = 1; i < cards.size(); ++i) {
        QCOMPARE(cards.at(i)->width(), cards.first()->width());
        QVERIFY(cards.at(i)->y() > cards.at(i - 1)->geometry().bottom());
    }
    // It scrolls, to the last card.
    QScrollBar* scroll = home->column()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    QVERIFY(cards.last()->geometry().bottom() - scroll->value() <= home->column()->viewport()->height());

    // And back, exactly as designed.
    window->resize(800, 480);
    QTRY_VERIFY(home->column()->isHidden());
    QVector<QRect> back;
    for (QWidget* card : home->cards())
        back.append(card->geometry());
    QCOMPARE(back, designed);
    QCOMPARE(home->cards().first()->parentWidget()->parentWidget(), home);
}

void TestLayout::arrangement_data()
{
    QTest::addColumn<QSize>("dashboard");
    QTest::addColumn<bool>("upright");
    QTest::newRow("designed") << HomeWidget::DesignedSize << false;
    QTest::newRow("phone upright") << QSize(360, 584) << true;
    QTest::newRow("taller than wide, wider than designed") << QSize(1000, 1200) << true;
    QTest::newRow("phone sideways") << QSize(720, 268) << false;
    QTest::newRow("wide but low") << QSize(1366, 384) << false;
    QTest::newRow("square") << QSize(600, 600) << true;
    QTest::newRow("480x480 window") << QSize(480, 424) << true;
    QTest::newRow("720x720 window") << QSize(720, 664) << true;
    QTest::newRow("1024x1024 window") << QSize(1024, 968) << false;
    QTest::newRow("square as wide as designed") << QSize(800, 800) << false;
    QTest::newRow("square just narrower than designed") << QSize(799, 799) << true;
    QTest::newRow("narrower, of the designed shape") << QSize(400, 212) << false;
    QTest::newRow("narrower, a pixel squarer than designed") << QSize(400, 213) << true;
}

void TestLayout::arrangement()
{
    QFETCH(QSize, dashboard);
    QFETCH(bool, upright);
    QCOMPARE(HomeWidget::isUpright(dashboard), upright);
}

void TestLayout::initialWindowSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("window");
    QTest::newRow("desktop") << QSize(1920, 1050) << QSize(800, 480);
    QTest::newRow("handheld") << QSize(800, 480) << QSize(800, 480);
    QTest::newRow("phone upright") << QSize(360, 684) << QSize(360, 684);
    QTest::newRow("phone sideways") << QSize(720, 324) << QSize(720, 324);
    QTest::newRow("wide but low") << QSize(1366, 440) << QSize(1366, 440);
    QTest::newRow("no screen") << QSize() << QSize(800, 480);
}

void TestLayout::initialWindowSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, window);
    QCOMPARE(Startup::initialWindowSize(available), window);
}

void TestLayout::cardScale_data()
{
    QTest::addColumn<QSize>("dashboard");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("designed") << HomeWidget::DesignedSize << 1.0;
    QTest::newRow("smaller") << QSize(640, 360) << 1.0;
    QTest::newRow("upright") << QSize(1000, 1200) << 1.0;
    QTest::newRow("wider only") << QSize(1600, 424) << 1.0;
    QTest::newRow("an eighth larger") << QSize(900, 477) << 1.125;
    QTest::newRow("just under an eighth") << QSize(899, 477) << 1.0;
    QTest::newRow("1280x800 window") << QSize(1280, 744) << 1.5;
    QTest::newRow("1024x1024 window") << QSize(1024, 968) << 1.25;
    QTest::newRow("twice") << QSize(1600, 848) << 2.0;
    QTest::newRow("larger than twice") << QSize(3840, 2104) << 2.0;
}

void TestLayout::cardScale()
{
    QFETCH(QSize, dashboard);
    QFETCH(qreal, scale);
    QCOMPARE(HomeWidget::cardScale(dashboard), scale);
}

// The cards' type and pictures grow with them: in a 1920 x 1080 window they are drawn twice as
// large as at 800 x 480.
void TestLayout::largeWindowDrawsCardsLarger()
{
    const std::unique_ptr<Window> designedWindow = showWindow(QSize(800, 480));
    const std::unique_ptr<Window> large = showWindow(QSize(1920, 1080));
    QVERIFY(designedWindow && large);
    // In pixels, give or take the rounding of a size in points.
    auto typeSize = [](Window* window, const QString& label) {
        return QFontInfo(window->dashboard()->findChild<QLabel*>(label)->font()).pixelSize();
    };
    for (const QString& label : {QStringLiteral("bigtime"), QStringLiteral("event"), QStringLiteral("caption")})
        QVERIFY2(qAbs(typeSize(large.get(), label) - 2 * typeSize(designedWindow.get(), label)) <= 1, qPrintable(label));
    auto logo = [](Window* window) {
        for (const QLabel* label : window->dashboard()->findChild<HeaderWidget*>()->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                return label->pixmap().deviceIndependentSize().toSize();
        }
        return QSize();
    };
    QCOMPARE(logo(large.get()), 2 * logo(designedWindow.get()));
}

VELMORA_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
