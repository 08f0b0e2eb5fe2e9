#include "testsupport.h"

#include "widgets/images.h"
#include "widgets/statusicon.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The error display of the icons under test: short, so that no test waits out the user's 5 s.
const int ShortDisplayMs = 50;

// A card as the home screen's are: a frame whose grid knows nothing of the icon.
struct Card
{
    // The layout and the caption belong to the frame and go with it. Tests declare the icon after
    // the card, so that the icon is destroyed first: a frame going first would delete its child
    // icon, which lives on the stack.
    Card()
    {
        auto* grid = new QGridLayout(&frame);
        grid->addWidget(new QLabel(QStringLiteral("Caption"), &frame), 0, 0);
    }
    QFrame frame;
};

} // namespace

class TestStatusIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void floatsInTheCardsCorner_data();
    void floatsInTheCardsCorner();
    void displays();
    void errorDisplayEnds_data();
    void errorDisplayEnds();
    void errorDisplayLastsFiveSecondsByDefault();
    void scales_data();
    void scales();
    void designedScaleLooksAsEver();
    void scaleKeepsWhatIsShown_data();
    void scaleKeepsWhatIsShown();

private:
    QTemporaryDir dataDir;
};

void TestStatusIcon::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestStatusIcon::floatsInTheCardsCorner_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("then");
    QTest::addColumn<QPoint>("at");
    // The place expected is the one in the second size: the icon's 40 and a margin of 10 come off
    // the width, so 400 - 50 gives x = 350, and y stays 5.
    QTest::newRow("campus card at 800 x 480, then larger") << QSize(221, 149) << QSize(400, 240) << QPoint(350, 5);
    QTest::newRow("next-course card, then the smaller dashboard") << QSize(295, 282) << QSize(295, 249)
                                                                  << QPoint(245, 5);
    QTest::newRow("metro card, then narrower") << QSize(492, 268) << QSize(221, 149) << QPoint(171, 5);
}

void TestStatusIcon::floatsInTheCardsCorner()
{
    QFETCH(QSize, first);
    QFETCH(QSize, then);
    QFETCH(QPoint, at);

    Card card;
    StatusIcon icon(&card.frame);
    QCOMPARE(icon.parentWidget(), &card.frame);
    // The layout answers -1 for a widget it does not manage: the icon is a child of the frame
    // only, and the grid gives it no cell.
    QCOMPARE(card.frame.layout()->indexOf(&icon), -1);
    QVERIFY(icon.isHidden());
    QCOMPARE(icon.minimumSize(), QSize(40, 40));
    QCOMPARE(icon.maximumSize(), QSize(40, 40));
    QVERIFY(icon.hasScaledContents());

    card.frame.resize(first);
    card.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.frame));
    icon.showWarning();
    QCOMPARE(icon.pos(), QPoint(first.width() - 50, 5));
    QCOMPARE(icon.size(), QSize(40, 40));
    // It follows the card, whatever the card's layout does.
    card.frame.resize(then);
    QTRY_COMPARE(icon.pos(), at);
    QCOMPARE(icon.size(), QSize(40, 40));
}

void TestStatusIcon::displays()
{
    Card card;
    StatusIcon icon(&card.frame);
    QVERIFY(!icon.isLoading());

    icon.showLoading();
    QVERIFY(!icon.isHidden());
    QVERIFY(icon.isLoading());
    // Kept to the end of the test: the icon has to hold on to this one movie while it shows
    // something else, or the later checks would read a deleted object.
    QMovie* movie = icon.movie();
    QVERIFY(movie);
    QCOMPARE(movie->fileName(), QStringLiteral(":/images/loading.gif"));
    QCOMPARE(movie->state(), QMovie::Running);

    // The warning takes the animation's place, and the animation stops.
    icon.showWarning();
    QVERIFY(!icon.isHidden());
    QVERIFY(!icon.isLoading());
    QVERIFY(!icon.movie());
    QCOMPARE(icon.pixmap().toImage(), QPixmap(QStringLiteral(":/images/warning.png")).toImage());
    QCOMPARE(movie->state(), QMovie::NotRunning);

    icon.showLoading();
    QCOMPARE(icon.movie(), movie);
    QCOMPARE(movie->state(), QMovie::Running);
    // Hidden, nothing runs on.
    icon.hideStatus();
    QVERIFY(icon.isHidden());
    QVERIFY(!icon.isLoading());
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

void TestStatusIcon::errorDisplayEnds_data()
{
    QTest::addColumn<QString>("then");  // what the card shows after its error, before the time is up
    QTest::addColumn<int>("ends");
    QTest::newRow("nothing else") << QString() << 1;
    QTest::newRow("a new update") << "loading" << 0;
    QTest::newRow("the warning alone") << "warning" << 0;
    QTest::newRow("no status") << "hidden" << 0;
    QTest::newRow("another error: counted from it") << "error" << 1;
}

void TestStatusIcon::errorDisplayEnds()
{
    QFETCH(QString, then);
    QFETCH(int, ends);

    Card card;
    StatusIcon icon(&card.frame, ShortDisplayMs);
    QCOMPARE(icon.errorDisplayMs(), ShortDisplayMs);
    QElapsedTimer clock;
    QList<qint64> endedAfter;
    connect(&icon, &StatusIcon::errorDisplayEnded, this, [&] { endedAfter << clock.elapsed(); });
    icon.showError();
    clock.start();
    QCOMPARE(icon.pixmap().toImage(), QPixmap(QStringLiteral(":/images/warning.png")).toImage());
    if (then == QLatin1String("loading")) {
        icon.showLoading();
    } else if (then == QLatin1String("warning")) {
        icon.showWarning();
    } else if (then == QLatin1String("hidden")) {
        icon.hideStatus();
    } else if (then == QLatin1String("error")) {
        // A second error while the first is pending must leave one ending, not two, and the clock
        // starts afresh with it.
        icon.showError();
        clock.restart();
    }
    QCOMPARE(icon.errorDisplayPending(), ends == 1);

    // A display four times as long, started after: by its end the first one's is long over.
    StatusIcon reference(&card.frame, 4 * ShortDisplayMs);
    QSignalSpy referenceEnded(&reference, &StatusIcon::errorDisplayEnded);
    // The wait below handles events for both icons. With 5 % of play the first display is due by
    // about 53 ms, while this one takes at least 190 of its 200 ms; 10000 is only the limit for a
    // display that does not end.
    reference.showError();
    QVERIFY(referenceEnded.wait(10000));
    // An ending too many shows up here as well as one too few. In the loop below 50 * 95 / 100 is
    // 47 in whole numbers, so an ending after 47 ms still passes.
    QCOMPARE(endedAfter.size(), ends);
    QVERIFY(!icon.errorDisplayPending());
    // A coarse timer may fire up to 5 % early.
    for (const qint64 after : std::as_const(endedAfter))
        QVERIFY2(after >= ShortDisplayMs * 95 / 100, qPrintable(QString::number(after)));
}

// The user's value, checked here once: the cards and their tests run it short.
void TestStatusIcon::errorDisplayLastsFiveSecondsByDefault()
{
    QCOMPARE(StatusIcon::ErrorDisplayMs, 5000);
    Card card;
    StatusIcon icon(&card.frame);
    QCOMPARE(icon.errorDisplayMs(), 5000);
    icon.showError();
    QVERIFY(icon.errorDisplayPending());
    // Reads the interval from the icon's own timer instead of waiting five seconds. This relies on
    // the icon having a single QTimer as a direct child: a second one would fail the count.
    const QList<QTimer*> timers = icon.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.at(0)->isActive());
    QVERIFY(timers.at(0)->isSingleShot());
    QCOMPARE(timers.at(0)->interval(), 5000);
}

void TestStatusIcon::scales_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("movie");
    QTest::newRow("designed") << 1.0 << 40 << QPoint(350, 5) << ":/images/loading.gif";
    // The designed 40, 50 and 5 times 1.5: side 60, x = 400 - 75 = 325, and y = 7.5 rounded to 8.
    QTest::newRow("grown by half") << 1.5 << 60 << QPoint(325, 8) << ":/images/loading@2x.gif";
    QTest::newRow("doubled") << 2.0 << 80 << QPoint(300, 10) << ":/images/loading@2x.gif";
    // Beyond 2 nothing grows further and below 1 nothing shrinks, so this row repeats the results
    // for 2.0 and the next one those for 1.0.
    QTest::newRow("larger: doubled") << 3.0 << 80 << QPoint(300, 10) << ":/images/loading@2x.gif";
    QTest::newRow("smaller: designed") << 0.5 << 40 << QPoint(350, 5) << ":/images/loading.gif";
}

// A card grown with a large window grows its icon, its place in the corner and its pictures
// alike, drawn from the copies of twice the size as soon as the designed ones would be enlarged.
void TestStatusIcon::scales()
{
    QFETCH(qreal, scale);
    QFETCH(int, side);
    QFETCH(QPoint, at);
    QFETCH(QString, movie);

    Card card;
    card.frame.resize(400, 240);
    StatusIcon icon(&card.frame);
    icon.setScale(scale);
    card.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.frame));
    QCOMPARE(icon.size(), QSize(side, side));
    QCOMPARE(icon.minimumSize(), QSize(side, side));
    QCOMPARE(icon.maximumSize(), QSize(side, side));
    QCOMPARE(icon.pos(), at);
    card.frame.resize(500, 300);
    QTRY_COMPARE(icon.pos(), at + QPoint(100, 0));

    const bool grown = side > 40;
    icon.showWarning();
    QCOMPARE(icon.size(), QSize(side, side));
    const QString warning = grown ? QStringLiteral(":/images/warning@2x.png") : QStringLiteral(":/images/warning.png");
    QCOMPARE(icon.pixmap().toImage(), Images::pixmap(QStringLiteral(":/images/warning.png"), grown ? 2.0 : 1.0).toImage());
    // The size is read from the picture file itself, so this check does not lean on
    // Images::pixmap() choosing the right copy.
    QCOMPARE(icon.pixmap().size(), QImageReader(warning).size());

    icon.showLoading();
    QCOMPARE(icon.movie()->fileName(), movie);
    QCOMPARE(icon.movie()->state(), QMovie::Running);
    // Grown, the frames arrive at the icon's size: at the designed one the label shrinks them
    // itself, as it always has.
    QCOMPARE(icon.movie()->currentPixmap().size(), grown ? QSize(side, side) : QSize(100, 100));
}

// At the designed scale the icon draws exactly what a 40 x 40 label of scaled contents drew with
// the designed pictures, also after it has been grown and brought back.
void TestStatusIcon::designedScaleLooksAsEver()
{
    Card card;
    card.frame.resize(400, 240);
    StatusIcon icon(&card.frame);
    QLabel plain(&card.frame);
    plain.setScaledContents(true);
    plain.setGeometry(10, 5, 40, 40);
    QMovie plainMovie;
    Images::setMovie(&plainMovie, QStringLiteral(":/images/loading.gif"));
    card.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card.frame));

    // The first pass stays at the designed scale; the second comes back from a grown one, with the
    // movie already running when the scale returns.
    for (const qreal before : {1.0, 1.75}) {
        icon.setScale(before);
        icon.showLoading();
        icon.setScale(1.0);
        QCOMPARE(icon.geometry(), QRect(350, 5, 40, 40));
        icon.showWarning();
        plain.setPixmap(Images::pixmap(QStringLiteral(":/images/warning.png")));
        QCOMPARE(icon.grab().toImage(), plain.grab().toImage());

        icon.showLoading();
        plain.setMovie(&plainMovie);
        plainMovie.start();
        // Both movies have to stand on their first frame, or the two grabs would compare different
        // pictures. No event loop runs between start and grab, so the frames do not move on.
        QCOMPARE(icon.movie()->currentFrameNumber(), 0);
        QCOMPARE(plainMovie.currentFrameNumber(), 0);
        QCOMPARE(icon.grab().toImage(), plain.grab().toImage());
        plainMovie.stop();
    }
}

void TestStatusIcon::scaleKeepsWhatIsShown_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("error") << "error";
    QTest::newRow("loading") << "loading";
    QTest::newRow("warning") << "warning";
    QTest::newRow("nothing") << "hidden";
}

void TestStatusIcon::scaleKeepsWhatIsShown()
{
    QFETCH(QString, shown);

    Card card;
    // A minute is far longer than the loop below, so a pending error does not run out during it
    // and an ending noted would come from the rescaling.
    StatusIcon icon(&card.frame, 60000);
    QSignalSpy ended(&icon, &StatusIcon::errorDisplayEnded);
    if (shown == QLatin1String("error")) {
        icon.showError();
    } else if (shown == QLatin1String("loading")) {
        icon.showLoading();
    } else if (shown == QLatin1String("warning")) {
        icon.showWarning();
    } else {
        // Loading first gives the icon a movie, which a change of scale must not start or show
        // again once the icon is hidden.
        icon.showLoading();
        icon.hideStatus();
    }
    for (const qreal scale : {1.5, 1.0, 2.0}) {
        icon.setScale(scale);
        QCOMPARE(icon.isHidden(), shown == QLatin1String("hidden"));
        QCOMPARE(icon.isLoading(), shown == QLatin1String("loading"));
        QCOMPARE(icon.movie() && icon.movie()->state() == QMovie::Running, shown == QLatin1String("loading"));
        QCOMPARE(!icon.movie() && !icon.pixmap().isNull(), shown == QLatin1String("error") || shown == QLatin1String("warning"));
        QCOMPARE(icon.errorDisplayPending(), shown == QLatin1String("error"));
    }
    QCOMPARE(ended.size(), 0);
}

VELMORA_TEST_MAIN(TestStatusIcon)

#include "tst_statusicon.moc"
