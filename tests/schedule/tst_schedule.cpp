#include "testsupport.h"

#include "schedule/schedule.h"

#include <QtTest>

class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placeholder();
private:
    QTemporaryDir dataDir;
};

void TestSchedule::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
}

void TestSchedule::placeholder()
{
    Schedule s;
    QCOMPARE(s.size(), 0);
}

QTEST_MAIN(TestSchedule)
#include "tst_schedule.moc"
