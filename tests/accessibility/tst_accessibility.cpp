/*
 * Checks the accessible name and description of the home cards and some of their buttons, read
 * through QAccessible as assistive technology would. Each card has a data function, whose rows
 * give the language, the situation and the expected sentence, and a test function that brings a
 * fresh card into that situation and compares. A row first sets the language, then builds the
 * card, and where it can, takes the card through a different display beforehand, so that stale
 * text is caught. Settings are shared through QSettings and reset before each row, while one
 * simulated campus server runs for the whole test.
 */
#include "testsupport.h"

#include "campussim.h"

#include "app/headerwidget.h"
#include "app/process.h"
#include "campuscard/camiprowidget.h"
#include "metro/stationdialog.h"
#include "metro/tsolwidget.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"
#include "views/coursewidget.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// The compiled translation, loaded from the resources built into the test program.
const QString FrenchTranslation = QStringLiteral(":/translations/Velmora_fr.qm");

// What assistive technology is told about a widget, read through the interface it queries.
QString heard(QWidget* widget, QAccessible::Text text)
{
    // A null widget or one without an interface gives a marker text instead of a crash, so the
    // comparison fails and its message shows the reason.
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(text) : QStringLiteral("(no accessible interface)");
}

QString name(QWidget* widget)
{
    return heard(widget, QAccessible::Name);
}

QString description(QWidget* widget)
{
    return heard(widget, QAccessible::Description);
}

// The French translation and locale while it lives, or English.
class Language
{
public:
    // Must be created before the card under test, since a card may fix its texts while it is
    // built. As a local declared first, it is also destroyed after the card.
    explicit Language(bool french)
    {
        // English needs no translator: the texts in the source are the English ones.
        if (!french)
            return;
        // The translator is installed only if its file loaded; either failure makes `loaded`
        // false, which the test checks before it builds anything.
        loaded = translator.load(FrenchTranslation) && QCoreApplication::installTranslator(&translator);
        // The translator covers the texts, while the default locale decides names such as "jeudi 6
        // octobre" for code that formats dates with it.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::Switzerland));
    }
    ~Language()
    {
        // Also runs for English rows, where nothing was installed; Qt then just returns false.
        QCoreApplication::removeTranslator(&translator);
        // The default locale is global to the process, so without this a French row would leave
        // French dates to the English rows after it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }
    // A copy's destructor would reset the locale while the first object still needs it, and the
    // application holds a pointer to this object's own translator.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    // Stays true for English, where there is nothing to load, so that both languages can be
    // checked with the same QVERIFY.
    bool loaded = true;

private:
    // The application keeps only a pointer to an installed translator, so it has to live as long
    // as the language is in force.
    QTranslator translator;
};

// Takes a card through every other state first, so that a state which leaves the description
// of the one before shows up.
void enterLast(const QStringList& states, const QString& state, const std::function<void(const QString&)>& enter)
{
    // The others are entered in list order. With normal, config, updating, error and the state
    // "updating", the card goes through normal, config, error and then updating.
    for (const QString& other : states) {
        if (other != state)
            enter(other);
    }
    enter(state);
}

// Stores a menu as the downloader's file for restaurant `n` and dates it today. Being a plain
// function, its QVERIFY returns only from here: the row is marked as failed, but the caller runs
// on.
void writeFeed(const RestoDownloader& downloader, int n, const QByteArray& body)
{
    QFile file(downloader.restoFilePath(n));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
    file.close();
    QSettings().setValue(RestoDownloader::updateKey(n), QDate::currentDate());
}

// The picker's buttons lie four to a row, so station 6 is at row 1, column 2. Gives null when the
// layout is not a grid or the cell holds no button; the caller has to check.
QPushButton* pickerButton(StationDialog* picker, int station)
{
    auto* grid = qobject_cast<QGridLayout*>(picker->layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(station / 4, station % 4) : nullptr;
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

// A fixed week, so that weekdays and dates in the expected sentences do not depend on the day the
// test runs.
const QDate Monday(2011, 10, 3);

// Days count from that Monday and may be negative: at(3, 14, 15) is Thursday 6 October at 14:15,
// at(-1, 8) is Sunday 2 October at 08:00.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(Monday.addDays(day), QTime(hour, minute));
}

} // namespace

// What a screen reader says of the home cards and their buttons, in English and in French.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, and init() before each data row.
    void initTestCase();
    void init();

    void headerCard_data();
    void headerCard();
    void metroCard_data();
    void metroCard();
    void courseCard_data();
    void courseCard();
    void campusCard_data();
    void campusCard();
    void restaurantCard_data();
    void restaurantCard();

private:
    // Both last for the whole run. Members are destroyed in reverse order, so the server goes
    // before the directory is removed.
    QTemporaryDir dataDir;
    CampusSim::Server sim;
};

void TestAccessibility::initTestCase()
{
    // The environment is pinned before the server starts or any row touches the settings.
    TestSupport::pinEnvironment(&dataDir);
    QVERIFY(sim.start());
}

void TestAccessibility::init()
{
    // Clearing comes first: done after applyToSettings(), it would wipe the server's settings
    // again. It also removes the balance or feed date a previous row stored.
    QSettings().clear();
    sim.applyToSettings();
    // A metro fetch stays under way for as long as a row looks at the card.
    sim.setFault(QStringLiteral("transit"), CampusSim::Fault::Hang);
}

// The event runs from 10:15 to 12:00, so 11:00 falls inside it and 13:00 after it.
void TestAccessibility::headerCard_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    // The name is outside text and is said as written.
    QTest::newRow("during an event") << false << at(0, 11) << "Analyse <b>II</b> & co, from 10:15 to 12:00";
    // The markup and the "&" in the event's name must come through unchanged in French too: a
    // translated sentence has to insert the name without escaping or stripping it.
    QTest::newRow("during an event, French") << true << at(0, 11) << "Analyse <b>II</b> & co, de 10:15 \u00e0 12:00";
    QTest::newRow("between events") << false << at(0, 13) << "No current event.";
    QTest::newRow("between events, French") << true << at(0, 13) << "Aucune activit\u00e9 actuellement.";
}

void TestAccessibility::headerCard()
{
    QFETCH(bool, french);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    const Language language(french);
    QVERIFY(language.loaded);

    // The schedule is given to the card by address, so it is declared first and outlives the card.
    Schedule schedule({TestSupport::makeEvent(QStringLiteral("Analyse <b>II</b> & co"), at(0, 10, 15), at(0, 12))},
                      nullptr);
    HeaderWidget card(nullptr, &schedule);
    // From the other case first: the description follows every redraw.
    card.refresh(now == at(0, 11) ? at(0, 13) : at(0, 11));
    card.refresh(now);
    // The name tells which card this is and stays the same with or without a current event; only
    // the description follows the time.
    QCOMPARE(name(&card), french ? QStringLiteral("Activit\u00e9 en cours") : QStringLiteral("Current event"));
    QCOMPARE(description(&card), expected);
}

// `state` is a keyword that metroCard() turns into calls on the card. "start" matches no branch
// there and tests the card as it was built.
void TestAccessibility::metroCard_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing fetched yet") << false << "start" << "ZIDE"
        << "Station ZIDE. Towards Renens: no departure known. Towards Lausanne-Flon: no departure known.";
    QTest::newRow("two and one departures") << false << "times" << "ZIDE"
        << "Station ZIDE. Towards Renens: 3 min, then 9 min. Towards Lausanne-Flon: 15 min.";
    QTest::newRow("updating keeps the times") << false << "updating" << "ZIDE"
        << "Station ZIDE. Updating... Towards Renens: 3 min, then 9 min. Towards Lausanne-Flon: 15 min.";
    // The times shown before the failure must be gone from the sentence, unlike during an update,
    // which keeps them.
    QTest::newRow("failed") << false << "error" << "ZIDE"
        << "Station ZIDE. Download failed. Please check your connection and retry.";
    QTest::newRow("updating after a failure") << false << "retry" << "ZIDE"
        << "Station ZIDE. Updating... Download failed. Please check your connection and retry.";
    // Once the failure is cleared, the times from before it must not come back: with no departures
    // fetched, both directions are unknown.
    QTest::newRow("failure cleared: no old times") << false << "recovered" << "ZIDE"
        << "Station ZIDE. Towards Renens: no departure known. Towards Lausanne-Flon: no departure known.";
    // The station changes at once, while the times of the previous display stay until the update
    // ends.
    QTest::newRow("another station picked") << false << "picked" << "Renens"
        << "Station Renens. Updating... Towards Renens: 3 min, then 9 min. Towards Lausanne-Flon: 15 min.";

    // French puts a space before the colon, which the expected texts include.
    QTest::newRow("two and one departures, French") << true << "times" << "ZIDE"
        << "Station ZIDE. Direction Renens : 3 min, puis 9 min. Direction Lausanne-Flon : 15 min.";
    QTest::newRow("nothing fetched yet, French") << true << "start" << "ZIDE"
        << "Station ZIDE. Direction Renens : aucun d\u00e9part connu. Direction Lausanne-Flon : aucun d\u00e9part connu.";
    QTest::newRow("updating after a failure, French") << true << "retry" << "ZIDE"
        << "Station ZIDE. Actualisation... Echec du chargement. V\u00e9rifiez votre connection.";
}

void TestAccessibility::metroCard()
{
    QFETCH(bool, french);
    QFETCH(QString, state);
    QFETCH(QString, station);
    QFETCH(QString, expected);
    const Language language(french);
    QVERIFY(language.loaded);

    TsolWidget card(nullptr, true);
    auto* button = card.findChild<QPushButton*>(QStringLiteral("bluebutton"));
    QVERIFY(button);
    // At 10:00, departures at 10:03 and 10:09:30 are said as 3 and 9 min, the half minute being
    // dropped, and the one at 10:15 as 15 min. The first list is the direction of Renens, the
    // second that of Lausanne-Flon.
    const auto showTimes = [&card] {
        card.showTimes({QTime(10, 3), QTime(10, 9, 30)}, {QTime(10, 15)}, QTime(10, 0));
    };
    // Declared outside the branches because its problems are checked after every state; where no
    // dialog is expected, the text must be empty as well.
    TestSupport::DialogAnswerer answers;
    if (state == QLatin1String("times")) {
        showTimes();
    } else if (state == QLatin1String("updating")) {
        showTimes();
        // The simulated transit server hangs, so the update is still under way when the
        // description is read.
        card.reloadData();
    } else if (state == QLatin1String("error")) {
        showTimes();
        card.onResult(false);
    } else if (state == QLatin1String("retry")) {
        // No times are shown first, so the sentence has just the failure to keep while the retry
        // runs.
        card.onResult(false);
        card.reloadData();
    } else if (state == QLatin1String("recovered")) {
        showTimes();
        card.onResult(false);
        card.showDepartures();
    } else if (state == QLatin1String("picked")) {
        showTimes();
        // The answer is prepared before changeStation() opens the picker. Cell 0 is the button for
        // Renens, the station this row expects.
        answers.dialog<StationDialog>([](StationDialog* picker) {
            if (QPushButton* renens = pickerButton(picker, 0))
                QTest::mouseClick(renens, Qt::LeftButton);
        });
        card.changeStation();
    }
    QCOMPARE(answers.problems(), QString());

    QCOMPARE(name(&card), french ? QStringLiteral("D\u00e9parts du m\u00e9tro") : QStringLiteral("Metro departures"));
    QCOMPARE(description(&card), expected);
    // The button's name says what it does, and its description carries the current value, the
    // station.
    QCOMPARE(name(button), french ? QStringLiteral("Choisir la station") : QStringLiteral("Choose the station"));
    QCOMPARE(description(button), station);
}

// `rooms` is the room button's description and is compared only for "normal" rows; in the others
// its empty value is a filler.
void TestAccessibility::courseCard_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("rooms");

    // An invalid time, for rows whose final state does not depend on the clock.
    const QDateTime none;
    QTest::newRow("press to download") << false << "config" << none << "Press to download schedule." << "";
    QTest::newRow("updating") << false << "updating" << none << "Please wait... Push to abort." << "";
    QTest::newRow("failed") << false << "error" << none << "Internet schedule download failed. Press to retry." << "";
    // The times choose the next event: Monday 08:00 gives Analyse II today, Monday 13:00 gives
    // Physique tomorrow, Tuesday 13:00 gives Projet, two days off and so said with weekday and
    // date, and Friday 08:00 leaves nothing.
    QTest::newRow("today, two rooms") << false << "normal" << at(0, 8)
        << "Analyse II (course), today from 10:15 to 12:00. Rooms: CO 1, CE <4>." << "CO 1, CE <4>";
    // One room takes the singular "Room", two take "Rooms", and none gives a sentence of its own.
    QTest::newRow("tomorrow, one room") << false << "normal" << at(0, 13)
        << "Physique (exercice), tomorrow from 08:15 to 10:00. Room: BC 01." << "BC 01";
    QTest::newRow("another day, no room") << false << "normal" << at(1, 13)
        << "Projet (practical), Thursday 6 October, from 14:15 to 18:00. No specified room." << "";
    QTest::newRow("nothing to come") << false << "normal" << at(4, 8) << "No next events." << "";

    QTest::newRow("press to download, French") << true << "config" << none
        << "Appuyer pour t\u00e9l\u00e9charger l'emploi du temps." << "";
    QTest::newRow("updating, French") << true << "updating" << none
        << "Veuillez patienter... Appuyer pour arr\u00eater." << "";
    QTest::newRow("failed, French") << true << "error" << none
        << "Echec du t\u00e9l\u00e9chargement. Appuyer pour r\u00e9essayer." << "";
    QTest::newRow("today, two rooms, French") << true << "normal" << at(0, 8)
        << "Analyse II (cours), aujourd'hui de 10:15 \u00e0 12:00. Salles : CO 1, CE <4>." << "CO 1, CE <4>";
    QTest::newRow("tomorrow, one room, French") << true << "normal" << at(0, 13)
        << "Physique (exercices), demain de 08:15 \u00e0 10:00. Salle : BC 01." << "BC 01";
    QTest::newRow("another day, no room, French") << true << "normal" << at(1, 13)
        << "Projet (travaux pratiques), jeudi 6 octobre, de 14:15 \u00e0 18:00. Pas de salle indiqu\u00e9e." << "";
    QTest::newRow("nothing to come, French") << true << "normal" << at(4, 8) << "Aucune activit\u00e9" << "";
}

void TestAccessibility::courseCard()
{
    QFETCH(bool, french);
    QFETCH(QString, state);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QFETCH(QString, rooms);
    const Language language(french);
    QVERIFY(language.loaded);

    using TestSupport::makeEvent;
    // The three events differ in kind and in number of rooms (two, one and none), so that these
    // few cover the wordings of the rows.
    Schedule schedule({makeEvent(QStringLiteral("Analyse II"), at(0, 10, 15), at(0, 12), Event::Course,
                                 {QStringLiteral("CO 1"), QStringLiteral("CE <4>")}),
                       makeEvent(QStringLiteral("Physique"), at(1, 8, 15), at(1, 10), Event::Exercice,
                                 {QStringLiteral("BC 01")}),
                       makeEvent(QStringLiteral("Projet"), at(3, 14, 15), at(3, 18), Event::Practical)},
                      nullptr);
    CourseWidget card(nullptr, &schedule);
    // A "normal" row passes through config, updating and error before its own display, so that a
    // message left over from one of them would show in the comparison.
    enterLast({QStringLiteral("normal"), QStringLiteral("config"), QStringLiteral("updating"), QStringLiteral("error")},
              state, [&](const QString& next) {
                  if (next == QLatin1String("config"))
                      card.goPressToConfig();
                  else if (next == QLatin1String("updating"))
                      card.goUpdating();
                  else if (next == QLatin1String("error"))
                      card.goError();
                  else {
                      // Rows without a time get here only on the way to another state. On Sunday
                      // at 08:00, Analyse II is the next event, with rooms and times that the
                      // later state has to replace.
                      card.goNormal();
                      // The day before the first event: a full card to move away from.
                      card.refresh(now.isValid() ? now : at(-1, 8));
                  }
              });

    QCOMPARE(name(&card), french ? QStringLiteral("Prochain cours") : QStringLiteral("Next course"));
    QCOMPARE(description(&card), expected);
    // The week button says "Week"; the other one is the room button.
    const QString weekText = french ? QStringLiteral("Semaine") : QStringLiteral("Week");
    // The two buttons are told apart by their visible text, which depends on the language. Any
    // button that does not say "Week" is taken for the room button, the last one found winning.
    QPushButton* week = nullptr;
    QPushButton* room = nullptr;
    for (QPushButton* button : card.findChildren<QPushButton*>())
        (button->text() == weekText ? week : room) = button;
    // Stops the row before a missing button is queried.
    QVERIFY(week && room);
    QCOMPARE(name(week), french ? QStringLiteral("Ouvrir la vue de la semaine") : QStringLiteral("Open the week view"));
    QCOMPARE(name(room),
             french ? QStringLiteral("Afficher la salle sur le plan") : QStringLiteral("Show the room on the map"));
    // The button keeps its name whether or not there is a room; the description lists the rooms
    // without the "Room:" label and is empty for an event without one.
    if (state == QLatin1String("normal"))
        QCOMPARE(description(room), rooms);
}

void TestAccessibility::campusCard_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<bool>("balanceKnown");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expected");

    // Without a stored balance the card asks to be configured, even though it has passed through
    // updating and error before.
    QTest::newRow("nothing read yet") << false << false << "normal" << "Press to configure.";
    QTest::newRow("balance") << false << true << "normal" << "12.50 CHF. Last updated 15 August, 09:05. Press to update.";
    // While updating or after a failure, the sentence leaves out the amount and its date, though
    // both are stored.
    QTest::newRow("updating") << false << true << "updating" << "Updating... Press to abort.";
    QTest::newRow("failed") << false << true << "error" << "Loading failed !";

    QTest::newRow("nothing read yet, French") << true << false << "normal" << "Appuyer pour actualiser";
    QTest::newRow("balance, French") << true << true << "normal"
        << "12.50 CHF. Dernier chargement 15 ao\u00fbt, 09:05. Appuyer pour mettre \u00e0 jour.";
    QTest::newRow("updating, French") << true << true << "updating" << "Actualisation... Appuyer pour arr\u00eater.";
    QTest::newRow("failed, French") << true << true << "error" << "Echec du chargement !";
}

void TestAccessibility::campusCard()
{
    QFETCH(bool, french);
    QFETCH(bool, balanceKnown);
    QFETCH(QString, state);
    QFETCH(QString, expected);
    const Language language(french);
    QVERIFY(language.loaded);

    // Rows without a balance rely on init() having cleared both keys.
    if (balanceKnown) {
        // The balance is stored in hundredths: 1250 is said as 12.50 CHF.
        QSettings().setValue(QStringLiteral("camipro_balance"), 1250);
        QSettings().setValue(QStringLiteral("camipro_date"), QDateTime(QDate(2011, 8, 15), QTime(9, 5)));
    }
    CamiproWidget card(nullptr);
    // A "normal" row goes through updating and error first, so its balance has to replace the
    // failure message.
    enterLast({QStringLiteral("normal"), QStringLiteral("updating"), QStringLiteral("error")}, state,
              [&card](const QString& next) {
                  if (next == QLatin1String("updating"))
                      card.goUpdating();
                  else if (next == QLatin1String("error"))
                      card.goError();
                  else
                      card.goNormal();
              });

    QCOMPARE(name(&card),
             french ? QStringLiteral("Solde de la carte du campus") : QStringLiteral("Campus card balance"));
    QCOMPARE(description(&card), expected);
}

// The menu served is "Poulet frites". The pattern "poulet" matches it whatever the case, and
// "frites|<b>" matches through its first alternative, while "lasagne" matches nothing and leaves
// the general invitation.
void TestAccessibility::restaurantCard_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QStringList>("favourites");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no favourite served") << false << QStringList{"lasagne"} << "Click to compare.";
    // The dishes are the user's own patterns, said as typed.
    QTest::newRow("two dishes, as typed") << false << QStringList{"poulet", "frites|<b>"}
        << "Why not Le Vinci (poulet, frites|<b>)? Press to see the menus.";
    QTest::newRow("no favourite served, French") << true << QStringList{"lasagne"} << "Appuyer pour comparer.";
    QTest::newRow("two dishes, French") << true << QStringList{"poulet", "frites"}
        << "Pourquoi pas Le Vinci (poulet, frites) ? Appuyer pour voir les menus.";
}

void TestAccessibility::restaurantCard()
{
    QFETCH(bool, french);
    QFETCH(QStringList, favourites);
    QFETCH(QString, expected);
    const Language language(french);
    QVERIFY(language.loaded);

    // The card is given the downloader's address, so the downloader is declared first and outlives
    // it.
    RestoDownloader downloader;
    // Written before the card exists, so that its first search can already find the menu. Feed 2
    // belongs to Le Vinci, the restaurant the rows expect.
    writeFeed(downloader, 2, "<item>Poulet frites</item>");
    RestoButton card(&downloader, nullptr);
    // From another suggestion: the description follows the favourites. The card's search runs
    // aside, so each description is awaited.
    downloader.storeFavDishes({QStringLiteral("frites")});
    // Waits until the first suggestion is really shown; otherwise the "lasagne" rows could pass on
    // a card that had suggested nothing yet. QTRY macros keep the event loop running while they
    // poll, up to a time limit.
    QTRY_VERIFY(description(&card).contains(QStringLiteral("Le Vinci (frites)")));
    downloader.storeFavDishes(favourites);

    // Compared at once, since the name does not depend on the search.
    QCOMPARE(name(&card), french ? QStringLiteral("Suggestion de restaurant") : QStringLiteral("Restaurant suggestion"));
    QTRY_COMPARE(description(&card), expected);
}

int main(int argc, char** argv)
{
    // Called ahead of the QApplication constructor, for set-up that has to precede the application
    // object.
    Startup::prepareProcess();
    QApplication app(argc, argv);
    // Created after the application and so destroyed before it, along with its server and
    // temporary directory.
    TestAccessibility test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessibility.moc"
