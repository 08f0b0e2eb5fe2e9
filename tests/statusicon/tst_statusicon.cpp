#include "testsupport.h"

#include "app/startup.h"
#include "platform/statusicon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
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
        icon.showError();
        clock.restart();
    }
    QCOMPARE(icon.errorDisplayPending(), ends == 1);

    // A display four times as long, started after: by its end the first one's is long over.
    StatusIcon reference(&card.frame, 4 * ShortDisplayMs);
    QSignalSpy referenceEnded(&reference, &StatusIcon::errorDisplayEnded);
    reference.showError();
    QVERIFY(referenceEnded.wait(10000));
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
    const QList<QTimer*> timers = icon.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QVERIFY(timers.at(0)->isActive());
    QVERIFY(timers.at(0)->isSingleShot());
    QCOMPARE(timers.at(0)->interval(), 5000);
}

int main(int argc, char** argv)
{
    Startup::prepareProcess();
    QApplication app(argc, argv);
    TestStatusIcon test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusicon.moc"
