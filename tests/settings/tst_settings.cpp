// The table of settings: each key's default when it is absent or holds a value of another kind,
// and what is written read back in its kind.
#include "testsupport.h"

#include "platform/settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The tests reach the store in two ways: through the Settings functions, and through QSettings
// with a key's name, which lets them plant a value of the wrong kind.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void absentOrOfAnotherKind_data();
    void absentOrOfAnotherKind();
    void writtenAndReadBack();

private:
    QTemporaryDir dataDir;
};

void TestSettings::initTestCase()
{
    // Qt Test runs this ahead of init(), which empties whatever store QSettings() opens, so the
    // environment has to be set up here first.
    TestSupport::pinEnvironment(&dataDir);
}

void TestSettings::init()
{
    // Runs before each data row too, so the row "absent" finds no key left by another row.
    QSettings().clear();
}

void TestSettings::absentOrOfAnotherKind_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: absent
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("balance");
    QTest::addColumn<bool>("autoUpdate");

    QTest::newRow("absent") << QVariant() << 30000 << -1 << false;
    // As a number the word does not convert, so both defaults stay, 30000 and -1. As a bool,
    // QVariant takes a text for true unless it is empty, "0" or "false", so "soon" turns the
    // switch on.
    QTest::newRow("a word") << QVariant("soon") << 30000 << -1 << true;
    QTest::newRow("a number as text") << QVariant("250") << 250 << 250 << true;
    QTest::newRow("an empty text") << QVariant("") << 30000 << -1 << false;
    QTest::newRow("a list") << QVariant(QStringList{"1", "2"}) << 30000 << -1 << false;
    QTest::newRow("false") << QVariant("false") << 30000 << -1 << false;
}

void TestSettings::absentOrOfAnotherKind()
{
    QFETCH(QVariant, stored);
    QFETCH(int, timeout);
    QFETCH(int, balance);
    QFETCH(bool, autoUpdate);

    if (stored.isValid()) {
        // One stored value goes under three keys, so each row tests two numbers with different
        // defaults and a bool.
        QSettings settings;
        for (const auto* key : {&Settings::NetworkTimeoutMs.name, &Settings::CampusCardBalance.name,
                                &Settings::AutoUpdate.name})
            settings.setValue(*key, stored);
    }
    QCOMPARE(Settings::value(Settings::NetworkTimeoutMs), timeout);
    QCOMPARE(Settings::value(Settings::CampusCardBalance), balance);
    QCOMPARE(Settings::value(Settings::AutoUpdate), autoUpdate);
    // Presence does not depend on the kind: the list reads as the default false, yet its key is
    // there.
    QCOMPARE(Settings::contains(Settings::AutoUpdate), stored.isValid());
}

void TestSettings::writtenAndReadBack()
{
    const QDateTime read(QDate(2024, 3, 7), QTime(8, 42, 5));
    Settings::setValue(Settings::CampusCardDate, read);
    // The length is given because the bytes hold a zero; without it the array would end after the
    // first byte.
    Settings::setValue(Settings::StationChoices, QByteArray("\x01\x00\x07", 3));
    Settings::setValue(Settings::FavouriteDishes, QStringList{"Frites", "r.sti"});
    Settings::setValue(Settings::restaurantFeedDate(11), QDate(2024, 3, 7));
    Settings::setValue(Settings::Username, QStringLiteral("sciper 123"));
    QSettings().sync();

    QCOMPARE(Settings::value(Settings::CampusCardDate), read);
    QCOMPARE(Settings::value(Settings::StationChoices), QByteArray("\x01\x00\x07", 3));
    QCOMPARE(Settings::value(Settings::FavouriteDishes), QStringList({"Frites", "r.sti"}));
    QCOMPARE(Settings::value(Settings::restaurantFeedDate(11)), QDate(2024, 3, 7));
    // Each number has a key of its own, so writing feed 11 leaves feed 10 without a date.
    QCOMPARE(Settings::value(Settings::restaurantFeedDate(10)), QDate());
    QCOMPARE(Settings::restaurantFeedDate(11).name, QStringLiteral("last_resto_11_rss_update"));
    QCOMPARE(Settings::value(Settings::Username), QStringLiteral("sciper 123"));
    // As a user writes it in the INI file: one dish is a text, not a list.
    QSettings().setValue(Settings::FavouriteDishes.name, QStringLiteral("Frites"));
    QCOMPARE(Settings::value(Settings::FavouriteDishes), QStringList{"Frites"});

    Settings::remove(Settings::Username);
    QVERIFY(!Settings::contains(Settings::Username));
    QCOMPARE(Settings::value(Settings::Username), QString());
}

VELMORA_GUILESS_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
