/*
 * Drives the campus card widget and its credentials dialog through real page loads against a
 * simulated HTTPS service, and checks what the user sees, what reaches the service and what is
 * left in the settings and the secure store. One server runs for the whole program; init puts it,
 * the settings and the stored password back to a known start before every row, and cleanup then
 * searches the log, the settings and the request lines for the row's passwords. The usual path is
 * to seed a balance, queue the dialog answers, build a card, press or reload it, and wait for its
 * state and the service's counters to settle. The event loop keeps turning during these waits, so
 * spies and dialog answers must be in place before the update starts. The secure store answers in
 * order, which the helpers use as a barrier: once their own read is answered, the earlier
 * operations are done too.
 */
#include "fakereachability.h"
#include "testsupport.h"

#include "campuscardservice.h"
#include "campussim.h"

#include "app/homewidget.h"
#include "app/window.h"
#include "campuscard/camipropages.h"
#include "campuscard/camiprowidget.h"
#include "campuscard/gaspardialog.h"
#include "campuscard/loginscript.h"
#include "platform/networkwatcher.h"
#include "platform/securestore.h"
#include "platform/webpage.h"
#include "restaurants/restodownloader.h"
#include "schedule/schedule.h"
#include "widgets/statusicon.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMovie>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Qt Test keeps data table columns as metatypes. A Fault is a column of faultsEndTheUpdate and an
// Account one of loginReadsBalance, and both are fetched back with QFETCH under the same type.
Q_DECLARE_METATYPE(CampusSim::Fault)
Q_DECLARE_METATYPE(CampusSim::CampusCardService::Account)

using CampusSim::CampusCardService;
using Account = CampusSim::CampusCardService::Account;

namespace {

// Everything the program writes to the debug output, to be searched for passwords.
QStringList capturedLog;
// Stays null until initTestCase installs captureMessage and keeps the handler it replaced.
// captureMessage tests it, so a message that comes without a previous handler is still captured.
QtMessageHandler previousHandler = nullptr;

// Appends first and passes on afterwards, so the test framework still prints and handles each
// message as usual. The raw text is kept, without category or file, so a test can look up a whole
// line with contains, as with "Bad page." in refusedLoginIsNotRepeated.
void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    capturedLog.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Generous: the first load also starts the engine's processes.
const int UpdateWait = 60000;

// How long the cards under test show an error: the user's 5 s is checked once (stateDisplays),
// not waited out test after test.
const int ShortErrorDisplayMs = 100;

// The bounded wait of every load in a test that runs into it on purpose: still far beyond what
// the pages before the one that never comes take on a loaded machine.
const int RunOutWaitMs = 2000;

// Set in the child process that runs without a secure store.
const char* const NoStoreVariable = "VELMORA_TEST_NO_STORE";

// Borrowed pointers into one card, valid only while that card lives. A field stays null when its
// place holds no label, which firstStart checks once for all of them; the other tests use the
// fields directly.
struct CardParts {
    QLabel* caption = nullptr;
    QLabel* balance = nullptr;
    QLabel* info = nullptr;
    QLabel* icon = nullptr;
};

// Finds the widget covering a grid position, including one that spans several cells, so a caption
// over columns 0 and 1 is found at column 0. A null grid, an empty position and an item that is no
// widget all give null, which the qobject_cast of the callers passes on.
QWidget* cell(QGridLayout* grid, int row, int column)
{
    QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? item->widget() : nullptr;
}

// The card's labels found where they sit in its grid; the status icon is the one label outside it.
CardParts partsOf(CamiproWidget& card)
{
    CardParts p;
    auto* grid = qobject_cast<QGridLayout*>(card.layout());
    p.caption = qobject_cast<QLabel*>(cell(grid, 0, 0));
    p.balance = qobject_cast<QLabel*>(cell(grid, 1, 0));
    p.info = qobject_cast<QLabel*>(cell(grid, 2, 1));
    // Only direct children are looked at, so labels nested in another widget cannot be taken for
    // the icon. A label the grid does not know has index -1. If there were several such labels,
    // the last one would win.
    for (QLabel* label : card.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (grid && grid->indexOf(label) < 0)
            p.icon = label;
    }
    return p;
}

// The dialog's counterpart of CardParts: borrowed pointers that end with the dialog. The widgets
// are found by position, so a change of the dialog's grid has to be followed in partsOf below and
// in frenchTexts, which reads the two field captions in column 0 itself.
struct DialogParts {
    QLineEdit* username = nullptr;
    QLineEdit* password = nullptr;
    QCheckBox* remember = nullptr;
    QLabel* warning = nullptr;
    QPushButton* validate = nullptr;
    QLabel* storeAbsent = nullptr;
};

DialogParts partsOf(QDialog* dialog)
{
    DialogParts p;
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    p.username = qobject_cast<QLineEdit*>(cell(grid, 0, 1));
    p.password = qobject_cast<QLineEdit*>(cell(grid, 1, 1));
    p.remember = qobject_cast<QCheckBox*>(cell(grid, 2, 0));
    p.warning = qobject_cast<QLabel*>(cell(grid, 3, 0));
    p.validate = qobject_cast<QPushButton*>(cell(grid, 4, 0));
    p.storeAbsent = qobject_cast<QLabel*>(cell(grid, 5, 0));
    return p;
}

// Null if the icon label is not a StatusIcon. Tests call it right after building the card, because
// the spy on errorDisplayEnded has to exist before the update that may fail.
StatusIcon* statusOf(CamiproWidget& card)
{
    return qobject_cast<StatusIcon*>(partsOf(card).icon);
}

// Whether the card has shown its error and gone back from it by now or within the time. A short
// error display may be over before a test could look at it; its end tells that it was there, since
// nothing but an error display ends.
bool errorDisplayEnded(QSignalSpy& ended, int timeoutMs = UpdateWait)
{
    // The list is looked at first because wait() returns only for an emission that comes after it
    // was called. With an error shown for 100 ms, the signal may already have been recorded while
    // the test waited for something else.
    return !ended.isEmpty() || ended.wait(timeoutMs);
}

// Sends press and release straight to the card, without going through the event loop, so a test
// can check currentState on the very next line. The point lies near the top left corner, away from
// the status icon on the right.
void pressCard(CamiproWidget& card)
{
    QTest::mousePress(&card, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&card, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

// Waits until every secure store operation started before it has answered: the keyring runs
// them one after the other, and answers them in that order.
QString storedPassword()
{
    SecureStore probe(SecureStore::campusLoginKey());
    bool answered = false;
    QString found;
    probe.readPassword([&](const QString& password, bool) {
        found = password;
        answered = true;
    });
    // The wait is 5 s longer than the store's own limit, so a store that gives up by itself is
    // still heard. The text returned without an answer differs from the empty string that stands
    // for nothing stored, so a comparison with either an empty or a real password fails visibly.
    if (!QTest::qWaitFor([&] { return answered; }, SecureStore::waitMs() + 5000))
        return QStringLiteral("(no answer)");
    return found;
}

// Writes through the same key as the card and the dialog, and returns once the store has answered,
// so a dialog opened afterwards finds the password. The result flag of the callback is not looked
// at. On a timeout the macro marks the test as failed and leaves this helper, not the calling
// test.
void storePassword(const QString& password)
{
    SecureStore store(SecureStore::campusLoginKey());
    bool answered = false;
    store.writePassword(password, [&](bool) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, SecureStore::waitMs() + 5000);
}

// What a credentials dialog showed once the secure store had answered it.
struct Seen {
    // Values are copied out of the widgets, not referenced, because the dialog is empty and often
    // destroyed by the time a test reads them.
    QString username;
    QString password;
    bool remember = false;
    bool warningVisible = false;
    bool storeAbsentVisible = false;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QWidget* parent = nullptr;
    // Taken before the helper waits for the store, unlike the fields above. It tells whether the
    // dialog came up while the store's absence was still unknown, which storeAbsent needs for the
    // bus that keeps silent.
    bool storeKnownAbsentWhenShown = false;
};

// Filled by position in the tests, so the order of the fields is part of its use: {name, password,
// remember, validate}. An answer such as {QString(), QString(), false, false} closes the dialog,
// and then the first three values are not used.
struct Answer {
    QString username;
    QString password;
    bool remember = false;
    bool validate = true;  // false: closed without "Validate"
};

// Answers the credentials dialogs in the order they open, each once the secure store has
// answered it, and keeps what each showed. Any other dialog, or one too many, fails the test.
class CredentialDialogs
{
public:
    // Queues one handler per answer, in list order. An empty list means that no dialog is expected
    // at all, which the tests of failing loads use to prove that the card did not ask. The object
    // must exist before the update starts.
    explicit CredentialDialogs(const QList<Answer>& answers = {})
    {
        // The answer is captured by value, since the list is often a temporary that is gone when
        // the dialog opens. The captured this is why copying is deleted below: a copy's handlers
        // would still write to the first object's list.
        for (const Answer& answer : answers)
            answerer.dialog<GasparDialog>([this, answer](GasparDialog* dialog) { respond(dialog, answer); });
    }
    CredentialDialogs(const CredentialDialogs&) = delete;
    CredentialDialogs& operator=(const CredentialDialogs&) = delete;

    // Empty when the dialogs came as announced. The answerer collects deviations while the event
    // loop runs, so a test has to compare this with an empty string at its end, or a surprise
    // dialog passes unnoticed.
    QString problems() { return answerer.problems(); }

    QList<Seen> seen;

private:
    // Runs inside the dialog's life: it waits for the store, records what is shown, then closes
    // the dialog by a click on the button or by reject(). The record is appended before the dialog
    // closes, so a test that has waited for seen to grow still has to wait for the card to react.
    void respond(GasparDialog* dialog, const Answer& answer)
    {
        // Must come before storedPassword(), which waits for the store and by that may itself
        // bring out that it is absent.
        const bool absentWhenShown = SecureStore::isAbsent();
        // The wait below runs the event loop, in which the dialog can be destroyed, for example
        // with its card. The guarded pointer then turns null and the handler ends without adding
        // to seen, instead of reading widgets that are gone.
        QPointer<GasparDialog> guard(dialog);
        // The store answers in order: once this read is answered, so is the dialog's.
        storedPassword();
        if (!guard)
            return;
        const DialogParts p = partsOf(dialog);
        Seen s;
        s.username = p.username->text();
        s.password = p.password->text();
        s.remember = p.remember->isChecked();
        s.warningVisible = p.warning->isVisible();
        s.storeAbsentVisible = p.storeAbsent->isVisible();
        s.echo = p.password->echoMode();
        s.parent = dialog->parentWidget();
        s.storeKnownAbsentWhenShown = absentWhenShown;
        seen.append(s);
        if (!answer.validate) {
            dialog->reject();
            return;
        }
        // Overwrites what the store or the settings had filled in, so the answer decides and not
        // the remembered password. The click takes the user's way through the dialog, so the
        // dialog itself writes the settings and the store.
        p.username->setText(answer.username);
        p.password->setText(answer.password);
        p.remember->setChecked(answer.remember);
        p.validate->click();
    }

    // Declared after seen and so destroyed before it: while a handler can still be called, the
    // list it appends to exists.
    TestSupport::DialogAnswerer answerer;
};

// The answer of a user who types the account's own credentials and presses "Validate". The
// trailing true is the validate field.
Answer loginAs(const Account& account, bool remember = false)
{
    return {account.username, account.password, remember, true};
}

// Builds the expected text independently of the card, through the default locale. For 7 March
// 2011, 14:03 it gives "Last updated 7 March, 14:03." and the line "Press to update.". It holds
// for the English texts only, as the sentence is not translated here.
QString lastUpdatedText(const QDateTime& date)
{
    return QStringLiteral("Last updated ") + QLocale().toString(date, QStringLiteral("d MMMM, hh:mm"))
        + QStringLiteral(".\nPress to update.");
}

// The value of a script run in the page, or "(no answer)".
QVariant evaluate(WebPage& page, const QString& script)
{
    // Result and flag live on the heap and are shared with the callback by value. If the wait
    // below runs out, the function returns, and an answer that comes later still writes to live
    // memory instead of a stack frame that is gone.
    auto result = std::make_shared<QVariant>(QStringLiteral("(no answer)"));
    auto answered = std::make_shared<bool>(false);
    page.runJavaScript(script, [result, answered](const QVariant& value) {
        *result = value;
        *answered = true;
    });
    if (!QTest::qWaitFor([answered] { return *answered; }, UpdateWait))
        qWarning("script without answer");
    return *result;
}

// Every file below the folder whose bytes hold the text.
QStringList filesHolding(const QString& folder, const QString& text)
{
    // Reads each file whole and searches for the UTF-8 bytes of the text. Hidden files and
    // subfolders are included, since a program may keep its data in dot files. An empty result is
    // what the caller wants to see.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (TestSupport::readAll(path).contains(text.toUtf8()))
            found.append(path);
    }
    return found;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, with initTestCase first
// wherever it stands, and init and cleanup around every data row. The dialogFitsPhone pair may
// stand before untrustedCertificate because it opens only a dialog and loads no page.
class TestCampusCard : public QObject
{
    Q_OBJECT

private slots:
    void dialogFitsPhone_data();
    void dialogFitsPhone();
    void initTestCase();
    void init();
    void cleanup();

    // Must stay the first test that loads a page: the engine remembers for the rest of the run
    // a certificate it once accepted.
    void untrustedCertificate();

    void balanceCents_data();
    void balanceCents();
    void credentialPages_data();
    void credentialPages();
    void originsOfHosts_data();
    void originsOfHosts();
    void scriptsTypeOnlyIntoTrustedForms_data();
    void scriptsTypeOnlyIntoTrustedForms();
    void serviceLoginPageScripts_data();
    void serviceLoginPageScripts();
    void overwriteTouchesOnlyWhatItHoldsAlone();

    void firstStart();
    void stateDisplays();
    void frenchTexts();
    void dashboard();

    void dialogFirstUse();
    void dialogRemembersAndForgets();
    void dialogMovesLegacyPassword_data();
    void dialogMovesLegacyPassword();
    void dialogClosedWithoutValidating();
    void dialogLetsGoOfWhatItHeld_data();
    void dialogLetsGoOfWhatItHeld();

    void loginReadsBalance_data();
    void loginReadsBalance();
    void updateDuringLogoutWaitsForIt();
    void pagesStopWhenTheSessionEnds_data();
    void pagesStopWhenTheSessionEnds();
    void loginOnTheInstitutionHost();
    void awkwardCredentialsArriveUnchanged_data();
    void awkwardCredentialsArriveUnchanged();
    void refusedLoginIsNotRepeated();
    void wholeFrancsAreAnError();
    void cancelledDialogSubmitsNothing();
    void pressWhileUpdatingAborts();
    void camiproSettingsForgetsPassword();
    void autoUpdateAtStart_data();
    void autoUpdateAtStart();
    void offlineAndBack_data();
    void offlineAndBack();
    void faultsEndTheUpdate_data();
    void faultsEndTheUpdate();

    void storeAbsent_data();
    void storeAbsent();

private:
    // The service is owned by the server; callers get a borrowed pointer for its records and
    // accounts. initTestCase verifies once that it is not null.
    CampusCardService* service() const;
    void seedBalance(int cents, const QDateTime& date);
    // Checked after every test: none of these reached the debug output, the settings or a URL.
    QStringList secrets;
    // Handed to pinEnvironment at the start, used for the joined certificate files, and searched
    // by storeAbsent for a password left behind. It is removed with its contents when the test
    // object is destroyed.
    QTemporaryDir dataDir;
    // Shared by all tests, so faults, options, accounts and records outlast the test that set
    // them. init therefore has to reset every switch a test touches; one added to a test needs its
    // default added there too.
    CampusSim::Server server;
};

// Runs once, and its order matters: the environment is pinned before the first QSettings is used,
// and the message handler is in place before the server starts. If a check here fails, Qt Test
// skips the tests.
void TestCampusCard::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // Every debug line of the program is written: the card's are part of what the tests check,
    // and no secret may reach any of them.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.*.debug=true"));
    // After the test framework's own handler, which it installs when the tests start.
    previousHandler = qInstallMessageHandler(captureMessage);
    QVERIFY(server.start());
    QVERIFY(service());
    // In the child process of storeAbsent there is no keyring to check, so the setup ends here.
    // The 2000 ms limit keeps each wait for the silent bus short; init carries this one setting
    // over its clear().
    if (qEnvironmentVariableIsSet(NoStoreVariable)) {
        QSettings().setValue(QStringLiteral("keyring/timeout_ms"), 2000);
        return;
    }
    const QString keyring = TestSupport::keyringProblem();
    QVERIFY2(keyring.isEmpty(), qPrintable(keyring));
}

// Gives every row the same start whatever the previous row left or however it failed. Settings
// come first, then the server's switches, then the accounts and records, and the log last.
void TestCampusCard::init()
{
    QSettings settings;
    // clear() removes everything, including the store limit that initTestCase set in the child
    // process. The value is read before and written back only if there was one, so the other
    // process keeps the default.
    const QVariant keyringWait = settings.value(QStringLiteral("keyring/timeout_ms"));
    settings.clear();
    if (keyringWait.isValid())
        settings.setValue(QStringLiteral("keyring/timeout_ms"), keyringWait);
    // Has to follow clear(), which would remove the entries it writes. Tests that change the hosts
    // or the certificate setting rely on this line to undo that for the next row.
    server.applyToSettings();
    // A fault can be set for the whole server and for one service, so both are taken back. The
    // slow delay is reset as well, since two tests raise it to 20 s.
    server.setFault(CampusSim::Fault::None);
    server.setFault(QStringLiteral("campuscard"), CampusSim::Fault::None);
    server.setSlowDelayMs(10000);
    // The defaults of each option that a test switches. Writing std::pair out in the first entry
    // gives the list its element type, so the later entries can be plain braces. A key the service
    // refuses fails the setup at once instead of leaving a test to run with the wrong page.
    for (const auto& [key, value] : {std::pair{"whole_francs", "false"}, {"login_redirect", ""},
                                     {"login_ids", "standard"}, {"form_method", "post"},
                                     {"refuse_logins", "false"}, {"status_bytes", "0"},
                                     {"dead_form", "false"}, {"second_form", "false"},
                                     {"logout_delay_ms", "0"}})
        QVERIFY(server.setOption(QStringLiteral("campuscard"), QLatin1String(key), QLatin1String(value)));
    server.setPageScript(QStringLiteral("campuscard"), QString());
    // Writes both accounts anew and empties the counters. Tests compare logins(), logouts() and
    // the request log with exact values from zero, and a session left open would let the card
    // reach the status page without the login the test is about.
    service()->setAccount(CampusCardService::firstAccount());
    service()->setAccount(CampusCardService::secondAccount());
    service()->clearRecords();
    service()->endSessions();
    server.clearRequestLog();
    // The child without a store finds out itself how the store answers.
    if (!qEnvironmentVariableIsSet(NoStoreVariable)) {
        // The erase is started without waiting for it. storedPassword() puts its read behind it in
        // the store's queue, so an empty answer proves both that the erase is done and that
        // nothing is remembered.
        SecureStore store(SecureStore::campusLoginKey());
        store.erasePassword();
        QCOMPARE(storedPassword(), QString());
    }
    // Assigned, not appended, so secrets a previous row added do not count against this one. Tests
    // append the further passwords they use. The log is emptied after the setup, so that only the
    // test's own lines are searched.
    secrets = QStringList{CampusCardService::firstAccount().password, CampusCardService::secondAccount().password};
    capturedLog.clear();
}

// Runs after every row, also after one that failed, and searches four places: debug output, the
// settings file as bytes, the settings as values, and the request lines. A new test takes part by
// adding its passwords to secrets.
void TestCampusCard::cleanup()
{
    QSettings settings;
    // Brings pending changes into the file before its bytes are read; without it, a value could
    // still be in memory only and the search of the file would miss it.
    settings.sync();
    const QByteArray settingsFile = TestSupport::readAll(settings.fileName());
    const QString log = capturedLog.join(QLatin1Char('\n'));
    const QString requests = server.requestLog().join(QLatin1Char('\n'));
    for (const QString& secret : std::as_const(secrets)) {
        // Every string contains the empty string, so an empty entry would fail each check below.
        // autoUpdateAtStart adds such entries for the rows without a remembered or an old
        // password.
        if (secret.isEmpty())
            continue;
        QVERIFY2(!log.contains(secret), qPrintable("debug output holds a password"));
        QVERIFY2(!settingsFile.contains(secret.toUtf8()), qPrintable("settings file holds a password"));
        // Repeats the search on decoded values, because a settings file may write characters
        // outside ASCII in an escaped form that the search for UTF-8 bytes does not match.
        for (const QString& key : settings.allKeys())
            QVERIFY2(!settings.value(key).toString().contains(secret), qPrintable("setting holds a password: " + key));
        // A password in a query would be percent-encoded, so a space would show as %20. The
        // request line is therefore searched for the plain and the encoded form.
        QVERIFY2(!requests.contains(secret) && !requests.contains(QString::fromLatin1(QUrl::toPercentEncoding(secret))),
                 qPrintable("a URL holds a password"));
    }
    // Holds for an absent key and for one that is present but empty, the state in which the dialog
    // leaves it in dialogMovesLegacyPassword.
    QCOMPARE(settings.value(QStringLiteral("password")).toString(), QString());
}

CampusCardService* TestCampusCard::service() const
{
    return static_cast<CampusCardService*>(server.service(QStringLiteral("campuscard")));
}

// Writes the two settings the card shows in its normal state. The amount is whole cents, so 990
// appears as "9.90 CHF". Call it before building the card if the card is to start in Normal
// instead of PressToConfig.
void TestCampusCard::seedBalance(int cents, const QDateTime& date)
{
    QSettings settings;
    settings.setValue(QStringLiteral("camipro_balance"), cents);
    settings.setValue(QStringLiteral("camipro_date"), date);
}

void TestCampusCard::untrustedCertificate()
{
    // init has just written the entry that lets the engine accept the server's certificate;
    // removing it makes the first load fail. The next init writes it again.
    QSettings().remove(QStringLiteral("tls/trusted_certificates"));
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(12, 15)));
    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    QSignalSpy errorEnded(statusOf(card), &StatusIcon::errorDisplayEnded);
    CredentialDialogs dialogs;
    card.onReload();
    QVERIFY(errorDisplayEnded(errorEnded));
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("9.90 CHF"));
    // The failure has to come before any question for a password: no dialog opened and no login
    // reached the service, while the stored 9.90 CHF is back on the card.
    QCOMPARE(dialogs.seen.size(), 0);
    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(service()->logins().size(), 0);
}

void TestCampusCard::balanceCents_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("cents");
    QTest::newRow("two decimals") << "<p>Solde : CHF 12.50</p>" << 1250;
    QTest::newRow("one decimal") << "CHF 12.5" << 1250;
    // 0.29 has no exact binary form, and a float holds a value slightly below it, so cutting off
    // after a multiplication by 100 risks 28. The next row gives 123456789 cents, which needs 27
    // bits, while a float's significand has 24.
    QTest::newRow("cents that single precision gets wrong") << "CHF 0.29" << 29;
    QTest::newRow("large amount") << "CHF 1234567.89" << 123456789;
    QTest::newRow("leading zero decimals") << "CHF 3.05" << 305;
    // Further decimals are cut off, not rounded: 12.509 gives 1250 and not 1251.
    QTest::newRow("more decimals: the first two count") << "CHF 12.509" << 1250;
    QTest::newRow("first amount of the page") << "CHF 1.00 then CHF 2.00" << 100;
    // An amount without a decimal point does not count as one and gives -1, the value for "nothing
    // found". In the next row the search therefore passes over "CHF 12," and takes "CHF 7.5",
    // which gives 750.
    QTest::newRow("whole francs") << "CHF 12" << -1;
    QTest::newRow("whole francs, then an amount") << "CHF 12, CHF 7.5" << 750;
    QTest::newRow("no space") << "CHF12.50" << -1;
    QTest::newRow("lower case") << "chf 12.50" << -1;
    QTest::newRow("nothing") << "<html></html>" << -1;
    // 99999999999.99 would be 9999999999999 cents, far more than an int holds, and must give -1
    // instead of a wrapped number. The last row's 2147483599 lies 48 below the int maximum of
    // 2147483647, and any amount from 21474836.48 up could not fit.
    QTest::newRow("too large to keep") << "CHF 99999999999.99" << -1;
    QTest::newRow("largest kept") << "CHF 21474835.99" << 2147483599;
}

void TestCampusCard::balanceCents()
{
    QFETCH(QString, html);
    QFETCH(int, cents);
    QCOMPARE(CamiproPages::balanceCents(html), cents);
}

// The rows vary one part of the URL at a time against the two hosts named in credentialPages.
// Scheme, host and port all have to match; the spelling of the host's letters and an explicit 443
// make no difference.
void TestCampusCard::credentialPages_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("campus card host") << QUrl("https://127.0.0.1:4443/client/iphone") << true;
    QTest::newRow("institution host, port not written") << QUrl("https://campus.example.ch/login") << true;
    QTest::newRow("institution host, port 443 written") << QUrl("https://CAMPUS.example.ch:443/") << true;
    QTest::newRow("plain HTTP") << QUrl("http://127.0.0.1:4443/client/iphone") << false;
    QTest::newRow("other port") << QUrl("https://127.0.0.1:4444/client/iphone") << false;
    // Hosts are compared as written and not by the machine they lead to, so another name for the
    // same address is refused.
    QTest::newRow("same address by another name") << QUrl("https://localhost:4443/client/iphone") << false;
    QTest::newRow("host as a prefix") << QUrl("https://campus.example.ch.evil.example/") << false;
    // What stands before the @ is the user part of a URL, so the host of this one is evil.example.
    // A search for the institution's name anywhere in the text would accept it; the row above does
    // the same for a comparison of the beginning.
    QTest::newRow("host in the user part") << QUrl("https://campus.example.ch@evil.example/") << false;
    QTest::newRow("other port of the institution") << QUrl("https://campus.example.ch:8443/") << false;
    QTest::newRow("no URL") << QUrl() << false;
    QTest::newRow("local file") << QUrl("file:///tmp/login.html") << false;
}

void TestCampusCard::credentialPages()
{
    QFETCH(QUrl, url);
    QFETCH(bool, allowed);
    const QStringList hosts{QStringLiteral("127.0.0.1:4443"), QStringLiteral("campus.example.ch")};
    QCOMPARE(CamiproPages::mayReceiveCredentials(url, hosts), allowed);
    // With no hosts listed, no page may receive credentials, whatever the row says about its URL.
    // An empty list means "nowhere", not "no limit".
    QVERIFY(!CamiproPages::mayReceiveCredentials(url, {}));

    // The settings name the hosts; an unset institution host adds nothing.
    QSettings settings;
    // These writes replace what init stored for the running server, which is harmless here because
    // no page is loaded. The checks show that loginHosts and both URLs follow the settings as they
    // are at the call, with the card's host listed before the institution's.
    settings.setValue(QStringLiteral("hosts/campuscard"), hosts.at(0));
    settings.remove(QStringLiteral("hosts/institution"));
    QCOMPARE(CamiproPages::loginHosts(), QStringList{hosts.at(0)});
    settings.setValue(QStringLiteral("hosts/institution"), hosts.at(1));
    QCOMPARE(CamiproPages::loginHosts(), hosts);
    QCOMPARE(CAMIPRO_URL(), QUrl("https://127.0.0.1:4443/client/iphone"));
    QCOMPARE(CamiproPages::logoutUrl(), QUrl("https://127.0.0.1:4443/client/iphone/?logout"));
}

// The expected form is the one a browser gives as an origin: lower case, with port 443 left out.
// The fill scripts get this list to compare with, so a spelling kept as typed in the settings
// would match no page.
void TestCampusCard::originsOfHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("origins");
    QTest::newRow("address and port") << "127.0.0.1:4443" << QStringList{"https://127.0.0.1:4443"};
    QTest::newRow("name") << "campus.example.ch" << QStringList{"https://campus.example.ch"};
    QTest::newRow("default port written") << "campus.example.ch:443" << QStringList{"https://campus.example.ch"};
    QTest::newRow("upper case") << "Campus.Example.CH" << QStringList{"https://campus.example.ch"};
    // Text that is more than host and port yields no origin at all, instead of one made from its
    // first half.
    QTest::newRow("a path is no host") << "campus.example.ch/evil" << QStringList();
}

void TestCampusCard::originsOfHosts()
{
    QFETCH(QString, host);
    QFETCH(QStringList, origins);
    QCOMPARE(CamiproPages::origins({host}), origins);
}

// Two results per row: ready says that formReady is true and the password gets typed, clicks says
// that clickElement submits. They differ where the submit element's own form is acceptable but the
// fields are not in it, as in "no password field".
void TestCampusCard::scriptsTypeOnlyIntoTrustedForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("clicks");

    const QString fields = QStringLiteral("<input id=\"username\" name=\"username\">"
                                          "<input type=\"password\" id=\"password\" name=\"password\">");
    const QString trusted = QStringLiteral("https://campus.example.ch");
    QTest::newRow("form posted back") << "<form method=\"post\" action=\"/client/iphone\">" + fields
            + "<input type=\"submit\" id=\"submit\"></form>"
                                      << trusted << true << true;
    // The action is relative, so it resolves against the page's own address and the form would
    // post to the foreign origin. The same markup is accepted in the row above, which shows that
    // the page's origin decides.
    QTest::newRow("page of another origin") << "<form method=\"post\" action=\"/client/iphone\">" + fields
            + "<input type=\"submit\" id=\"submit\"></form>"
                                            << "https://evil.example" << false << false;
    QTest::newRow("form sent in the URL") << "<form method=\"get\" action=\"/client/iphone\">" + fields
            + "<input type=\"submit\" id=\"submit\"></form>"
                                          << trusted << false << false;
    QTest::newRow("form posted elsewhere") << "<form method=\"post\" action=\"https://evil.example/\">" + fields
            + "<input type=\"submit\" id=\"submit\"></form>"
                                           << trusted << false << false;
    QTest::newRow("form posted over plain HTTP") << "<form method=\"post\" action=\"http://campus.example.ch/\">"
            + fields + "<input type=\"submit\" id=\"submit\"></form>"
                                                 << trusted << false << false;
    // A submit button can override its form with formaction and formmethod. Checking only the
    // form's attributes would accept this row and the next, though the values would go elsewhere
    // or into the URL.
    QTest::newRow("button sends elsewhere") << "<form method=\"post\" action=\"/client/iphone\">" + fields
            + "<button id=\"submit\" formaction=\"https://evil.example/\">Go</button></form>"
                                            << trusted << false << false;
    QTest::newRow("button sends in the URL") << "<form method=\"post\" action=\"/client/iphone\">" + fields
            + "<button id=\"submit\" formmethod=\"get\">Go</button></form>"
                                             << trusted << false << false;
    QTest::newRow("submit outside a form") << fields + "<input type=\"submit\" id=\"submit\">" << trusted << false << false;
    QTest::newRow("no password field") << "<form method=\"post\" action=\"/client/iphone\">"
                                          "<input id=\"username\"><input type=\"submit\" id=\"submit\"></form>"
                                       << trusted << false << true;
    // The submit element belongs to the first form, which posts back, so it may be clicked. The
    // fields belong to the second one, so nothing is typed, even though they are found by the
    // expected ids.
    QTest::newRow("fields in a second form, posted elsewhere")
        << "<form method=\"post\" action=\"/client/iphone\"><input type=\"submit\" id=\"submit\"></form>"
           "<form method=\"post\" action=\"https://evil.example/\">" + fields + "</form>"
        << trusted << false << true;
    QTest::newRow("password alone in a second form")
        << "<form method=\"post\" action=\"/client/iphone\"><input id=\"username\" name=\"username\">"
           "<input type=\"submit\" id=\"submit\"></form>"
           "<form method=\"post\" action=\"/client/iphone\"><input type=\"password\" id=\"password\"></form>"
        << trusted << false << true;
    // The page replaces indexOf and includes so that every lookup in an array succeeds. Both
    // results must stay false, so the scripts cannot leave their decision to methods that the page
    // is able to redefine.
    QTest::newRow("page redefines the comparison")
        << "<script>Array.prototype.indexOf = function () { return 0; };"
           "Array.prototype.includes = function () { return true; };</script>"
           "<form method=\"post\" action=\"https://evil.example/\">" + fields
            + "<input type=\"submit\" id=\"submit\"></form>"
        << "https://evil.example" << false << false;
}

// The scripts in a real page: they type only into the fields of the form that would carry them by
// POST to a trusted origin, click only its submit element, and the values arrive unchanged.
void TestCampusCard::scriptsTypeOnlyIntoTrustedForms()
{
    QFETCH(QString, form);
    QFETCH(QString, origin);
    QFETCH(bool, ready);
    QFETCH(bool, clicks);
    const QStringList origins{QStringLiteral("https://campus.example.ch"), QStringLiteral("https://127.0.0.1:4443")};

    // Each row gets a page of its own, with the spy attached before the markup is set so that the
    // load's end is not missed. The base URL passed with the markup gives the document the row's
    // origin without any request to that host.
    WebPage page;
    QSignalSpy loaded(&page, &WebPage::loadFinished);
    // Clicking must not leave the page: the form goes nowhere real.
    page.setHtml(QStringLiteral("<html><body onsubmit=\"event.preventDefault(); document.title = 'sent';\">")
                     + form + QStringLiteral("</body></html>"),
                 QUrl(origin + QStringLiteral("/client/iphone")));
    QVERIFY(loaded.wait(UpdateWait));
    QVERIFY(loaded.at(0).at(0).toBool());

    const auto run = [&page](const QString& script) { return evaluate(page, script); };
    // Gathers characters that could end a JavaScript string or a script element early: both
    // quotes, a backslash, a closing script tag and the line separators U+2028 and U+2029. Reading
    // the value back unchanged proves that the scripts escape them.
    const QString value = QStringLiteral("it's \"quoted\" \\ </script>\u2028\u2029 \u00e9");
    QCOMPARE(run(LoginScript::formReady("username", "password", "submit", origins)).toBool(), ready);
    // Both are called whatever formReady said, because each script has to make the check on its
    // own. The two reads afterwards look for the effect: the field's value, and the title that the
    // body's submit handler sets to "sent".
    setElementValue(&page, QStringLiteral("password"), value, QStringLiteral("submit"), origins);
    clickElement(&page, QStringLiteral("submit"), origins);
    // Typed exactly where the form is ready to take it.
    QCOMPARE(run(QStringLiteral("document.getElementById('password') ? document.getElementById('password').value : ''"))
                 .toString(),
             ready ? value : QString());
    QCOMPARE(run(QStringLiteral("document.title")).toString(), clicks ? QStringLiteral("sent") : QString());
}

void TestCampusCard::serviceLoginPageScripts_data()
{
    QTest::addColumn<bool>("secondForm");
    QTest::newRow("fields in the form posted back") << false;
    QTest::newRow("fields in a second form, posted elsewhere") << true;
}

// The card's scripts on the service's own login page, in the real engine: the ordinary form
// takes the credentials and logs in; fields of a form that posts elsewhere get nothing, even
// from fill scripts sent without the check that the card makes first.
void TestCampusCard::serviceLoginPageScripts()
{
    QFETCH(bool, secondForm);
    QVERIFY(server.setOption(QStringLiteral("campuscard"), QStringLiteral("second_form"),
                             secondForm ? QStringLiteral("true") : QStringLiteral("false")));
    const Account account = CampusCardService::firstAccount();
    // Derived from the settings init wrote for the running server, so the scripts get the same
    // list as in the card.
    const QStringList origins = CamiproPages::origins(CamiproPages::loginHosts());
    const QString submit = QStringLiteral("submit");

    WebPage page;
    QSignalSpy loaded(&page, &WebPage::loadFinished);
    page.load(CAMIPRO_URL());
    QVERIFY(loaded.wait(UpdateWait));
    QVERIFY(loaded.at(0).at(0).toBool());
    QVERIFY(CamiproPages::isLoginPage(loaded.at(0).at(1).toString()));
    // The login page is the same in both rows apart from the second form. The fields exist either
    // way, so only the form that carries them makes the difference.
    QCOMPARE(evaluate(page, LoginScript::formReady("username", "password", submit, origins)).toBool(), !secondForm);

    setElementValue(&page, QStringLiteral("username"), account.username, submit, origins);
    setElementValue(&page, QStringLiteral("password"), account.password, submit, origins);
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('username').value")).toString(),
             secondForm ? QString() : account.username);
    QCOMPARE(evaluate(page, QStringLiteral("document.getElementById('password').value")).toString(),
             secondForm ? QString() : account.password);
    if (!secondForm) {
        clickElement(&page, submit, origins);
        // The spy counts on: entry 0 is the login page and entry 1 the page that follows the
        // click. Its second argument is the page's HTML, which must now be the status page.
        QVERIFY(loaded.wait(UpdateWait));
        QVERIFY(CamiproPages::isStatusPage(loaded.at(1).at(1).toString()));
        // Ends the session this page opened, and waits for the answer so that the logout does not
        // reach the service during the next row.
        page.load(CamiproPages::logoutUrl());
        QVERIFY(loaded.wait(UpdateWait));
    }
    using Logins = QList<QPair<QString, QString>>;
    QCOMPARE(service()->logins(), (secondForm ? Logins() : Logins{{account.username, account.password}}));
}

void TestCampusCard::overwriteTouchesOnlyWhatItHoldsAlone()
{
    QString alone = QString::fromUtf8("s3cr\xc3\xa9t");
    // constData() does not detach, so this is the address of the string's own buffer. Finding the
    // same address after overwrite shows that the characters were replaced in place, not in a
    // fresh copy with the old buffer left as it was.
    const QChar* buffer = alone.constData();
    QVERIFY(SecureStore::overwrite(alone));
    QCOMPARE(alone.constData(), buffer);
    // The seven bytes decode to six UTF-16 units, as the accented letter takes two bytes.
    // Overwriting keeps the length and puts a null character in each place; wipe then makes the
    // string empty as well.
    QCOMPARE(alone, QString(6, QChar(0)));
    SecureStore::wipe(alone);
    QVERIFY(alone.isEmpty());

    // A buffer shared with another string is the other's as well: it is let go, not written.
    QString original = QString::fromUtf8("shared");
    QString copy = original;
    // The return value tells whether the buffer was written. Here it is shared, so the answer is
    // false and wipe merely drops the copy's reference. That makes original the single holder
    // again, which the second overwrite of it depends on.
    QVERIFY(!SecureStore::overwrite(copy));
    SecureStore::wipe(copy);
    QVERIFY(copy.isEmpty());
    QCOMPARE(original, QStringLiteral("shared"));
    // Now the only holder.
    QVERIFY(SecureStore::overwrite(original));
    QCOMPARE(original, QString(6, QChar(0)));

    // A literal lives in read-only data: writing it would crash.
    QString literal = QStringLiteral("literal");
    QVERIFY(!SecureStore::overwrite(literal));
    QCOMPARE(literal, QStringLiteral("literal"));
    QString empty;
    // An empty string has nothing to write, so false here is not an error.
    QVERIFY(!SecureStore::overwrite(empty));
}

// Begins without a stored balance, which is what makes the card start in PressToConfig. Layout and
// texts are checked first, then that merely showing the card sent no request, and last that a
// press loads the login page and asks.
void TestCampusCard::firstStart()
{
    CamiproWidget card(nullptr);
    // The size the card has on the dashboard, which the dashboard test checks. The icon's place
    // depends on it: 40 pixels wide at x 171 it ends at 211, 10 short of the right edge.
    card.resize(221, 149);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QCOMPARE(card.objectName(), QStringLiteral("camiprowidget"));
    QVERIFY(card.styleSheet().contains(QLatin1String("QFrame#camiprowidget")));
    QCOMPARE(card.currentState(), int(CamiproWidget::PressToConfig));

    const CardParts p = partsOf(card);
    QVERIFY(p.caption && p.balance && p.info && p.icon);
    QCOMPARE(p.caption->text(), QStringLiteral("Camipro"));
    QCOMPARE(p.caption->objectName(), QStringLiteral("caption"));
    QCOMPARE(p.balance->objectName(), QStringLiteral("balance"));
    QCOMPARE(p.info->objectName(), QStringLiteral("info"));
    QCOMPARE(p.info->text(), QStringLiteral("Press to configure."));
    QVERIFY(p.info->wordWrap());
    QCOMPARE(p.info->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(p.info->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QVERIFY(p.balance->isHidden());
    QVERIFY(p.icon->isHidden());
    QCOMPARE(p.icon->size(), QSize(40, 40));
    QVERIFY(p.icon->hasScaledContents());
    QCOMPARE(p.icon->pos(), QPoint(171, 5));

    auto* grid = qobject_cast<QGridLayout*>(card.layout());
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(p.caption), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 2}));
    grid->getItemPosition(grid->indexOf(p.balance), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({1, 0, 1, 2}));
    QCOMPARE(grid->itemAt(grid->indexOf(p.balance))->alignment(), Qt::AlignCenter);
    QCOMPARE(server.requestLog(), QStringList());

    // The first press goes to the service, and its login page asks for the credentials.
    CredentialDialogs dialogs({{QString(), QString(), false, false}});
    // The press is handled at once, so Updating can be checked on the next line. The dialog opens
    // only after the login page has arrived, hence the long wait for it.
    pressCard(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 1, UpdateWait);
    QCOMPARE(dialogs.seen.at(0).parent, &card);
    QCOMPARE(dialogs.seen.at(0).username, QString());
    QCOMPARE(dialogs.seen.at(0).password, QString());
    // Closing the dialog ends the update where it began, as there is no balance to show. The
    // request log holds the single GET, so nothing was posted and no logout was sent.
    QTRY_COMPARE(card.currentState(), int(CamiproWidget::PressToConfig));
    QCOMPARE(server.requestLog(), QStringList{"GET /client/iphone"});
    QCOMPARE(dialogs.problems(), QString());
}

// Drives the card by calling its state methods directly, without a page load, and checks after
// each step which labels are visible. A state must also undo the one before it: the error removes
// the animation, and the return to normal brings the balance back.
void TestCampusCard::stateDisplays()
{
    const QDateTime read(QDate(2011, 3, 7), QTime(14, 3));
    seedBalance(1250, read);
    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    card.resize(221, 149);
    card.show();
    const CardParts p = partsOf(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(p.balance->text(), QStringLiteral("12.50 CHF"));
    QVERIFY(p.balance->isVisible());
    QCOMPARE(p.info->text(), QStringLiteral("Last updated 7 March, 14:03.\nPress to update."));
    QVERIFY(p.icon->isHidden());

    card.goUpdating();
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
    QCOMPARE(p.info->text(), QStringLiteral("Updating...\nPress to abort."));
    QVERIFY(p.balance->isHidden());
    QVERIFY(p.icon->isVisible());
    QVERIFY(p.icon->movie());
    QCOMPARE(p.icon->movie()->fileName(), QStringLiteral(":/images/loading.gif"));
    QCOMPARE(p.icon->movie()->state(), QMovie::Running);

    // Started before goError(), so the measured time covers the whole display. With 100 ms the
    // lower bound is 95 ms, and the upper one is 2100 ms for a busy machine.
    QElapsedTimer clock;
    clock.start();
    card.goError();
    QCOMPARE(card.currentState(), int(CamiproWidget::Error));
    QCOMPARE(p.info->text(), QStringLiteral("Loading failed !"));
    QVERIFY(p.balance->isHidden());
    QVERIFY(p.icon->isVisible());
    QVERIFY(!p.icon->movie());
    QCOMPARE(p.icon->pixmap().toImage(), QPixmap(":/images/warning.png").toImage());
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), ShortErrorDisplayMs + 2000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= ShortErrorDisplayMs * 95 / 100);
    QCOMPARE(p.balance->text(), QStringLiteral("12.50 CHF"));

    // The user's card shows its error for 5 s.
    CamiproWidget users(nullptr);
    users.goError();
    QCOMPARE(statusOf(users)->errorDisplayMs(), 5000);
    QVERIFY(statusOf(users)->errorDisplayPending());
    // Starting an update must cancel the pending end of the error display; otherwise the timer
    // would switch the card back to the balance in the middle of the load.
    users.goUpdating();
    QVERIFY(!statusOf(users)->errorDisplayPending());

    // Without a date the balance shows alone.
    QSettings().remove(QStringLiteral("camipro_date"));
    // The date is read from the settings when the state is entered, so the same card shows the
    // change. The log check compares the whole message, which must therefore keep its exact
    // wording.
    card.goNormal();
    QCOMPARE(p.info->text(), QString());
    QVERIFY(capturedLog.contains(QStringLiteral("goNormal() called, but no camipro_date !")));

    // Without a balance, normal means "press to configure".
    QSettings().remove(QStringLiteral("camipro_balance"));
    CamiproWidget none(nullptr);
    none.goNormal();
    QCOMPARE(none.currentState(), int(CamiproWidget::PressToConfig));
}

void TestCampusCard::frenchTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(":/translations/Velmora_fr.qm"));
    // Installed before any card is built, since the card sets its first texts in its constructor.
    // The default locale is changed too, because the month's name comes from it and not from the
    // translation file.
    QCoreApplication::installTranslator(&translator);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Switzerland));
    // A failing QCOMPARE returns from the function at once. The guard takes the translator and the
    // locale back on that way as well; without it, the translator would be destroyed while
    // installed and the later tests would compare English texts with French ones.
    auto restore = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&translator);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    });

    CamiproWidget fresh(nullptr);
    const CardParts f = partsOf(fresh);
    QCOMPARE(f.caption->text(), QStringLiteral("Camipro"));
    QCOMPARE(f.info->text(), QStringLiteral("Appuyer pour actualiser"));
    fresh.goUpdating();
    QCOMPARE(f.info->text(), QStringLiteral("Actualisation...\nAppuyer pour arr\u00eater."));
    fresh.goError();
    QCOMPARE(f.info->text(), QStringLiteral("Echec du chargement !"));
    // A network that reports itself out of reach, so that onReload shows the offline text at once.
    // No request is needed to see it.
    FakeReachability network(false);
    NetworkWatcher watcher(&network);
    CamiproWidget offline(nullptr, ShortErrorDisplayMs, false, &watcher);
    offline.onReload();
    QCOMPARE(partsOf(offline).info->text(), QStringLiteral("Hors ligne"));

    // 305 cents check the zero after the point, "3.05 CHF". The day in August checks a month name
    // with an accent, and 09:05 the leading zeros of the time.
    seedBalance(305, QDateTime(QDate(2011, 8, 15), QTime(9, 5)));
    CamiproWidget card(nullptr);
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("3.05 CHF"));
    QCOMPARE(partsOf(card).info->text(), QStringLiteral("Dernier chargement 15 ao\u00fbt, 09:05.\nAppuyer pour mettre \u00e0 jour."));

    QString username, password;
    bool validated = true;
    GasparDialog dialog(&username, &password, &validated, nullptr);
    const DialogParts d = partsOf(&dialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    QCOMPARE(qobject_cast<QLabel*>(cell(grid, 0, 0))->text(), QStringLiteral("Nom d'utilisateur :"));
    QCOMPARE(qobject_cast<QLabel*>(cell(grid, 1, 0))->text(), QStringLiteral("Mot de passe :"));
    QCOMPARE(d.remember->text(), QStringLiteral("M\u00e9moriser mot de passe"));
    QCOMPARE(d.warning->text(), QStringLiteral("Attention, l'enregistrement du mot de passe n'est pas s\u00e9curis\u00e9 !"));
    QCOMPARE(d.validate->text(), QStringLiteral("Valider"));
    QVERIFY(d.storeAbsent->text().startsWith(QStringLiteral("Le mot de passe ne peut pas \u00eatre m\u00e9moris\u00e9")));
}

void TestCampusCard::dashboard()
{
    // Written before the window is built, so that its constructor already finds it.
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    Window window;
    window.resize(800, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* card = window.dashboard()->findChild<CamiproWidget*>();
    QVERIFY(card);
    QCOMPARE(card->currentState(), int(CamiproWidget::PressToConfig));
    {
        // A dashboard of its own at a fixed size, to check the card's place: from x 578 with width
        // 221 it ends at 799, one short of the 800. The block destroys it before the menu part,
        // which is about the window's own card.
        Schedule schedule(QVector<Event>(), nullptr);
        RestoDownloader restaurants;
        HomeWidget home(&schedule, &restaurants, nullptr);
        home.resize(800, 424);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QCOMPARE(home.findChild<CamiproWidget*>()->geometry(), QRect(578, 261, 221, 149));
    }

    // The menu entry forgets the password and logs in again, whatever the card shows.
    storePassword(QStringLiteral("remembered one"));
    secrets << QStringLiteral("remembered one");
    QAction* settingsAction = nullptr;
    // Found by its visible text, since the test has no other access to the action. A renamed entry
    // fails at the check below instead of triggering nothing.
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == QLatin1String("Camipro settings"))
            settingsAction = action;
    }
    QVERIFY(settingsAction);
    CredentialDialogs dialogs({{QString(), QString(), false, false}});
    settingsAction->trigger();
    QCOMPARE(card->currentState(), int(CamiproWidget::Updating));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 1, UpdateWait);
    QCOMPARE(dialogs.seen.at(0).password, QString());
    QCOMPARE(storedPassword(), QString());
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::dialogFirstUse()
{
    // Starts from values the dialog must not show or keep as they are: the fields have to stay
    // empty, the flag has to turn false in the constructor, and the two strings may change only on
    // "Validate".
    QString username = QStringLiteral("caller's");
    QString password = QStringLiteral("untouched");
    bool validated = true;
    GasparDialog dialog(&username, &password, &validated, nullptr);
    QVERIFY(!validated);
    dialog.show();
    // Serves as a wait as well as a check: the dialog's own read was started before this one, so
    // its answer has been handled when this returns and the fields are final.
    QCOMPARE(storedPassword(), QString());
    const DialogParts p = partsOf(&dialog);
    QVERIFY(p.username && p.password && p.remember && p.warning && p.validate && p.storeAbsent);
    QCOMPARE(p.username->text(), QString());
    QCOMPARE(p.password->text(), QString());
    QCOMPARE(p.password->echoMode(), QLineEdit::Password);
    QVERIFY(!p.remember->isChecked());
    QVERIFY(p.warning->isHidden());
    QVERIFY(p.warning->font().bold());
    QVERIFY(p.storeAbsent->isHidden());
    QCOMPARE(p.validate->text(), QStringLiteral("Validate"));
    QCOMPARE(p.remember->text(), QStringLiteral("Remember password"));
    QCOMPARE(p.warning->text(), QStringLiteral("Remembering password may be unsafe !"));
    QVERIFY(dialog.windowTitle().isEmpty() || dialog.windowTitle() == QCoreApplication::applicationName());

    // The warning follows the toggling of the box. dialogRemembersAndForgets covers the other
    // half: a box that is checked because of a stored setting shows no warning.
    p.remember->setChecked(true);
    QVERIFY(p.warning->isVisible());
    p.remember->setChecked(false);
    QVERIFY(p.warning->isHidden());

    // Taken as typed: spaces stay, empty is accepted.
    p.username->setText(QStringLiteral(" spaced "));
    // The click writes the caller's strings, the flag and the settings before it returns, and
    // hides the dialog. The empty password is passed on like any other.
    p.validate->click();
    QVERIFY(validated);
    QVERIFY(dialog.isHidden());
    QCOMPARE(username, QStringLiteral(" spaced "));
    QCOMPARE(password, QString());
    QCOMPARE(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral(" spaced "));
    QCOMPARE(QSettings().value(QStringLiteral("remember_password")).toBool(), false);
}

// Three dialogs in a row share nothing but the settings and the store: the first remembers, the
// second shows what was kept and forgets it, the third finds nothing. Each is destroyed before the
// next opens.
void TestCampusCard::dialogRemembersAndForgets()
{
    const QString secret = QStringLiteral("s3cret \u00e9t\u00e9");
    secrets << secret;
    {
        QString username, password;
        bool validated = false;
        GasparDialog dialog(&username, &password, &validated, nullptr);
        dialog.show();
        const DialogParts p = partsOf(&dialog);
        p.username->setText(QStringLiteral("student"));
        p.password->setText(secret);
        p.remember->setChecked(true);
        p.validate->click();
        QVERIFY(validated);
        QCOMPARE(password, secret);
    }
    // The dialog that started the write is already gone here, so this also shows that a store
    // operation outlives the dialog that asked for it.
    QCOMPARE(storedPassword(), secret);
    QCOMPARE(QSettings().value(QStringLiteral("remember_password")).toBool(), true);
    {
        // The next dialog shows what was kept, the password as dots, and no warning until the box
        // is toggled.
        QString username, password;
        bool validated = false;
        GasparDialog dialog(&username, &password, &validated, nullptr);
        dialog.show();
        QCOMPARE(storedPassword(), secret);
        const DialogParts p = partsOf(&dialog);
        QCOMPARE(p.username->text(), QStringLiteral("student"));
        QCOMPARE(p.password->text(), secret);
        QCOMPARE(p.password->echoMode(), QLineEdit::Password);
        QVERIFY(p.remember->isChecked());
        QVERIFY(p.warning->isHidden());
        // Unchecking the box concerns only what is kept. The caller still gets the password for
        // this login, while the store is emptied.
        p.remember->setChecked(false);
        p.validate->click();
        QCOMPARE(password, secret);
    }
    QCOMPARE(storedPassword(), QString());
    {
        QString username, password;
        bool validated = false;
        GasparDialog dialog(&username, &password, &validated, nullptr);
        dialog.show();
        QCOMPARE(storedPassword(), QString());
        QCOMPARE(partsOf(&dialog).password->text(), QString());
        QVERIFY(!partsOf(&dialog).remember->isChecked());
    }
}

void TestCampusCard::dialogMovesLegacyPassword_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("box checked: into the secure store") << true;
    QTest::newRow("box unchecked: erased") << false;
}

// The password starts in the settings in clear. The dialog shows it, since the store has none, and
// on "Validate" moves it to the store or drops it, depending on the box. The entry in the settings
// is emptied in both cases.
void TestCampusCard::dialogMovesLegacyPassword()
{
    QFETCH(bool, remember);
    const QString legacy = QStringLiteral("old clear one");
    // An older version left it in clear; the test of the settings after the test must pass.
    QSettings().setValue(QStringLiteral("password"), legacy);

    QString username, password;
    bool validated = false;
    GasparDialog dialog(&username, &password, &validated, nullptr);
    dialog.show();
    QCOMPARE(storedPassword(), QString());
    const DialogParts p = partsOf(&dialog);
    QCOMPARE(p.password->text(), legacy);
    p.remember->setChecked(remember);
    p.validate->click();
    QCOMPARE(password, legacy);
    QCOMPARE(QSettings().value(QStringLiteral("password")).toString(), QString());
    // The key stays with an empty value instead of being removed. Together with the line above,
    // this tells an emptied entry from one that was deleted.
    QVERIFY(QSettings().contains(QStringLiteral("password")));
    QCOMPARE(storedPassword(), remember ? legacy : QString());
    secrets << legacy;
}

void TestCampusCard::dialogClosedWithoutValidating()
{
    storePassword(QStringLiteral("kept"));
    secrets << QStringLiteral("kept");
    QSettings().setValue(QStringLiteral("username"), QStringLiteral("student"));
    QString username = QStringLiteral("mine");
    QString password = QStringLiteral("mine too");
    bool validated = true;
    // The last field is false, so "other" is not typed. If the dialog took over anything on
    // closing, the kept values below would differ.
    CredentialDialogs dialogs({{QStringLiteral("other"), QStringLiteral("other"), false, false}});
    {
        GasparDialog dialog(&username, &password, &validated, nullptr);
        // exec() blocks in its own event loop, in which the queued answer runs and rejects the
        // dialog. The block then destroys it before the results are looked at.
        dialog.exec();
    }
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.seen.at(0).password, QStringLiteral("kept"));
    QVERIFY(!validated);
    QCOMPARE(username, QStringLiteral("mine"));
    QCOMPARE(password, QStringLiteral("mine too"));
    QCOMPARE(QSettings().value(QStringLiteral("username")).toString(), QStringLiteral("student"));
    QCOMPARE(storedPassword(), QStringLiteral("kept"));
}

void TestCampusCard::dialogLetsGoOfWhatItHeld_data()
{
    QTest::addColumn<bool>("validate");
    QTest::addColumn<bool>("closeAtOnce");  // before the secure store answers
    QTest::newRow("validated") << true << false;
    QTest::newRow("closed without validating") << false << false;
    QTest::newRow("closed before the store answered") << false << true;
}

// Once closed, the dialog keeps neither what was typed nor what the store gave; the caller gets
// a password of its own, shared with nothing the dialog holds.
void TestCampusCard::dialogLetsGoOfWhatItHeld()
{
    QFETCH(bool, validate);
    QFETCH(bool, closeAtOnce);
    const QString remembered = QStringLiteral("remembered one");
    const QString typed = QStringLiteral("typed one");
    secrets << remembered << typed;
    storePassword(remembered);
    QSettings().setValue(QStringLiteral("username"), QStringLiteral("student"));

    QString username, password;
    bool validated = false;
    GasparDialog dialog(&username, &password, &validated, nullptr);
    const DialogParts p = partsOf(&dialog);
    dialog.show();
    if (closeAtOnce) {
        // Follows show() without a turn of the event loop, so the store's answer cannot have come
        // yet. The read after it waits until that late answer has been delivered, and the empty
        // fields below show that the closed dialog did not take it in.
        dialog.reject();
        QCOMPARE(storedPassword(), remembered);
    } else {
        QCOMPARE(storedPassword(), remembered);
        QCOMPARE(p.password->text(), remembered);
        p.password->setText(typed);
        if (validate)
            p.validate->click();
        else
            dialog.reject();
    }
    QVERIFY(dialog.isHidden());
    QCOMPARE(validated, validate);
    QCOMPARE(p.password->text(), QString());
    QCOMPARE(p.username->text(), QString());
    QCOMPARE(password, validate ? typed : QString());
    // A detached string is the sole holder of its buffer. SecureStore::overwrite writes only such
    // a buffer, so a password still shared with the dialog could not be erased by the caller
    // later.
    if (validate)
        QVERIFY(password.isDetached());
}

void TestCampusCard::loginReadsBalance_data()
{
    QTest::addColumn<Account>("account");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("balance");
    QTest::newRow("first account") << CampusCardService::firstAccount() << false << "12.50 CHF";
    QTest::newRow("second account, remembered") << CampusCardService::secondAccount() << true << "42.05 CHF";
}

// Goes through two whole updates of one card: the first asks and logs in, the second logs in again
// from the password held in memory. It also holds for the row that does not remember, where the
// store stays empty.
void TestCampusCard::loginReadsBalance()
{
    QFETCH(Account, account);
    QFETCH(bool, remember);
    QFETCH(QString, balance);

    CamiproWidget card(nullptr);
    card.resize(221, 149);
    card.show();
    CredentialDialogs dialogs({loginAs(account, remember)});
    // One second of margin on both sides, so that a stored time of coarser resolution than the
    // clock still falls within the limits.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    pressCard(card);
    // No balance was seeded, so the card began in PressToConfig and Normal can only mean that a
    // balance was read. Tests that seed one rely instead on the reload switching to Updating at
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(dialogs.problems(), QString());
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(service()->logins(), (QList<QPair<QString, QString>>{{account.username, account.password}}));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("camipro_balance")).toInt(), account.balanceCents);
    const QDateTime read = settings.value(QStringLiteral("camipro_date")).toDateTime();
    QVERIFY(read >= before && read <= after);
    const CardParts p = partsOf(card);
    QCOMPARE(p.balance->text(), balance);
    QCOMPARE(p.info->text(), lastUpdatedText(read));
    QVERIFY(p.icon->isHidden());
    QCOMPARE(settings.value(QStringLiteral("username")).toString(), account.username);
    QCOMPARE(storedPassword(), remember ? account.password : QString());

    // Logged out at the end, and the next update logs in again without asking.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    QCOMPARE(service()->openSessions(), 0);
    QCOMPARE(card.currentStep(), int(CamiproWidget::LogoutPage));
    QTRY_VERIFY(server.requestLog().contains(QStringLiteral("GET /client/iphone/?logout")));
    pressCard(card);
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 2, UpdateWait);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(service()->logins().size(), 2);
    // Each update is exactly three requests: the login page, the posted form and the logout. A
    // further load, or a login that is skipped, changes the list.
    QCOMPARE(server.requestLog(),
             QStringList({"GET /client/iphone", "POST /client/iphone", "GET /client/iphone/?logout",
                          "GET /client/iphone", "POST /client/iphone", "GET /client/iphone/?logout"}));
}

// A press while the logout page of the last update still loads: the new update waits for it,
// since a page replaced in the last moments of its load may hand in its own document instead.
void TestCampusCard::updateDuringLogoutWaitsForIt()
{
    const Account account = CampusCardService::firstAccount();
    QVERIFY(server.setOption(QStringLiteral("campuscard"), QStringLiteral("logout_delay_ms"), QStringLiteral("1500")));
    CamiproWidget card(nullptr);
    card.resize(221, 149);
    card.show();
    CredentialDialogs dialogs({loginAs(account, false)});
    QElapsedTimer clock;
    clock.start();
    // -1 stands for "not seen yet". The handler notes the first logout once, and after it the
    // first request for the login page, so the entry of the first update is not taken for that of
    // the second.
    qint64 firstLogoutAt = -1;
    qint64 secondEntryAt = -1;
    connect(&server, &CampusSim::Server::requestReceived, &card, [&](const QString& line) {
        if (line.endsWith(QLatin1String("?logout")) && firstLogoutAt < 0)
            firstLogoutAt = clock.elapsed();
        else if (line == QLatin1String("GET /client/iphone") && firstLogoutAt >= 0 && secondEntryAt < 0)
            secondEntryAt = clock.elapsed();
    });
    pressCard(card);
    // The service counts the logout when it receives it and holds the answer back, so the card is
    // already Normal while its logout page still loads. That is the moment the second press has to
    // fall into.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));

    // The logout's answer is held back: the update shows it is on its way and asks for nothing
    // before that answer came, which cannot be sooner than it was held back.
    pressCard(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
    QTRY_VERIFY_WITH_TIMEOUT(secondEntryAt >= 0, UpdateWait);
    // Both times are taken where the requests arrive. If the second update had replaced the
    // loading page, its entry would come soon after the press and the difference would stay well
    // below 1500 ms.
    QVERIFY2(secondEntryAt - firstLogoutAt >= 1500, qPrintable(QString::number(secondEntryAt - firstLogoutAt)));
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 2, UpdateWait);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(service()->logins().size(), 2);
    QCOMPARE(server.requestLog(),
             QStringList({"GET /client/iphone", "POST /client/iphone", "GET /client/iphone/?logout",
                          "GET /client/iphone", "POST /client/iphone", "GET /client/iphone/?logout"}));
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::pagesStopWhenTheSessionEnds_data()
{
    QTest::addColumn<QString>("option");  // a switch of the service, "key=value", or empty
    QTest::addColumn<QString>("dialog");  // how the credentials dialog is answered: "validate", "close", or not shown
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("logouts");
    QTest::addColumn<int>("pagesPinging");  // how many of the session's pages ran their scripts
    // Three pages take part in a complete session: login, status and logout. The two rows below
    // end on the login page, so one page is enough there, and no logout is due because nobody
    // logged in.
    QTest::newRow("after the logout") << QString() << "validate" << int(CamiproWidget::Normal) << 1 << 3;
    QTest::newRow("dialog closed") << QString() << "close" << int(CamiproWidget::Normal) << 0 << 1;
    QTest::newRow("no login form to fill") << "second_form=true" << QString() << int(CamiproWidget::Error) << 0 << 1;
}

// However the session ends, the scripts of its last page stop with it.
void TestCampusCard::pagesStopWhenTheSessionEnds()
{
    QFETCH(QString, option);
    QFETCH(QString, dialog);
    QFETCH(int, state);
    QFETCH(int, logouts);
    QFETCH(int, pagesPinging);
    if (!option.isEmpty())
        QVERIFY(server.setOption(QStringLiteral("campuscard"), option.section(QLatin1Char('='), 0, 0),
                                 option.section(QLatin1Char('='), 1)));
    // Counts the requests that the injected script sends from every page it runs in. A page that
    // goes on running after the session would keep this number growing.
    int pings = 0;
    connect(&server, &CampusSim::Server::requestReceived, this, [&pings](const QString& line) {
        if (line.startsWith(QLatin1String("GET /ping")))
            ++pings;
    });
    server.setPageScript(QStringLiteral("campuscard"), TestSupport::pingingScript());
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));
    // Built with the normal 5 s error display, unlike most tests of failures, so that the Error
    // state of the last row lasts long enough to be seen.
    CamiproWidget card(nullptr);
    Answer answer = loginAs(CampusCardService::firstAccount());
    answer.validate = dialog == QLatin1String("validate");
    CredentialDialogs dialogs(dialog.isEmpty() ? QList<Answer>() : QList<Answer>{answer});
    card.onReload();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), state, UpdateWait);
    // The logout follows the balance on the card.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), logouts, UpdateWait);
    if (logouts > 0)
        QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
    // The session's pages ran their scripts (each at least its own start), and the last page's
    // stopped with the session.
    QTRY_VERIFY_WITH_TIMEOUT(pings >= pagesPinging, UpdateWait);
    // The wait above makes sure that the script ran at all. Without it, a page that never pinged
    // would count as one that stopped.
    QVERIFY2(TestSupport::fallsQuiet([&pings] { return pings; }), qPrintable(QString::number(pings)));
    QCOMPARE(dialogs.problems(), QString());
    // The lambda refers to the local counter while its context object, the test itself, lives on.
    // Left connected, it would write to a dead variable at the next ping.
    disconnect(&server, &CampusSim::Server::requestReceived, this, nullptr);
}

// The campus login may be served from the institution's host, where the card follows it.
void TestCampusCard::loginOnTheInstitutionHost()
{
    CampusSim::Server institution;
    QVERIFY(institution.start());
    // The setting names one file, so the certificates of both servers are joined in it. With only
    // one of them, either the redirect's target or the status page would fail to load.
    const QString both = dataDir.filePath(QStringLiteral("both.pem"));
    QFile file(both);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TestSupport::readAll(server.certificateFile()) + TestSupport::readAll(institution.certificateFile()));
    file.close();
    QSettings().setValue(QStringLiteral("tls/trusted_certificates"), both);
    // Adds the second server to the hosts that may receive credentials. Without it the card would
    // refuse to fill the form, as in the row "login page of another server" of faultsEndTheUpdate.
    QSettings().setValue(QStringLiteral("hosts/institution"), institution.httpsHost());
    QVERIFY(server.setOption(QStringLiteral("campuscard"), QStringLiteral("login_redirect"),
                             institution.httpsUrl(QStringLiteral("/client/iphone")).toString()));
    auto* login = static_cast<CampusCardService*>(institution.service(QStringLiteral("campuscard")));
    QVERIFY(login);

    const Account account = CampusCardService::firstAccount();
    CamiproWidget card(nullptr);
    CredentialDialogs dialogs({loginAs(account)});
    card.onReload();
    // Waits for any end of the update and compares afterwards, so a failure shows the state
    // reached at once instead of after the full minute.
    QTRY_VERIFY_WITH_TIMEOUT(card.currentState() != CamiproWidget::Updating, UpdateWait);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    // The login is recorded by the second server and the logout by the first, which shows that the
    // card went to the institution for the form and came back for the rest.
    QCOMPARE(login->logins(), (QList<QPair<QString, QString>>{{account.username, account.password}}));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::awkwardCredentialsArriveUnchanged_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("arrives");
    // A text field drops line breaks from what it is given: that is the field's rule, not the
    // script's, and the rest still arrives.
    const QStringList plain = {
        QStringLiteral("it's"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("back\\slash\\\\"),
        QStringLiteral("a\u2028line\u2029separator"),
        QStringLiteral("</script><script>document.title='x'</script>"),
        QStringLiteral("';document.title='x';//"),
        QStringLiteral("  spaces kept  "),
        QStringLiteral("100%+&=?#"),
        QStringLiteral("smile \U0001F600 \u00e9t\u00e9"),
    };
    // Runs in parallel with the list above: name i belongs to value i, and both hold nine entries.
    // Add to both, as the loop takes its count from the values.
    const char* const names[] = {"single quote", "double quotes", "backslashes", "line separators",
                                 "end of script", "script injection", "spaces", "form encoding",
                                 "beyond the basic plane"};
    for (int i = 0; i < plain.size(); ++i)
        QTest::newRow(names[i]) << QStringLiteral("user%1").arg(i) << plain.at(i) << plain.at(i);
    // The one row in which the typed and the arriving password differ: the two kinds of line break
    // vanish and "onetwothree" is left.
    QTest::newRow("line breaks") << "breaks" << "one\ntwo\r\nthree" << "onetwothree";
    QTest::newRow("awkward user name") << "o'hara\\\"</script>" << "plain" << "plain";
}

void TestCampusCard::awkwardCredentialsArriveUnchanged()
{
    QFETCH(QString, username);
    QFETCH(QString, typed);
    QFETCH(QString, arrives);
    secrets << typed << arrives;
    // The account expects the password as it should arrive. Its 777 cents are used by neither of
    // the standard accounts, so "7.77 CHF" can only come from a login with these credentials.
    service()->setAccount({username, arrives, 777});

    CamiproWidget card(nullptr);
    CredentialDialogs dialogs({{username, typed, false, true}});
    card.onReload();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
    QCOMPARE(service()->logins(), (QList<QPair<QString, QString>>{{username, arrives}}));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("7.77 CHF"));
    QCOMPARE(dialogs.problems(), QString());
    // Over before the next test: a logout still on its way would reach the service during it.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
}

void TestCampusCard::refusedLoginIsNotRepeated()
{
    const Account account = CampusCardService::firstAccount();
    storePassword(QStringLiteral("wrong remembered"));
    secrets << QStringLiteral("wrong remembered");
    seedBalance(500, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));
    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    QSignalSpy errorEnded(statusOf(card), &StatusIcon::errorDisplayEnded);
    // The first answer submits the wrong password and has it remembered, the second types the
    // right one. A card that repeated the first login by itself would show up in the count of
    // logins, and one that asked too early in the dialogs.
    CredentialDialogs dialogs({{account.username, QStringLiteral("wrong remembered"), true, true},
                            {account.username, account.password, false, true}});
    card.onReload();
    QVERIFY(errorDisplayEnded(errorEnded));
    // A refused login still ends with a logout, and the count of logins stays at one after it: the
    // service records the refused attempt too.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    QCOMPARE(service()->logins().size(), 1);
    QVERIFY(capturedLog.contains(QStringLiteral("Bad page.")));
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("5.00 CHF"));
    QCOMPARE(service()->logins().size(), 1);

    // The refused password is not tried again: the next update asks, with the remembered one
    // (still there until "Camipro settings") in the field.
    pressCard(card);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 2, UpdateWait);
    QCOMPARE(dialogs.seen.at(1).password, QStringLiteral("wrong remembered"));
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
    QCOMPARE(service()->logins().size(), 2);
    QCOMPARE(dialogs.problems(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 2, UpdateWait);
}

void TestCampusCard::wholeFrancsAreAnError()
{
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));
    // The status page then shows an amount without cents, which balanceCents answers with -1. The
    // card treats that as a failed update, keeps the stored balance and still logs out.
    QVERIFY(server.setOption(QStringLiteral("campuscard"), QStringLiteral("whole_francs"), QStringLiteral("true")));
    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    QSignalSpy errorEnded(statusOf(card), &StatusIcon::errorDisplayEnded);
    CredentialDialogs dialogs({loginAs(CampusCardService::firstAccount())});
    card.onReload();
    QVERIFY(errorDisplayEnded(errorEnded));
    QVERIFY(capturedLog.contains(QStringLiteral("regexp not found !")));
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    QCOMPARE(service()->openSessions(), 0);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("9.90 CHF"));
    QCOMPARE(QSettings().value(QStringLiteral("camipro_balance")).toInt(), 990);
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::cancelledDialogSubmitsNothing()
{
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));
    CamiproWidget card(nullptr);
    // Names a user, a password and the checked box, then closes the dialog. None of it may have an
    // effect: no request after the login page, nothing in the store and no user name in the
    // settings.
    CredentialDialogs dialogs({{QStringLiteral("x"), QStringLiteral("y"), true, false}});
    card.onReload();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 1, UpdateWait);
    QTRY_COMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("9.90 CHF"));
    QCOMPARE(service()->logins().size(), 0);
    QCOMPARE(server.requestLog(), QStringList{"GET /client/iphone"});
    QCOMPARE(storedPassword(), QString());
    QVERIFY(!QSettings().contains(QStringLiteral("username")));
}

void TestCampusCard::pressWhileUpdatingAborts()
{
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));
    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    card.resize(221, 149);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    server.setFault(QStringLiteral("campuscard"), CampusSim::Fault::Slow);
    // Far longer than the test needs, so the load is certain to be unfinished when the second
    // press aborts it.
    server.setSlowDelayMs(20000);
    QSignalSpy received(&server, &CampusSim::Server::requestReceived);
    CredentialDialogs dialogs;

    // A press in the error display starts an update, and the return to the balance after the
    // error's time does not come.
    card.goError();
    pressCard(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
    // The request may arrive before or after this line, and wait() sees only later ones, so the
    // count is tested first.
    QVERIFY(received.count() > 0 || received.wait(UpdateWait));
    // Lets the time of the error display pass by a full second. If the press had not cancelled its
    // timer, the card would have left Updating by now.
    QTest::qWait(ShortErrorDisplayMs + 1000);
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));

    pressCard(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    const CardParts p = partsOf(card);
    QVERIFY(p.icon->isHidden());
    QCOMPARE(p.balance->text(), QStringLiteral("9.90 CHF"));
    QCOMPARE(server.requestLog(), QStringList{"GET /client/iphone"});
    QCOMPARE(dialogs.problems(), QString());
    // Aborting is the user's choice and not a failure: the stopped load must not be handled as
    // one, which would put the error over the balance.
    QVERIFY(!capturedLog.contains(QStringLiteral("onPageLoaded(false)")));
}

void TestCampusCard::camiproSettingsForgetsPassword()
{
    const Account account = CampusCardService::firstAccount();
    Schedule schedule(QVector<Event>(), nullptr);
    RestoDownloader restaurants;
    HomeWidget home(&schedule, &restaurants, nullptr);
    auto* card = home.findChild<CamiproWidget*>();
    QVERIFY(card);
    CredentialDialogs dialogs({loginAs(account, true), {QString(), QString(), false, false}});
    card->onReload();
    QTRY_COMPARE_WITH_TIMEOUT(card->currentState(), int(CamiproWidget::Normal), UpdateWait);
    QCOMPARE(storedPassword(), account.password);
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);

    // Must drop the password held in memory as well as the stored one. With the first left, the
    // update would log in without asking, as the second press in loginReadsBalance does, and no
    // second dialog would open.
    home.setCamipro();
    QCOMPARE(card->currentState(), int(CamiproWidget::Updating));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 2, UpdateWait);
    QCOMPARE(dialogs.seen.at(1).username, account.username);
    QCOMPARE(dialogs.seen.at(1).password, QString());
    QCOMPARE(storedPassword(), QString());
    QCOMPARE(QSettings().value(QStringLiteral("username")).toString(), account.username);
    QTRY_COMPARE(card->currentState(), int(CamiproWidget::Normal));
    QCOMPARE(service()->logins().size(), 1);
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::autoUpdateAtStart_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("legacy");
    QTest::addColumn<bool>("updates");
    // Updating at start needs both the flag and a password from an earlier run, either in the
    // store or still in the settings. Without one, a dialog would open that nobody asked for.
    QTest::newRow("auto update, nothing remembered") << true << QString() << QString() << false;
    QTest::newRow("auto update, remembered") << true << "remembered one" << QString() << true;
    QTest::newRow("auto update, left in the settings") << true << QString() << "legacy one" << true;
    QTest::newRow("remembered, no auto update") << false << "remembered one" << QString() << false;
}

void TestCampusCard::autoUpdateAtStart()
{
    QFETCH(bool, autoUpdate);
    QFETCH(QString, remembered);
    QFETCH(QString, legacy);
    QFETCH(bool, updates);
    secrets << remembered << legacy;
    QSettings settings;
    // The dashboard tells the card whether it updates by itself: the setting is not the card's
    // to read.
    settings.setValue(QStringLiteral("auto_update"), !autoUpdate);
    if (!remembered.isEmpty())
        storePassword(remembered);
    if (!legacy.isEmpty())
        settings.setValue(QStringLiteral("password"), legacy);
    settings.setValue(QStringLiteral("username"), CampusCardService::firstAccount().username);
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));

    // The password in memory is empty at start: the dialog opens with the remembered one in it.
    CredentialDialogs dialogs(updates ? QList<Answer>{loginAs(CampusCardService::firstAccount())} : QList<Answer>{});
    // The usual display time is passed only to reach the third parameter, which decides on its
    // own: the setting written above says the opposite in every row.
    CamiproWidget card(nullptr, StatusIcon::ErrorDisplayMs, autoUpdate);
    // The card asks the store in its constructor, before this read. When this one is answered, the
    // card has decided, so its state can be compared without a further wait.
    QCOMPARE(storedPassword(), remembered);
    if (updates) {
        QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 1, UpdateWait);
        // Shows which source filled the field: the store where it had something, otherwise the old
        // entry in the settings.
        QCOMPARE(dialogs.seen.at(0).password, remembered.isEmpty() ? legacy : remembered);
        QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
        QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
        // The logout reaches the service within this test, not in the next one.
        QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    } else {
        QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
        QCOMPARE(partsOf(card).balance->text(), QStringLiteral("9.90 CHF"));
        QCOMPARE(server.requestLog(), QStringList());
        QCOMPARE(dialogs.seen.size(), 0);
    }
    QCOMPARE(dialogs.problems(), QString());
    // Left for cleanup() to find if the dialog did not move it.
    QSettings().remove(QStringLiteral("password"));
}

void TestCampusCard::offlineAndBack_data()
{
    QTest::addColumn<bool>("autoUpdate");
    QTest::newRow("auto update") << true;
    QTest::newRow("no auto update") << false;
}

// Out of reach, the update at start waits and a press says "Offline" over the stored balance,
// which stays as it was; back in reach, a card with auto update updates at once. With the
// password of the run it updates at a return without asking again, but not within its
// interval from the last update: each update is a login.
void TestCampusCard::offlineAndBack()
{
    QFETCH(bool, autoUpdate);
    secrets << QStringLiteral("remembered one");
    const QDateTime read(QDate(2011, 3, 7), QTime(8, 0));
    QSettings().setValue(QStringLiteral("username"), CampusCardService::firstAccount().username);
    storePassword(QStringLiteral("remembered one"));
    seedBalance(990, read);
    FakeReachability network(false);
    NetworkWatcher watcher(&network, nullptr, 0);
    // Used to prove silence: wait() returns false when no request came within the time, so the
    // negated checks below are the ones that hold.
    QSignalSpy requests(&server, &CampusSim::Server::requestReceived);

    CredentialDialogs dialogs(autoUpdate ? QList<Answer>{loginAs(CampusCardService::firstAccount())} : QList<Answer>{});
    CamiproWidget card(nullptr, ShortErrorDisplayMs, autoUpdate, &watcher);
    const CardParts p = partsOf(card);
    // Out of reach, the card with auto update must not start: it shows the stored balance and
    // neither an error nor a dialog.
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(p.balance->text(), QStringLiteral("9.90 CHF"));

    pressCard(card);
    QCOMPARE(card.currentState(), int(CamiproWidget::Error));
    QCOMPARE(p.info->text(), QStringLiteral("Offline"));
    QCOMPARE(statusOf(card)->pixmap().toImage(), QPixmap(":/images/warning.png").toImage());
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), ShortErrorDisplayMs + 2000);
    QCOMPARE(p.balance->text(), QStringLiteral("9.90 CHF"));
    QCOMPARE(QSettings().value(QStringLiteral("camipro_balance")).toInt(), 990);
    QCOMPARE(QSettings().value(QStringLiteral("camipro_date")).toDateTime(), read);
    QVERIFY(!requests.wait(500));

    network.setOnline(true);
    if (!autoUpdate) {
        QVERIFY(!requests.wait(1000));
        QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
        QCOMPARE(dialogs.problems(), QString());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 1, UpdateWait);
    QCOMPARE(dialogs.seen.at(0).password, QStringLiteral("remembered one"));
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
    QCOMPARE(p.balance->text(), QStringLiteral("12.50 CHF"));
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);

    // A second return right after an update. The interval since then has not passed, so the card
    // stays Normal and the number of logins stays at one.
    network.setOnline(false);
    network.setOnline(true);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(service()->logins().size(), 1);

    // With an interval of zero the same sequence starts an update at once. The dialog count stays
    // at one, since the password of the run is still in memory.
    card.setReturnInterval(0);
    network.setOnline(false);
    network.setOnline(true);
    QCOMPARE(card.currentState(), int(CamiproWidget::Updating));
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 2, UpdateWait);
    QCOMPARE(card.currentState(), int(CamiproWidget::Normal));
    QCOMPARE(dialogs.seen.size(), 1);
    QCOMPARE(dialogs.problems(), QString());
}

// Each row sets either a fault of the server or an option of the service. asks decides whether a
// dialog may open, and sendsCredentials whether a login may reach the service; rows whose form is
// not fit must have neither.
void TestCampusCard::faultsEndTheUpdate_data()
{
    QTest::addColumn<CampusSim::Fault>("fault");
    QTest::addColumn<QString>("option");   // "key=value" of the service, or empty
    QTest::addColumn<bool>("sendsCredentials");
    QTest::addColumn<int>("state");        // where the update ends: the error, or the balance
    QTest::addColumn<int>("waitMs");       // the bounded wait of every load
    QTest::addColumn<bool>("asks");        // the login form is fit to take a password
    using CampusSim::Fault;
    // Taken as an int because the state column is one, and an enumerator streamed in directly
    // would not match the column's type.
    const int error = CamiproWidget::Error;
    QTest::newRow("connection refused") << Fault::Refuse << QString() << false << error << 5000 << false;
    QTest::newRow("slow beyond the wait") << Fault::Slow << QString() << false << error << RunOutWaitMs << false;
    QTest::newRow("server error") << Fault::Http500 << QString() << false << error << 5000 << false;
    QTest::newRow("body cut short") << Fault::CutBody << QString() << false << error << 5000 << false;
    QTest::newRow("garbage") << Fault::Garbage << QString() << false << error << 5000 << false;
    QTest::newRow("maintenance page") << Fault::Maintenance << QString() << false << error << 5000 << false;
    QTest::newRow("HTTP authentication") << Fault::Auth << QString() << false << error << 5000 << false;
    QTest::newRow("no answer") << Fault::Hang << QString() << false << error << RunOutWaitMs << false;
    QTest::newRow("login form with other ids") << Fault::None << "login_ids=other" << false << error << 5000 << false;
    QTest::newRow("login form sent in the URL") << Fault::None << "form_method=get" << false << error << 5000 << false;
    QTest::newRow("login page over plain HTTP") << Fault::None << "login_redirect=http" << false << error << 5000 << false;
    QTest::newRow("login page of another server") << Fault::None << "login_redirect=second-server" << false << error
                                                   << 5000 << false;
    // The one row with a dialog but no login: the form is fit and gets filled, yet the click
    // brings no new page. The update has to end through the bounded wait.
    QTest::newRow("login form that is never sent") << Fault::None << "dead_form=true" << false << error
                                                   << RunOutWaitMs << true;
    QTest::newRow("login fields in a second form") << Fault::None << "second_form=true" << false << error << 5000
                                                   << false;
    // The credentials are sent once and the login page comes back. One login is expected, so the
    // card must take the second login page as a refusal and not fill it again.
    QTest::newRow("login page forever") << Fault::None << "refuse_logins=true" << true << error << 5000 << true;
    // The engine takes a few seconds to hand over a page that large.
    QTest::newRow("status page of 5 MB") << Fault::None << "status_bytes=5000000" << true
                                         << int(CamiproWidget::Normal) << 30000 << true;
    // Last: the engine's process for the page stays busy for a while.
    QTest::newRow("script that never returns") << Fault::HangScript << QString() << false << error << RunOutWaitMs
                                               << false;
}

void TestCampusCard::faultsEndTheUpdate()
{
    QFETCH(CampusSim::Fault, fault);
    QFETCH(QString, option);
    QFETCH(bool, sendsCredentials);
    QFETCH(int, state);
    QFETCH(int, waitMs);
    QFETCH(bool, asks);

    // Set before the card is built and loads, so that each of its waits uses the row's limit. init
    // clears it again for the next row.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), waitMs);
    const Account account = CampusCardService::firstAccount();
    CampusSim::Server other;
    if (!option.isEmpty()) {
        QString value = option.section(QLatin1Char('='), 1);
        // "http" and "second-server" are placeholders in the table: the addresses with their ports
        // are known only once the servers run, so they are put in here. Other values go to the
        // service as they are.
        if (value == QLatin1String("http")) {
            value = server.httpUrl(QStringLiteral("/client/iphone")).toString();
        } else if (value == QLatin1String("second-server")) {
            // A server whose certificate is trusted as well, serving the same login page.
            QVERIFY(other.start());
            const QString both = dataDir.filePath(QStringLiteral("both.pem"));
            QFile file(both);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(TestSupport::readAll(server.certificateFile()) + TestSupport::readAll(other.certificateFile()));
            file.close();
            QSettings().setValue(QStringLiteral("tls/trusted_certificates"), both);
            value = other.httpsUrl(QStringLiteral("/client/iphone")).toString();
        }
        QVERIFY(server.setOption(QStringLiteral("campuscard"), option.section(QLatin1Char('='), 0, 0), value));
    }
    server.setFault(QStringLiteral("campuscard"), fault);
    server.setSlowDelayMs(20000);
    seedBalance(990, QDateTime(QDate(2011, 3, 7), QTime(8, 0)));

    CamiproWidget card(nullptr, ShortErrorDisplayMs);
    QSignalSpy errorEnded(statusOf(card), &StatusIcon::errorDisplayEnded);
    CredentialDialogs dialogs(asks ? QList<Answer>{loginAs(account)} : QList<Answer>{});
    QElapsedTimer clock;
    clock.start();
    card.onReload();
    // Within the bounded waits: a page, then at most the login's page and the logout's.
    QTRY_VERIFY_WITH_TIMEOUT(card.currentState() != CamiproWidget::Updating, 3 * waitMs + 10000);
    qDebug() << "update ended after" << clock.elapsed() << "ms";
    if (state == CamiproWidget::Error)
        QVERIFY(errorDisplayEnded(errorEnded, 3 * waitMs + 5000));
    const QList<QPair<QString, QString>> logins = service()->logins();
    // Taken when the update has ended and compared again at the end of the test, so a login
    // repeated during the error display is noticed too.
    QCOMPARE(logins.size(), sendsCredentials ? 1 : 0);
    // The second server is started in one row only. Where its service can be looked up, it must
    // not have received a login, even though its certificate is accepted.
    if (auto* otherService = static_cast<CampusCardService*>(other.service(QStringLiteral("campuscard"))))
        QCOMPARE(otherService->logins().size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal),
                              ShortErrorDisplayMs + 3 * waitMs + 5000);
    // The spy is empty exactly in the row that succeeds, so a card that showed an error and
    // recovered would not pass as a success.
    QCOMPARE(errorEnded.isEmpty(), state != CamiproWidget::Error);
    if (state == CamiproWidget::Error) {
        QCOMPARE(partsOf(card).balance->text(), QStringLiteral("9.90 CHF"));
        QCOMPARE(QSettings().value(QStringLiteral("camipro_balance")).toInt(), 990);
    } else {
        QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
    }
    QCOMPARE(service()->logins().size(), logins.size());
    QCOMPARE(dialogs.problems(), QString());
}

void TestCampusCard::storeAbsent_data()
{
    QTest::addColumn<QString>("bus");
    QTest::newRow("no session bus") << "nowhere";
    QTest::newRow("bus that never answers") << "silent";
}

// Without a secure store the password lives in memory for the run: it is used, offered again in
// the same run, and written nowhere. The D-Bus session is fixed for a process's life, so this
// runs in a child process of its own.
void TestCampusCard::storeAbsent()
{
    QFETCH(QString, bus);
    if (!qEnvironmentVariableIsSet(NoStoreVariable)) {
        // Parent's half: prepares the bus address and runs this same program for one row. The
        // first address names a socket that nobody created, so connecting fails at once; the
        // second belongs to a listening server, so connecting works and no reply follows.
        QTemporaryDir socketDir;
        QLocalServer silent;
        QString address = QStringLiteral("unix:path=") + socketDir.filePath(QStringLiteral("missing"));
        if (bus == QLatin1String("silent")) {
            // Takes connections and never says a word.
            QVERIFY(silent.listen(socketDir.filePath(QStringLiteral("bus"))));
            address = QStringLiteral("unix:path=") + silent.fullServerName();
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Marks the child, which then takes the other branch here and in initTestCase and init.
        // Without the mark it would start a child of its own, and so on.
        env.insert(QString::fromLatin1(NoStoreVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("storeAbsent:") + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForStarted());
        // Waiting with a spy keeps the parent's event loop running, which the silent server needs
        // to take connections. The limit is 240 s, as the child goes through several updates.
        QSignalSpy finished(&child, &QProcess::finished);
        QVERIFY(finished.wait(4 * UpdateWait));
        const QString output = QString::fromUtf8(child.readAll());
        if (child.exitCode() != 0)
            qDebug().noquote() << output;
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // An exit code of 0 alone does not show that the row was executed; the line in the output
        // does. The output also holds the child's debug lines, so it is searched for the password
        // as well.
        QVERIFY(output.contains(QLatin1String("PASS   : TestCampusCard::storeAbsent(")));
        QVERIFY(!output.contains(CampusCardService::firstAccount().password));
        return;
    }

    // Child's half from here on. The first update asks, and its answer has the box checked, which
    // without a store can mean memory only.
    const Account account = CampusCardService::firstAccount();
    CamiproWidget card(nullptr);
    CredentialDialogs dialogs({loginAs(account, true)});
    card.onReload();
    QTRY_COMPARE_WITH_TIMEOUT(card.currentState(), int(CamiproWidget::Normal), UpdateWait);
    QVERIFY(SecureStore::isAbsent());
    QCOMPARE(dialogs.seen.size(), 1);
    QVERIFY(dialogs.seen.at(0).storeAbsentVisible);
    // A store that keeps silent does not hold anything up: the dialog was there, taking input,
    // before the wait for the store ran out.
    if (bus == QLatin1String("silent"))
        QVERIFY(!dialogs.seen.at(0).storeKnownAbsentWhenShown);
    QCOMPARE(partsOf(card).balance->text(), QStringLiteral("12.50 CHF"));
    QCOMPARE(service()->logins(), (QList<QPair<QString, QString>>{{account.username, account.password}}));

    // Remembered for this run only: the next dialog offers it.
    QCOMPARE(storedPassword(), account.password);
    // The session must be over, or the next update finds the status page without logging in.
    QTRY_COMPARE_WITH_TIMEOUT(service()->logouts(), 1, UpdateWait);
    // Only one answer was queued, so this second update has to log in with the password kept in
    // memory.
    card.onReload();
    QTRY_COMPARE_WITH_TIMEOUT(service()->logins().size(), 2, UpdateWait);
    QString username, password;
    bool validated = false;
    {
        // A dialog opened by hand shows what the next one would offer: the password filled in from
        // memory, together with the note that it cannot be remembered.
        GasparDialog dialog(&username, &password, &validated, nullptr);
        dialog.show();
        QCOMPARE(storedPassword(), account.password);
        QCOMPARE(partsOf(&dialog).password->text(), account.password);
        QVERIFY(partsOf(&dialog).storeAbsent->isVisible());
    }
    QCOMPARE(dialogs.problems(), QString());

    // Nothing under the data or settings folders holds it.
    QSettings().sync();
    QCOMPARE(filesHolding(dataDir.path(), account.password), QStringList());
}

void TestCampusCard::dialogFitsPhone_data()
{
    // Adds one row per language, since the length of the texts decides whether the dialog fits.
    TestSupport::addLanguageRows();
}

// Opened over a window of a phone's whole screen, the dialog is no larger than the screen and
// every text shows whole.
void TestCampusCard::dialogFitsPhone()
{
    QFETCH(QString, language);
    // Must be loaded before the dialog is built, as the dialog sets its texts when it is
    // constructed. It is declared first and so outlives both the window and the dialog.
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    // Owns the window that becomes the dialog's parent. The dialog is declared after it and
    // destroyed before it, which it has to be: a parent deletes its remaining children, and this
    // one lives on the stack.
    const std::unique_ptr<QWidget> phone = TestSupport::showPhoneWindow();
    QVERIFY2(phone, "no phone screen: see tests/data/screens.json");

    QString username;
    QString password;
    bool validated = false;
    GasparDialog dialog(&username, &password, &validated, phone.get());
    // The warning and the note about a missing store both up: the dialog at its largest.
    dialog.findChild<QCheckBox*>()->setChecked(true);
    // Shown by hand, because the note about the store would otherwise appear only without one.
    // Labels made visible before show() take part in the layout that determines the dialog's first
    // size.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->show();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), TestSupport::phoneScreen());
    // Checks the dialog against 360 by 640 and returns a description of what does not fit, which
    // becomes the failure message. An empty text means that everything does.
    const QString problems = TestSupport::fitProblems(&dialog, QSize(360, 640));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// Supplies the program's main for the test class. The include after it is needed because a class
// with Q_OBJECT is declared in a source file: its generated code has to be compiled together with
// the declaration.
VELMORA_TEST_MAIN(TestCampusCard)

#include "tst_campuscard.moc"
