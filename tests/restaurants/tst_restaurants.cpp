#include "fakereachability.h"
#include "testsupport.h"

#include "campussim.h"
#include "restaurantservice.h"

#include "app/homewidget.h"
#include "app/window.h"
#include "platform/locations.h"
#include "platform/networkwatcher.h"
#include "restaurants/favdishesdialog.h"
#include "restaurants/favouritesearch.h"
#include "restaurants/menufeed.h"
#include "restaurants/restaurants.h"
#include "restaurants/restobutton.h"
#include "restaurants/restodownloader.h"
#include "restaurants/restowidget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScrollBar>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using CampusSim::Fault;
using CampusSim::RestaurantService;
using MenuFeed::Line;

// Lets browserFaults_data() carry a Fault in a test table column. The macro specialises a Qt
// template, so it has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(CampusSim::Fault)

namespace {

// Taken once the time zone is pinned: before, the process's day may be another one.
QDate TODAY;

// The flag marks an item's title, which the browser sets bold and underlined;
// browserWaitsThenShowsMenus() turns the shown fonts back into this flag to compare.
Line heading(const QString& text)
{
    return {text, true};
}

Line plain(const QString& text)
{
    return {text, false};
}

// Makes a list of lines readable in a failure message: a heading "Menu 1" followed by a plain
// "Frites" gives "[Menu 1] | Frites", and an empty line leaves nothing between two bars.
QString show(const QVector<Line>& lines)
{
    QStringList shown;
    for (const Line& line : lines)
        shown << (line.heading ? QStringLiteral("[") + line.text + QStringLiteral("]") : line.text);
    return shown.join(QStringLiteral(" | "));
}

// What the downloader keeps of a feed: its bytes as Latin-1 characters, written in UTF-8.
QByteArray asStored(const QByteArray& body)
{
    // Each byte becomes one character and is then encoded again, so every byte above 0x7F grows to
    // two: an e acute sent as C3 A9 is stored as C3 83 C2 A9. Reading a stored feed therefore has
    // to undo one more encoding than the service applied.
    return QString::fromLatin1(body).toUtf8();
}

// The path comes from the downloader itself, so the tests put their files exactly where the code
// under test looks for them.
QString feedFile(int n)
{
    return RestoDownloader().restoFilePath(n);
}

// Writes the bytes as given: a caller that imitates a real download passes them through asStored()
// first. The date key is what dates a feed, not the file's own time, and an invalid day removes
// the key, which gives a file of unknown date. A failed QVERIFY in here marks the test as failed
// but returns from this helper alone.
void writeFeed(int n, const QByteArray& stored, const QDate& day)
{
    QFile file(feedFile(n));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(stored);
    file.close();
    if (day.isValid())
        QSettings().setValue(RestoDownloader::updateKey(n), day);
    else
        QSettings().remove(RestoDownloader::updateKey(n));
}

// stat() follows links, so a link to a pipe counts as a pipe as well. A path that does not exist
// gives false.
bool isPipe(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A folder of the data folder for what the tests put in a feed's place or link to.
QString elsewhere(const QString& name)
{
    // mkpath() also succeeds when the folder is already there, so each call can make sure of it.
    // The name is appended without a separator, so dataDir() is taken to end with one.
    QDir().mkpath(Locations::dataDir() + QStringLiteral("elsewhere"));
    return Locations::dataDir() + QStringLiteral("elsewhere/") + name;
}

// Brings the data folder and the settings back to a first day: no feeds, no dates, no favourites,
// no automatic update. It runs before and after each test, so it has to cope with whatever a test
// left in a feed's place.
void clearFeeds()
{
    QDir(Locations::dataDir() + QStringLiteral("elsewhere")).removeRecursively();
    QSettings settings;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        const QString path = feedFile(n);
        // unwritableFeedFailsAlone() puts a folder here, which QFile::remove() would not delete.
        // For a link, remove() takes away the link and leaves its target, so a link to /dev/zero,
        // or one left dangling because its target went with the folder above, is handled like a
        // file.
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        settings.remove(RestoDownloader::updateKey(n));
    }
    // Favourites left behind would change which restaurant the next page preselects, and a
    // remaining auto_update would make the next card start a download as soon as it is built.
    settings.remove(QStringLiteral("fav_dishes"));
    settings.remove(QStringLiteral("auto_update"));
}

// The form in which the server logs a request, so that a request log can be compared with a list
// of these lines.
QString feedRequest(int n)
{
    return QStringLiteral("GET ") + RestaurantService::feedPath(QLatin1String(RESTO_FEED_NAMES[n]));
}

// Both ends are included: feedRequests(8, 11) gives four lines, feedRequests(8, 8) gives one. The
// lines are in the order in which a run asks for the feeds.
QStringList feedRequests(int from, int to)
{
    QStringList lines;
    for (int n = from; n <= to; ++n)
        lines << feedRequest(n);
    return lines;
}

// The lines the browser must show for a feed of the simulator: the menus as the service means
// them, the ligature written as two letters, the double-encoded apostrophe made plain, and the
// empty lines of the walk after items that end with their description.
QVector<Line> expectedLines(int n, const QDate& day)
{
    // Two menus give 2 * 3 + 2 = 8 lines for an ordinary feed, and 2 * 2 = 4 for the dated one.
    // These are the same shapes as the rows of feedWalk_data() with two items.
    QVector<Line> lines;
    // Feed 4 is expected without the empty lines, like the items of feedWalk_data() whose date
    // follows the description: the later element ends the description's hold on the closing tags.
    const bool dated = n == 4;
    for (const RestaurantService::Menu& menu : RestaurantService::menus(n, day)) {
        QString dishes = menu.dishes.join(QLatin1Char('\n'));
        dishes.replace(QStringLiteral("B\u0153uf"), QStringLiteral("Boeuf"));
        dishes.replace(QStringLiteral("b\u0153uf"), QStringLiteral("boeuf"));
        // Other feeds keep the typographic apostrophe U+2019. It turns into a plain one just where
        // the service had already encoded the text twice, as recordedFeeds_data() states too.
        if (RestaurantService::isDoubleEncoded(n))
            dishes.replace(QChar(0x2019), QLatin1Char('\''));
        lines << heading(menu.title) << plain(dishes);
        if (!dated)
            lines << plain(QString());
    }
    if (!dated)
        lines << plain(QString()) << plain(QString());  // </channel>, </rss>
    return lines;
}

QStringList rows(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The browser's child widgets as the tests reach them from outside. A pointer stays null when the
// page has no such child; browserWaitsThenShowsMenus() checks all three.
struct BrowserParts
{
    QListWidget* restos = nullptr;
    QListWidget* menus = nullptr;
    QPushButton* favourites = nullptr;
};

BrowserParts partsOf(RestoWidget& page)
{
    BrowserParts p;
    // Found by object name, so renaming a list in the page breaks the tests here and nowhere else.
    p.restos = page.findChild<QListWidget*>(QStringLiteral("restoList"));
    p.menus = page.findChild<QListWidget*>(QStringLiteral("menuList"));
    // Looked up without a name: this takes the first push button the page yields.
    // browserWaitsThenShowsMenus() checks by its text that it is the favourites button.
    p.favourites = page.findChild<QPushButton*>();
    return p;
}

// The label is known by its object name "white". The result is null if the card has no such label,
// which cardText() checks before using it.
QLabel* suggestionLabel(RestoButton& card)
{
    return card.findChild<QLabel*>(QStringLiteral("white"));
}

// Compares the text on the button, so it finds a button under the untranslated interface, which is
// how its callers run. Returns null when no button bears the text.
QPushButton* buttonNamed(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Holds every thread of the global pool while it is shut, so that a search asked for meanwhile
// waits in the pool's queue until open() (or the gate's end).
class PoolGate
{
public:
    // Starts one blocking task for each thread the pool may use. With four threads, four tasks
    // each wait for one permit, and a search started afterwards finds no free thread and stays
    // queued. Build the gate before whatever starts the search, or the search may get a thread
    // first.
    PoolGate()
        : gate(std::make_shared<QSemaphore>())
        , held(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < held; ++i)
            QThreadPool::globalInstance()->start([gate = gate] { gate->acquire(); });
    }
    ~PoolGate() { open(); }
    PoolGate(const PoolGate&) = delete;
    PoolGate& operator=(const PoolGate&) = delete;

    // Releases one permit for each blocked task. Setting held to zero makes a second call release
    // nothing, so the destructor can call this after a test has already opened the gate.
    void open()
    {
        gate->release(held);
        held = 0;
    }

private:
    std::shared_ptr<QSemaphore> gate;
    int held;
};

// The threads on which the downloader's favourite search ran while it lived, as its debug line
// tells.
class SearchThreads
{
public:
    SearchThreads()
    {
        // Held across the installation: a message from another thread that arrives in between
        // waits in record() until previous is set, and so is still forwarded.
        const QMutexLocker lock(&mutex);
        seen.clear();
        previous = qInstallMessageHandler(record);
    }
    ~SearchThreads()
    {
        const QMutexLocker lock(&mutex);
        qInstallMessageHandler(previous);
    }
    SearchThreads(const SearchThreads&) = delete;
    SearchThreads& operator=(const SearchThreads&) = delete;

    QList<QThread*> threads() const
    {
        const QMutexLocker lock(&mutex);
        return seen;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler forward = nullptr;
        {
            // The lock covers the list and the copied pointer, and is given up before the message
            // is forwarded. The mutex is not recursive, so if the next handler logged something
            // itself while it was held, the thread would wait for itself.
            const QMutexLocker lock(&mutex);
            // Tied to the exact text of the downloader's debug line. If that text changes, the
            // list stays empty and the tests that count searches fail.
            if (message == QLatin1String("searching today's feeds for the favourite dishes"))
                seen.append(QThread::currentThread());
            forward = previous;
        }
        if (forward)
            forward(type, context, message);
    }

    static inline QMutex mutex;
    static inline QList<QThread*> seen;
    static inline QtMessageHandler previous = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order of declaration, each once for every row that its
// _data slot adds. initTestCase() still comes before all of them, although dialogFitsPhone() is
// declared above it, and init() and cleanup() enclose each row.
class TestRestaurants : public QObject
{
    Q_OBJECT

private slots:
    void dialogFitsPhone_data();
    void dialogFitsPhone();
    void initTestCase();
    void init();
    void cleanup();

    // Reading feeds, without network or widgets.
    void cleanMenuText_data();
    void cleanMenuText();
    void cleanDescription_data();
    void cleanDescription();
    void feedWalk_data();
    void feedWalk();
    void hostileFeeds_data();
    void hostileFeeds();
    void simulatorFeedsRead();
    void recordedFeeds_data();
    void recordedFeeds();

    // The favourite search.
    void favouriteSearch_data();
    void favouriteSearch();
    void backtrackingPatternFindsNothing();
    void bestRestoUsesTodaysFeedsOnly();

    // The downloader against the simulator.
    void freshRule_data();
    void freshRule();
    void fullRunFetchesInOrderAndSignalsOnce();
    void freshFeedsAreNotFetchedAgain();
    void runForOneSignalsWhenItIsHandled_data();
    void runForOneSignalsWhenItIsHandled();
    void failedRequestMovesOnAndKeepsYesterday_data();
    void failedRequestMovesOnAndKeepsYesterday();
    void startDuringRunIsIgnored();
    void unwritableFeedFailsAlone_data();
    void unwritableFeedFailsAlone();
    void failedWriteKeepsYesterdaysFeed();
    void feedPlaceOfAnotherKind_data();
    void feedPlaceOfAnotherKind();
    void storeFavDishes();
    void simulatorSwitches();

    // The menu browser.
    void browserWaitsThenShowsMenus();
    void browserPreselectsBestResto();
    void browserUnreachableThenRetry();
    void browserFaults_data();
    void browserFaults();
    void browserShowsFeedOfAnyRun_data();
    void browserShowsFeedOfAnyRun();

    // The home card.
    void cardText_data();
    void cardText();
    void cardFollowsFavourites();
    void cardFitsLongSuggestion();
    void cardAutoUpdate();
    void cardFetchesMissingFeedsWhenBack();
    void cardSearchesOffTheInterfaceThread();
    void staleSearchIsNotShown_data();
    void staleSearchIsNotShown();
    void searchOutlivesItsAskers_data();
    void searchOutlivesItsAskers();
    void cardCaptionLikeTheOthers();
    void browserArrangementFollowsWidth_data();
    void browserArrangementFollowsWidth();

    // The favourite dishes dialog and the way there.
    void dialogEditsFavourites();
    void dialogButtonsActOnPress();
    void windowOpensMenus();

private:
    // Handed to pinEnvironment() and searched for leftover files by the write tests. One folder
    // and one server serve the whole program, which is why init() has to reset both.
    QTemporaryDir dataDir;
    CampusSim::Server server;
};

void TestRestaurants::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    // The menus' debug lines are part of what the tests check.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.restaurants.debug=true"));
    TODAY = QDate::currentDate();
    QVERIFY(server.start());
    server.applyToSettings();
    // Faults that never answer end within the bounded wait.
    QSettings().setValue(QStringLiteral("network/timeout_ms"), 2000);
    QSettings().setValue(QStringLiteral("first_use"), QStringLiteral("false"));
}

void TestRestaurants::init()
{
    // The server object lives through all tests, so a fault or an option set by one test would
    // still hold in the next. An empty value switches an option off.
    clearFeeds();
    server.setFault(QStringLiteral("restaurants"), Fault::None);
    // Beyond the bounded wait, unless a test wants answers that come late but do come.
    server.setSlowDelayMs(6000);
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QString());
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("garbage"), QString());
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("huge"), QString());
    // Cleared so that a test can compare the whole log with its own requests instead of searching
    // in it.
    server.clearRequestLog();
}

// Also runs after a failed test, so links, pipes and folders put in a feed's place do not outlast
// it.
void TestRestaurants::cleanup()
{
    clearFeeds();
}

// ---- reading feeds ----

void TestRestaurants::cleanMenuText_data()
{
    // The rows go from one encoding too few undone to two, then to damaged text. Cleaning has to
    // handle them without being told how often a text was encoded.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text stays") << "Salade verte" << "Salade verte";
    // The bytes C3 B4 arrive as two characters and have to become one o circumflex, U+00F4.
    QTest::newRow("UTF-8 read as Latin-1") << QString::fromLatin1("Poulet r\xc3\xb4ti") << "Poulet r\u00f4ti";
    // An e circumflex is C3 AA in UTF-8. Read as Latin-1 and encoded again it becomes C3 83 C2 AA,
    // the four characters given here; a single call has to undo both steps.
    QTest::newRow("e circumflex encoded twice") << "\u00c3\u0083\u00c2\u00aa" << "\u00ea";
    QTest::newRow("e acute encoded twice") << "\u00c3\u0083\u00c2\u00a9" << "\u00e9";
    // The three bytes of U+2019 grow to six when encoded a second time. In this form the expected
    // result is the plain apostrophe, not the typographic one.
    QTest::newRow("apostrophe encoded twice") << QString::fromLatin1(QString::fromLatin1("d\xe2\x80\x99").toUtf8())
                                              << "d'";
    // An a grave is C3 A0, and A0 in Latin-1 is a no-break space. When it has become an ordinary
    // space, the lead followed by a space is still read as the accented letter, and the space goes
    // with it.
    QTest::newRow("a grave before a space") << QString::fromLatin1(QByteArray("\xc3\x83 la")) << "\u00e0la";
    // Here the lead is followed by a letter that cannot complete it, so nothing can be restored
    // and the lead is dropped.
    QTest::newRow("lone lead removed") << QString::fromLatin1(QByteArray("x\xc3\x83y")) << "xy";
    QTest::newRow("ligature as one character") << "B\u0153uf et b\u0153uf" << "Boeuf et boeuf";
    QTest::newRow("ligature as its UTF-8 bytes") << QString::fromLatin1("B\xc5\x93uf") << "Boeuf";
    // E9 alone is an e acute in Latin-1 but no complete UTF-8 sequence, so it ends as the
    // replacement character.
    QTest::newRow("invalid byte replaced") << QString::fromLatin1("caf\xe9") << "caf\ufffd";
    // The length 15 is given because the literal contains a zero: 6 letters, the zero and 8 more
    // characters. Without it the text would already end at the zero, and the row would test
    // nothing.
    QTest::newRow("zero byte ends the text") << QString::fromLatin1("Frites\0 et plus", 15) << "Frites";
    QTest::newRow("empty") << QString() << QString();
}

void TestRestaurants::cleanMenuText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Works in place: the argument is both input and result.
    RestoWidget::cleanMenuText(text);
    QCOMPARE(text, expected);
}

void TestRestaurants::cleanDescription_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    // A run of breaks with nothing between them gives a single line feed, so an empty line in the
    // feed does not become an empty line between two dishes.
    QTest::newRow("salade steak frites") << "Salade<br>\n<br>\nSteak<br>\nFrites" << "Salade\nSteak\nFrites";
    // Breaks at either end vanish altogether, so a menu neither starts nor ends with an empty
    // line.
    QTest::newRow("leading and trailing breaks") << "\n<br>Salade<br>\nFrites\n<br>" << "Salade\nFrites";
    QTest::newRow("tabs removed") << "Steak\t<br>\n\tCHF 8.50" << "Steak\nCHF 8.50";
    QTest::newRow("break inside kept as line feed") << "A\n<br>B" << "A\nB";
    QTest::newRow("nothing") << QString() << QString();
}

void TestRestaurants::cleanDescription()
{
    QFETCH(QString, description);
    QFETCH(QString, expected);
    QCOMPARE(MenuFeed::cleanDescription(description), expected);
}

void TestRestaurants::feedWalk_data()
{
    // The expected lists record what the walk gives line by line, empty lines included.
    // expectedLines() builds its lists by the same rules, so a change to the walk has to be made
    // in both places.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QVector<Line>>("expected");

    // A title counts inside an item, so the channel's own title is not shown. The link after the
    // item's title takes over, and the closing tags that follow add no line.
    QTest::newRow("channel title hidden, item title bold")
        << QByteArray("<rss><channel><title>Le Vinci</title><item><title>Menu 1</title><link>x</link></item>"
                      "</channel></rss>")
        << QVector<Line>{heading("Menu 1")};
    // After a description, each further closing tag gives an empty line until another element
    // opens. Menu 1 gets one from its item; Menu 2 gets three, from item, channel and rss. That
    // makes 3 + 5 = 8 lines. Escaped markup and CDATA read alike.
    QTest::newRow("items ending with their description")
        << QByteArray("<rss><channel><title>C</title>"
                      "<item><title>Menu 1</title><description>Steak&lt;br&gt;\nFrites</description></item>"
                      "<item><title>Menu 2</title><description><![CDATA[Salade<br>\n<br>\nPoisson]]></description></item>"
                      "</channel></rss>")
        << QVector<Line>{heading("Menu 1"), plain("Steak\nFrites"), plain(""), heading("Menu 2"),
                         plain("Salade\nPoisson"), plain(""), plain(""), plain("")};
    // The date element opens after the description and takes over, so the closing tags add nothing
    // and two items give just four lines.
    QTest::newRow("date after the description")
        << QByteArray("<rss><channel><item><title>M</title><description>D</description><pubDate>Mon</pubDate></item>"
                      "<item><title>N</title><description>E</description><pubDate>Tue</pubDate></item></channel></rss>")
        << QVector<Line>{heading("M"), plain("D"), heading("N"), plain("E")};
    QTest::newRow("empty items") << QByteArray("<rss><channel><item></item><item/><item> </item></channel></rss>")
                                 << QVector<Line>{};
    // The texts are reduced to nothing but their lines remain: one heading, one plain line and
    // three empty ones for item, channel and rss.
    QTest::newRow("whitespace-only texts dropped")
        << QByteArray("<rss><channel><item><title>  \n </title><description>\n\t</description></item></channel></rss>")
        << QVector<Line>{heading(""), plain(""), plain(""), plain(""), plain("")};
    // An element inside the description takes over: what follows it is no longer description.
    QTest::newRow("element inside a description")
        << QByteArray("<rss><item><description>Steak <b>de</b> boeuf</description></item></rss>")
        << QVector<Line>{};
    // The rule of the closing tags holds for a title too: item and rss each add an empty line,
    // here marked as headings because the title was the last element read.
    QTest::newRow("item ending with its title")
        << QByteArray("<rss><item><title>Menu</title></item></rss>")
        << QVector<Line>{heading("Menu"), heading(""), heading("")};
    QTest::newRow("not XML") << QByteArray("<html><body>Maintenance<br></body>") << QVector<Line>{};
    QTest::newRow("garbage") << QByteArray("\x01\xff\xfe<<&&") << QVector<Line>{};
    // What was complete before the cut is kept: Menu 1, its dish and the empty line of its closing
    // item. The unfinished second title gives no line.
    QTest::newRow("cut in the middle of an element")
        << QByteArray("<rss><channel><item><title>Menu 1</title><description>Steak</description></item>"
                      "<item><title>Menu 2</ti")
        << QVector<Line>{heading("Menu 1"), plain("Steak"), plain("")};
    // The document holds bytes as they are stored, with each e acute as C3 83 C2 A9. The empty
    // link keeps the closing tags from adding lines.
    QTest::newRow("accents repaired")
        << QByteArray("<rss><item><title>Menu v\xc3\x83\xc2\xa9g\xc3\x83\xc2\xa9tarien</title><link/></item></rss>")
        << QVector<Line>{heading("Menu v\u00e9g\u00e9tarien")};
}

void TestRestaurants::feedWalk()
{
    QFETCH(QByteArray, document);
    QFETCH(QVector<Line>, expected);
    const QVector<Line> lines = MenuFeed::read(document);
    // Printed before the comparison, since a failing QCOMPARE leaves the function at once and its
    // own message does not lay out the lines.
    if (lines != expected)
        qWarning().noquote() << "read:" << show(lines);
    QCOMPARE(lines, expected);
}

void TestRestaurants::hostileFeeds_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("mustNotShow");
    QTest::addColumn<int>("maxLines");

    // Entity a is 16 characters long, and each of the ten entities from b to k is ten times the
    // one before. Expanded in full, k would be 16 * 10^10 characters from a document of a few
    // hundred bytes per level.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY a \"BOMBBOMBBOMBBOMB\">\n";
    for (char c = 'b'; c <= 'k'; ++c) {
        const char previous = char(c - 1);
        bomb += QByteArray("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += QByteArray("&") + previous + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<rss><channel><item><title>&k;</title></item></channel></rss>";
    // The forbidden text is longer than entity a itself, so it would appear as soon as two copies
    // of a stood side by side. Whatever else the reader does, it may give one line at the most.
    QTest::newRow("entity expansion bomb") << bomb << "BOMBBOMBBOMBBOMBBOMBBOMBBOMBBOMB" << 1;

    // The text to look for is this machine's own host name, so an entity that was really resolved
    // would be noticed on any machine. Where the file cannot be read, a control character that the
    // feed does not contain takes its place and the row still checks the number of lines.
    QFile passwd(QStringLiteral("/etc/hostname"));
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
                      "<rss><channel><item><title>Menu &secret;</title></item></channel></rss>")
        << (passwd.open(QIODevice::ReadOnly) ? QString::fromUtf8(passwd.readAll()).trimmed() : QStringLiteral("\x01"))
        << 4;

    // The innermost x stands in div elements, neither title nor description, so it must not be
    // shown. The bound of 10003 keeps the output in proportion to the depth of 10000, and the row
    // also shows that the nesting does not exhaust the stack.
    QByteArray deep = "<rss><channel><item><title>Menu</title><description>Plat</description>";
    for (int i = 0; i < 10000; ++i)
        deep += "<div>";
    deep += "x";
    for (int i = 0; i < 10000; ++i)
        deep += "</div>";
    deep += "</item></channel></rss>";
    QTest::newRow("nested 10000 deep") << deep << "x" << 10003;

    QByteArray big = "<rss><channel>";
    // Counted while the document is built, because the bound depends on it: each item gives a
    // heading, its dishes and an empty line, and the closing channel and rss add one each, hence 3
    // * items + 2.
    int items = 0;
    while (big.size() < 20 * 1024 * 1024) {
        big += "<item><title>Menu ";
        big += QByteArray::number(items++);
        big += "</title><description>Salade&lt;br&gt;\nSteak&lt;br&gt;\nFrites</description></item>\n";
    }
    big += "</channel></rss>";
    QTest::newRow("20 MB") << big << "<br>" << 3 * items + 2;
}

// Hostile documents end in a bounded number of lines and never show what they should not.
void TestRestaurants::hostileFeeds()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, mustNotShow);
    QFETCH(int, maxLines);
    const QVector<Line> lines = MenuFeed::read(document);
    QVERIFY2(lines.size() <= maxLines, qPrintable(QString::number(lines.size())));
    for (const Line& line : lines)
        QVERIFY2(!line.text.contains(mustNotShow), qPrintable(line.text.left(200)));
    if (QByteArray(QTest::currentDataTag()) == "20 MB") {
        QCOMPARE(lines.size(), maxLines);
        QCOMPARE(lines.at(1).text, QStringLiteral("Salade\nSteak\nFrites"));
    }
}

// Every feed of the simulator, stored as the downloader stores it, reads back as the menus the
// service meant, whatever its encoding.
void TestRestaurants::simulatorFeedsRead()
{
    for (int n = 0; n < RESTO_COUNT; ++n) {
        // A feed that the service sends double-encoded passes through asStored() as well, so its
        // accents reach the reader encoded three times.
        const QVector<Line> lines = MenuFeed::read(asStored(RestaurantService::feed(n, TODAY)));
        const QVector<Line> expected = expectedLines(n, TODAY);
        if (lines != expected)
            qWarning().noquote() << n << "read:" << show(lines) << "\nexpected:" << show(expected);
        QCOMPARE(lines, expected);
    }
    // A menu of the ligature feed does hold the ligature, and the double-encoded ones do differ.
    QVERIFY(QString::fromUtf8(RestaurantService::feed(1, TODAY)).contains(QStringLiteral("B\u0153uf")));
    // These checks guard the test data: if the simulator stopped sending such feeds, the loop
    // above would still pass but prove much less.
    QVERIFY(RestaurantService::isDoubleEncoded(2));
    QVERIFY(RestaurantService::feed(2, TODAY).contains("\xc3\x83\xc2\xa9"));
}

void TestRestaurants::recordedFeeds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("apostrophe");
    // The two files hold the same menus and differ in what is left of the apostrophe, so that is
    // the one expected value that changes between the rows.
    QTest::newRow("stored feed") << "feed.xml" << "\u2019";
    QTest::newRow("stored double-encoded feed") << "feed-double-encoded.xml" << "'";
}

// Files as the downloader keeps them (tests/data/restaurants), one of a feed that was already
// double-encoded by the service; both read as the same menus.
void TestRestaurants::recordedFeeds()
{
    QFETCH(QString, file);
    QFETCH(QString, apostrophe);
    const QByteArray stored = TestSupport::readAll(QStringLiteral(TEST_DATA_DIR "/restaurants/") + file);
    QVERIFY(!stored.isEmpty());
    const QVector<Line> lines = MenuFeed::read(stored);
    // Two of the three menus end with their description and get empty lines: one after Menu 1,
    // three after Menu 2 at the end of the document. The vegetarian menu between them gets none.
    const QVector<Line> expected{
        heading("Menu 1"), plain("Salade m\u00eal\u00e9" "e\nR\u00f6sti au fromage\nCr\u00e8me br\u00fbl\u00e9" "e\nCHF 8.50 / 11.00"),
        plain(""), heading("Menu v\u00e9g\u00e9tarien"),
        plain("Potage de l\u00e9gumes\nGratin d" + apostrophe + "aubergines (V)\nCHF 7.00 / 9.50"),
        heading("Menu 2"), plain("Filet de perche\nFrites"), plain(""), plain(""), plain("")};
    if (lines != expected)
        qWarning().noquote() << "read:" << show(lines);
    QCOMPARE(lines, expected);
}

// ---- favourite search ----

void TestRestaurants::favouriteSearch_data()
{
    // The feeds stand at their restaurant's number, an empty optional meaning a feed that is not
    // of today. The best restaurant is -1 when no dish is found anywhere.
    QTest::addColumn<QStringList>("dishes");
    QTest::addColumn<QVector<std::optional<QString>>>("feeds");
    QTest::addColumn<int>("best");
    QTest::addColumn<QStringList>("found");

    using Feeds = QVector<std::optional<QString>>;
    // The dish found is reported as the user typed it, not as the feed spells it.
    QTest::newRow("case-insensitive, in favourite order")
        << QStringList{"frites", "Poulet"} << Feeds{QStringLiteral("<item>Steak FRITES</item>")} << 0
        << QStringList{"frites"};
    // Dishes are regular expressions: a+b matches aab and aaab. Feeds 1 and 2 both match two
    // dishes, so the lower number, 1, wins.
    QTest::newRow("tie goes to the lower number")
        << QStringList{"a+b", "steak", "poisson"}
        << Feeds{QStringLiteral("riz"), QStringLiteral("aab steak"), QStringLiteral("poisson aaab")} << 1
        << QStringList{"a+b", "steak"};
    // Restaurant 0 matches one dish and restaurant 2 matches two, so the count decides before the
    // number does.
    QTest::newRow("more matches win")
        << QStringList{"steak", "frites"}
        << Feeds{QStringLiteral("steak"), QStringLiteral("riz"), QStringLiteral("steak frites")} << 2
        << QStringList{"steak", "frites"};
    QTest::newRow("feed not of today passed over")
        << QStringList{"steak"} << Feeds{std::nullopt, QStringLiteral("steak")} << 1 << QStringList{"steak"};
    QTest::newRow("no match never wins")
        << QStringList{"tofu"} << Feeds{QStringLiteral("steak"), QStringLiteral("frites")} << -1 << QStringList{};
    QTest::newRow("no favourites") << QStringList{} << Feeds{QStringLiteral("steak")} << -1 << QStringList{};
    // The feed contains both texts literally, yet a pattern that does not compile is not tried as
    // plain text either.
    QTest::newRow("invalid pattern matches nothing")
        << QStringList{"(frites", "steak["} << Feeds{QStringLiteral("(frites steak[")} << -1 << QStringList{};
    QTest::newRow("invalid pattern beside a valid one")
        << QStringList{"(frites", "steak"} << Feeds{QStringLiteral("(frites steak")} << 0 << QStringList{"steak"};
    // The search goes over the stored feed as a whole, not over the lines that the browser would
    // show, so tags can match. cardAutoUpdate() relies on this to find a menu by its title.
    QTest::newRow("markup is searched too")
        << QStringList{"<title>"} << Feeds{QStringLiteral("<title>Menu</title>")} << 0 << QStringList{"<title>"};
}

void TestRestaurants::favouriteSearch()
{
    QFETCH(QStringList, dishes);
    QFETCH(QVector<std::optional<QString>>, feeds);
    QFETCH(int, best);
    QFETCH(QStringList, found);
    QStringList matched;
    QCOMPARE(FavouriteSearch(dishes).best(feeds, &matched), best);
    QCOMPARE(matched, found);
}

// A pattern that backtracks without end over a megabyte of feed gives up and finds nothing;
// the other dishes are still found.
void TestRestaurants::backtrackingPatternFindsNothing()
{
    QString feed;
    // Every long run of a ends in an exclamation mark, and the one b stands behind a space, so
    // neither of the first two patterns has a true match. Finding that out means trying the
    // countless ways to divide each run.
    while (feed.size() < 1024 * 1024)
        feed += QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa! steak ");
    feed += QLatin1Char('b');
    const QStringList found = FavouriteSearch({"(a+)+b", "(a|aa)+b", "steak"}).matchesIn(feed);
    QCOMPARE(found, QStringList{"steak"});
}

void TestRestaurants::bestRestoUsesTodaysFeedsOnly()
{
    writeFeed(0, "<item>Poulet et frites</item>", TODAY.addDays(-1));
    writeFeed(1, "<item>FRITES</item>", TODAY);
    writeFeed(2, "<item>Steak frites</item>", TODAY);
    RestoDownloader downloader;
    // By the number of dishes found, restaurant 0 has two but its feed is yesterday's, restaurant
    // 1 has one, and restaurant 2 has frites and steak. So 2 wins today, and 0 on the day before.
    downloader.storeFavDishes({"frites", "Poulet", "steak"});

    QString name;
    QStringList dishes;
    QVERIFY(downloader.findBestResto(name, dishes, TODAY));
    QCOMPARE(name, QString::fromUtf8(RESTO_NAMES[2]));
    QCOMPARE(dishes, (QStringList{"frites", "steak"}));
    QCOMPARE(downloader.bestRestoIndex(), 2);

    // Yesterday's feed wins on the day it was fetched.
    QVERIFY(downloader.findBestResto(name, dishes, TODAY.addDays(-1)));
    QCOMPARE(name, QString::fromUtf8(RESTO_NAMES[0]));
    QCOMPARE(dishes, (QStringList{"frites", "Poulet"}));

    // The card names a restaurant with an accent as the tables write it.
    writeFeed(5, "<item>Poulet frites steak</item>", TODAY);
    // Three dishes beat the two of restaurant 2, although 5 is the higher number.
    QCOMPARE(downloader.bestRestoIndex(), 5);
    QVERIFY(downloader.findBestResto(name, dishes));
    QCOMPARE(name, QStringLiteral("Caf\u00e9t\u00e9ria BC"));

    // Dishes typed with accents are found in feeds as they are stored, a double-encoded one
    // included, and the ligature as the browser writes it.
    writeFeed(5, "<item>Frites</item>", TODAY);
    // The literal is split before the last e because a hexadecimal escape takes every hexadecimal
    // digit that follows: without the split, A9 and the letter would be read as one escape.
    writeFeed(6, asStored("<item>R\xc3\xb6sti et cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e, b\xc5\x93uf</item>"), TODAY);
    // Encoded once more than the feed above before asStored() does its part, which is the state of
    // a feed that the service already sent double-encoded.
    writeFeed(7, asStored(QString::fromLatin1("<item>R\xc3\xb4ti de porc</item>").toUtf8()), TODAY);
    // Restaurant 6 matches three of the four dishes and restaurant 7 just the last one, so 6 wins.
    // The search has to repair the accents and the ligature first, or none of them would be found.
    downloader.storeFavDishes({"R\u00d6STI", "cr\u00e8me br\u00fbl\u00e9e", "boeuf", "r\u00f4ti"});
    QVERIFY(downloader.findBestResto(name, dishes, TODAY));
    QCOMPARE(name, QString::fromUtf8(RESTO_NAMES[6]));
    QCOMPARE(dishes, (QStringList{"R\u00d6STI", "cr\u00e8me br\u00fbl\u00e9e", "boeuf"}));
    downloader.storeFavDishes({"R\u00f4ti de"});
    QCOMPARE(downloader.bestRestoIndex(), 7);
}

// ---- downloader ----

void TestRestaurants::freshRule_data()
{
    // A feed is fresh when its file is there and its date key equals the day asked about. The rows
    // break one condition at a time.
    QTest::addColumn<bool>("file");
    QTest::addColumn<QDate>("written");
    QTest::addColumn<bool>("fresh");

    QTest::newRow("written today") << true << TODAY << true;
    QTest::newRow("yesterday's") << true << TODAY.addDays(-1) << false;
    // The day has to be equal, not merely no older: after the clock was set back, a feed dated
    // tomorrow is fetched again.
    QTest::newRow("tomorrow's") << true << TODAY.addDays(1) << false;
    QTest::newRow("file missing") << false << TODAY << false;
    QTest::newRow("date key missing") << true << QDate() << false;
}

void TestRestaurants::freshRule()
{
    QFETCH(bool, file);
    QFETCH(QDate, written);
    QFETCH(bool, fresh);
    writeFeed(3, "<rss/>", written);
    // Written first and then removed, so that the date key of today stays while the file is
    // missing.
    if (!file)
        QVERIFY(QFile::remove(feedFile(3)));
    RestoDownloader downloader;
    QCOMPARE(downloader.isFresh(3, TODAY), fresh);
    // The rule is the day's: the same file is not fresh on another day.
    QVERIFY(!downloader.isFresh(3, TODAY.addDays(2)));
}

void TestRestaurants::fullRunFetchesInOrderAndSignalsOnce()
{
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);
    // One request at a time: when a feed is asked for, the one before it is already stored.
    QStringList unordered;
    // The request is already in the log when the signal comes, so its index is the size less one.
    // On request 3 the line has to be feed 3's, feed 2 has to be stored already and feed 3 not
    // yet. The downloader is the connection's context, so this lambda, which refers to locals,
    // does not stay connected to the long-lived server.
    connect(&server, &CampusSim::Server::requestReceived, &downloader, [&](const QString& line) {
        const int n = server.requestLog().size() - 1;
        if (line != feedRequest(n) || (n > 0 && !downloader.isFresh(n - 1, TODAY)) || downloader.isFresh(n, TODAY))
            unordered << line;
    });

    // -1 names no restaurant: the run covers all of them from 0 on and signals once, at its end.
    downloader.downloadMenus(-1);
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    QVERIFY(ends.wait(30000));
    QCOMPARE(unordered, QStringList());
    QCOMPARE(server.requestLog(), feedRequests(0, 11));
    QCOMPARE(downloader.state(), int(RestoDownloader::Finished));
    // Leaves time for a second signal; without the pause, one sent shortly after the first would
    // go unnoticed.
    QTest::qWait(100);
    QCOMPARE(ends.size(), 1);
    for (int n = 0; n < RESTO_COUNT; ++n) {
        QVERIFY(downloader.isFresh(n, TODAY));
        QCOMPARE(TestSupport::readAll(feedFile(n)), asStored(RestaurantService::feed(n, TODAY)));
    }
}

void TestRestaurants::freshFeedsAreNotFetchedAgain()
{
    for (int n = 0; n < RESTO_COUNT; ++n)
        writeFeed(n, "<rss/>", TODAY);
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);
    // An ignored message that never comes fails the test in Qt Test, so this also checks that each
    // restaurant was looked at and passed over.
    for (int i = 0; i < RESTO_COUNT; ++i)
        QTest::ignoreMessage(QtDebugMsg, "rss already downloaded");
    downloader.downloadMenus(-1);
    // Nothing to fetch: the run is over before the call returns.
    QCOMPARE(ends.size(), 1);
    QCOMPARE(downloader.state(), int(RestoDownloader::Finished));
    QTest::qWait(100);
    QCOMPARE(server.requestLog(), QStringList());
    QCOMPARE(ends.size(), 1);
}

void TestRestaurants::runForOneSignalsWhenItIsHandled_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("targetFresh");

    QTest::newRow("restaurant 3 fetched") << 3 << false;
    QTest::newRow("restaurant 3 already fresh") << 3 << true;
    QTest::newRow("the last restaurant") << 11 << false;
    QTest::newRow("the first restaurant") << 0 << false;
}

void TestRestaurants::runForOneSignalsWhenItIsHandled()
{
    QFETCH(int, target);
    QFETCH(bool, targetFresh);
    if (targetFresh)
        writeFeed(target, "<rss/>", TODAY);
    RestoDownloader downloader;
    QStringList logWhenSignalled;
    bool storedWhenSignalled = false;
    // Notes the state at the moment of the signal. Looking after the wait would be too late, since
    // the run may have gone on to further feeds by then.
    connect(&downloader, &RestoDownloader::restoDlEnd, this, [&] {
        logWhenSignalled = server.requestLog();
        storedWhenSignalled = downloader.isFresh(target, TODAY);
    });
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);

    downloader.downloadMenus(target);
    // For a fresh target the signal already comes inside downloadMenus(). wait() counts new
    // signals alone and would then run into its time limit, so the count is looked at first.
    QVERIFY(ends.size() == 1 || ends.wait(30000));
    QVERIFY(storedWhenSignalled);
    // One request at most by then: the signal belongs to the target and does not wait for the rest
    // of the run.
    QCOMPARE(logWhenSignalled, targetFresh ? QStringList() : QStringList{feedRequest(target)});

    // The run goes on to the end without a further signal; restaurants before it stay untouched.
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(ends.size(), 1);
    // For target 3 the run asks for 3 to 11, nine feeds, or for 4 to 11, eight feeds, when 3 was
    // fresh. It does not turn back to the restaurants before the target.
    QCOMPARE(server.requestLog(), feedRequests(targetFresh ? target + 1 : target, 11));
    for (int n = 0; n < target; ++n)
        QVERIFY(!QFile::exists(feedFile(n)));
}

void TestRestaurants::failedRequestMovesOnAndKeepsYesterday_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("answered 500") << "http500";
    QTest::newRow("20 MB feed refused") << "huge";
}

void TestRestaurants::failedRequestMovesOnAndKeepsYesterday()
{
    QFETCH(QString, option);
    const QByteArray yesterdays = "<rss><channel><item><title>Hier</title></item></channel></rss>";
    writeFeed(3, yesterdays, TODAY.addDays(-1));
    QVERIFY(server.setOption(QStringLiteral("restaurants"), option, QLatin1String(RESTO_FEED_NAMES[3])));
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);
    // An answer 500 and an oversized body end in the same branch, so one message serves both rows.
    QTest::ignoreMessage(QtDebugMsg, "RestoDownloader::downloadFinished() : reply error");

    downloader.downloadMenus(3);
    QVERIFY(ends.wait(30000));
    // The restaurant asked for is reported when its request fails as well; a page that waits for
    // it would otherwise wait for ever.
    QCOMPARE(server.requestLog(), QStringList{feedRequest(3)});
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(server.requestLog(), feedRequests(3, 11));
    QCOMPARE(ends.size(), 1);
    // File and date key stay together as they were. Since the key still says yesterday, the feed
    // is not taken for today's and a later start asks for it again.
    QCOMPARE(TestSupport::readAll(feedFile(3)), yesterdays);
    QCOMPARE(QSettings().value(RestoDownloader::updateKey(3)).toDate(), TODAY.addDays(-1));
    QVERIFY(downloader.isFresh(4, TODAY));
}

void TestRestaurants::startDuringRunIsIgnored()
{
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);
    downloader.downloadMenus(8);
    // Neither of these calls is queued or changes the target: afterwards the log holds the four
    // requests from 8 to 11 and there was one signal.
    downloader.downloadMenus(-1);
    downloader.downloadMenus(2);
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QTest::qWait(100);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(server.requestLog(), feedRequests(8, 11));

    // A later start after the end does run.
    downloader.downloadMenus(-1);
    QVERIFY(ends.wait(30000));
    // The log was not cleared, so it begins with the first run. Feeds 8 to 11 are fresh by now,
    // which leaves 0 to 7 for the second.
    QCOMPARE(server.requestLog(), feedRequests(8, 11) + feedRequests(0, 7));
}

void TestRestaurants::unwritableFeedFailsAlone_data()
{
    QTest::addColumn<bool>("folder");  // else a link to a pipe elsewhere
    QTest::newRow("a folder in its place") << true;
    QTest::newRow("a link to a pipe") << false;
}

// A feed file that cannot be written is that restaurant's failure alone: the restaurant asked for
// still hears of it, the run goes on with the others, nothing half-written is left, what is in
// the file's place stays as it was, and once the place is free the next start fetches the feed.
// A folder refuses the write for any user, root included; a save through the link would put a
// file in place of the pipe.
void TestRestaurants::unwritableFeedFailsAlone()
{
    QFETCH(bool, folder);
    writeFeed(5, "<rss>yesterday</rss>", TODAY.addDays(-1));
    // Removes the file but leaves yesterday's date key, so that the key can later be seen to be
    // untouched by the failed write.
    QVERIFY(QFile::remove(feedFile(5)));
    const QString pipe = elsewhere(QStringLiteral("pipe"));
    if (folder) {
        QVERIFY(QDir().mkpath(feedFile(5)));
    } else {
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // link() takes the target first and the link's own path second: the feed's place becomes a
        // link to the pipe.
        QVERIFY(QFile::link(pipe, feedFile(5)));
    }
    // For the link both ends are checked: a save might replace the link in the data folder, or
    // follow it and replace the pipe elsewhere.
    const auto placeKept = [&] {
        return folder ? QFileInfo(feedFile(5)).isDir()
                      : QFileInfo(feedFile(5)).symLinkTarget() == pipe && isPipe(pipe);
    };
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);

    // Failing to write gives these two messages, the second with the path. They have to be
    // announced before each run that meets the obstacle.
    QTest::ignoreMessage(QtDebugMsg, "RestoDownloader::downloadFinished() : file write fail");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Path : ") + feedFile(5)));
    downloader.downloadMenus(5);
    QVERIFY(ends.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(server.requestLog(), feedRequests(5, 11));
    QVERIFY(!downloader.isFresh(5, TODAY));
    for (int n = 6; n < RESTO_COUNT; ++n)
        QVERIFY(downloader.isFresh(n, TODAY));
    QCOMPARE(QSettings().value(RestoDownloader::updateKey(5)).toDate(), TODAY.addDays(-1));
    QVERIFY(placeKept());
    // Patterns for temporary files. Both folders are searched, because a save that follows the
    // link would put its temporary file beside the pipe and not beside the feed. The dot and star
    // after the name leave the feed's own path out.
    const QStringList leftovers{QStringLiteral("*.tmp"), QStringLiteral("resto_5_rss.xml.*"), QStringLiteral("pipe.*")};
    QVERIFY(QDir(dataDir.path()).entryList(leftovers, QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(QDir(QFileInfo(pipe).path()).entryList(leftovers, QDir::Files | QDir::Hidden).isEmpty());

    // A full run asks for it again, and still signals its end.
    server.clearRequestLog();
    QTest::ignoreMessage(QtDebugMsg, "RestoDownloader::downloadFinished() : file write fail");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Path : ") + feedFile(5)));
    downloader.downloadMenus(-1);
    QVERIFY(ends.wait(30000));
    QCOMPARE(downloader.state(), int(RestoDownloader::Finished));
    // Feeds 6 to 11 are fresh from the first run, so this one fetches 0 to 4, tries 5 again and
    // needs nothing more.
    QCOMPARE(server.requestLog(), feedRequests(0, 5));
    QVERIFY(placeKept());

    // Once the place is free, the next start fetches it.
    if (folder)
        QVERIFY(QDir(feedFile(5)).removeRecursively());
    else
        QVERIFY(QFile::remove(feedFile(5)));
    server.clearRequestLog();
    downloader.downloadMenus(-1);
    QVERIFY(ends.wait(30000));
    QCOMPARE(server.requestLog(), QStringList{feedRequest(5)});
    QVERIFY(downloader.isFresh(5, TODAY));
}

// A feed cut by a full disk is not put in place: yesterday's file and its date stay, so that
// the feed is neither taken for today's nor lost, and the next start fetches it again.
void TestRestaurants::failedWriteKeepsYesterdaysFeed()
{
    const QByteArray yesterdays = "<rss><channel><item><title>Hier</title></item></channel></rss>";
    // Restaurant 11 is the last one, so no other feed is written under the size limit below, and
    // the run ends with it. That lets the second start at the end of the test take effect.
    writeFeed(11, yesterdays, TODAY.addDays(-1));
    const QByteArray todays = asStored(RestaurantService::feed(11, TODAY));
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);

    QTest::ignoreMessage(QtDebugMsg, "RestoDownloader::downloadFinished() : file write fail");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Path : ") + feedFile(11)));
    {
        // Room for all but the feed's last byte.
        const TestSupport::FileSizeLimit disk(todays.size() - 1);
        QVERIFY(disk.isActive());
        downloader.downloadMenus(11);
        // Waited for inside the block: the write happens when the answer arrives, and the limit
        // has to be in force until then. It is lifted at the closing brace, before the second
        // attempt.
        QVERIFY(ends.wait(30000));
    }
    QCOMPARE(server.requestLog(), QStringList{feedRequest(11)});
    QCOMPARE(TestSupport::readAll(feedFile(11)), yesterdays);
    QCOMPARE(QSettings().value(RestoDownloader::updateKey(11)).toDate(), TODAY.addDays(-1));
    QVERIFY(!downloader.isFresh(11, TODAY));
    QVERIFY(QDir(dataDir.path()).entryList({QStringLiteral("resto_11_rss.xml.*")}, QDir::Files | QDir::Hidden).isEmpty());

    downloader.downloadMenus(11);
    QVERIFY(ends.wait(30000));
    QCOMPARE(server.requestLog(), (QStringList{feedRequest(11), feedRequest(11)}));
    QCOMPARE(TestSupport::readAll(feedFile(11)), todays);
    QVERIFY(downloader.isFresh(11, TODAY));
}

void TestRestaurants::feedPlaceOfAnotherKind_data()
{
    // The rows differ in what stands in the feed's place, not in its date, which is today for each
    // of them.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");  // whether it is read as restaurant 0's feed of today

    QTest::newRow("a link to a feed") << "link to feed" << true;
    QTest::newRow("a link to /dev/zero") << "link to zero" << false;
    QTest::newRow("a pipe") << "pipe" << false;
    QTest::newRow("larger than a feed may be") << "large" << false;
}

// What stands in a feed file's place, dated today, is read only when it is a regular file (or
// a link to one) within the feeds' bound: the search passes over anything else, and the menu
// browser neither blocks on it nor reads without end. Restaurant 0's service answers 500, so
// nothing is ever written over what stands there.
void TestRestaurants::feedPlaceOfAnotherKind()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QByteArray feed = "<rss><channel><item><title>Steak frites</title></item></channel></rss>";
    if (kind == QLatin1String("link to feed")) {
        QFile target(elsewhere(QStringLiteral("feed.xml")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(feed);
        target.close();
        QVERIFY(QFile::link(target.fileName(), feedFile(0)));
    } else if (kind == QLatin1String("link to zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), feedFile(0)));
    } else if (kind == QLatin1String("pipe")) {
        // Opening a pipe for reading blocks until somebody writes to it, and here nobody does:
        // code that opened it without looking first would hang.
        QCOMPARE(mkfifo(QFile::encodeName(feedFile(0)).constData(), 0600), 0);
    } else {
        // Padded with blanks to one byte over the limit. Blanks after the root element are valid
        // XML, so the size is the one reason to refuse this feed.
        feed.append(QByteArray(RestoDownloader::MaxFeedSize + 1 - feed.size(), ' '));
        writeFeed(0, feed, TODAY);
    }
    // Set for every kind, including those not written by writeFeed(), so that what stands in the
    // place decides about freshness and not a missing date.
    QSettings().setValue(RestoDownloader::updateKey(0), TODAY);
    writeFeed(1, "<item>frites</item>", TODAY);
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QLatin1String(RESTO_FEED_NAMES[0]));

    RestoDownloader downloader;
    downloader.storeFavDishes({"frites", "steak"});
    QCOMPARE(downloader.isFresh(0, TODAY), read);
    QString name;
    QStringList dishes;
    QVERIFY(downloader.findBestResto(name, dishes, TODAY));
    // Restaurant 0 would win with two dishes against one. If its feed may not be read, restaurant
    // 1 takes its place with frites alone.
    QCOMPARE(name, QString::fromUtf8(RESTO_NAMES[read ? 0 : 1]));
    QCOMPARE(dishes, (read ? QStringList{"frites", "steak"} : QStringList{"frites"}));

    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    // The page opens on the best restaurant, which is 1 when feed 0 was refused, so row 0 has to
    // be picked to make the browser deal with it. When the feed was accepted, row 0 is already the
    // current one.
    p.restos->setCurrentRow(0);
    if (read) {
        QCOMPARE(rows(p.menus).value(0), QStringLiteral("Steak frites"));
        QVERIFY(p.restos->isEnabled());
        QCOMPARE(server.requestLog(), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus), QStringList{server.httpHost() + QStringLiteral(" is unreachable.")},
                                  30000);
        QVERIFY(p.restos->isEnabled());
        QCOMPARE(server.requestLog().value(0), feedRequest(0));
        QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    }
}

void TestRestaurants::storeFavDishes()
{
    {
        RestoDownloader downloader;
        QCOMPARE(downloader.getFavDishes(), QStringList());
        QSignalSpy changed(&downloader, &RestoDownloader::favFoodListChanged);
        // A single blank is a dish like any other: it is neither trimmed nor dropped on the way to
        // the settings and back.
        downloader.storeFavDishes({"frites", " ", "Poulet"});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(downloader.getFavDishes(), (QStringList{"frites", " ", "Poulet"}));
    }
    // A second downloader, built after the first one is gone, has nothing but the settings to read
    // the list from.
    RestoDownloader again;
    QCOMPARE(again.getFavDishes(), (QStringList{"frites", " ", "Poulet"}));
    QSignalSpy changed(&again, &RestoDownloader::favFoodListChanged);
    again.storeFavDishes({});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(RestoDownloader().getFavDishes(), QStringList());
    // An emptied list is stored as such: the key stays, with no dishes in it.
    QVERIFY(QSettings().contains(QStringLiteral("fav_dishes")));
}

// The feed service's own switches: one feed answers 500, another garbage, the rest as usual.
void TestRestaurants::simulatorSwitches()
{
    QVERIFY(server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QLatin1String(RESTO_FEED_NAMES[1])));
    QVERIFY(server.setOption(QStringLiteral("restaurants"), QStringLiteral("garbage"), QLatin1String(RESTO_FEED_NAMES[2])));
    // An unknown switch is refused, so the checks of setOption() in these tests would catch a
    // misspelt name.
    QVERIFY(!server.setOption(QStringLiteral("restaurants"), QStringLiteral("no such switch"), QStringLiteral("x")));
    RestoDownloader downloader;
    QSignalSpy ends(&downloader, &RestoDownloader::restoDlEnd);
    downloader.downloadMenus(-1);
    QVERIFY(ends.wait(30000));
    QCOMPARE(server.requestLog(), feedRequests(0, 11));
    QVERIFY(!QFile::exists(feedFile(1)));
    // Garbage that arrives as a complete, successful answer is stored and dated like any feed;
    // that it holds no menu shows later, when it is read. The 500 before it leaves no file at all.
    QVERIFY(downloader.isFresh(2, TODAY));
    QCOMPARE(MenuFeed::read(TestSupport::readAll(feedFile(2))), QVector<Line>());
    for (int n = 3; n < RESTO_COUNT; ++n)
        QCOMPARE(TestSupport::readAll(feedFile(n)), asStored(RestaurantService::feed(n, TODAY)));
}

// ---- menu browser ----

void TestRestaurants::browserWaitsThenShowsMenus()
{
    RestoDownloader downloader;
    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    QVERIFY(p.restos && p.menus && p.favourites);
    QCOMPARE(page.objectName(), QStringLiteral("restowidget"));
    // The page deletes itself when it is closed. The tests that build it on the stack must
    // therefore never close it; windowOpensMenus() checks the closing with a page on the heap.
    QVERIFY(page.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(rows(p.restos).size(), RESTO_COUNT);
    QCOMPARE(p.restos->item(5)->text(), QStringLiteral("Caf\u00e9t\u00e9ria BC"));
    QCOMPARE(p.favourites->text(), QStringLiteral("Favorite dishes"));
    QVERIFY(p.menus->property("FingerScrollable").toBool());

    // No cache and no favourites: the first restaurant, fetched while the page waits.
    QCOMPARE(p.restos->currentRow(), 0);
    QCOMPARE(rows(p.menus), QStringList{"Please wait..."});
    // The list is locked while the page waits, and its being enabled again is what the tests use
    // to tell that the wait is over.
    QVERIFY(!p.restos->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(p.restos->isEnabled(), 30000);
    QVector<Line> shown;
    // Bold and underlined together make a heading, so the fonts are compared along with the texts.
    // The empty lines of the walk are rows in the list too.
    for (int i = 0; i < p.menus->count(); ++i)
        shown << Line{p.menus->item(i)->text(), p.menus->item(i)->font().bold() && p.menus->item(i)->font().underline()};
    QCOMPARE(shown, expectedLines(0, TODAY));
    QVERIFY(!p.menus->item(1)->font().bold());
    // The downloader goes on with the others meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(server.requestLog(), feedRequests(0, 11));

    // A fresh feed shows at once, without a request; the ligature feed reads "Boeuf".
    server.clearRequestLog();
    p.restos->setCurrentRow(1);
    // Checked without waiting: a fresh feed is read within the change of the row, so the list is
    // not locked.
    QVERIFY(p.restos->isEnabled());
    QVERIFY(rows(p.menus).join(QLatin1Char('\n')).contains(QStringLiteral("Boeuf bourguignon")));
    QCOMPARE(server.requestLog(), QStringList());
}

void TestRestaurants::browserPreselectsBestResto()
{
    writeFeed(7, asStored(RestaurantService::feed(7, TODAY)), TODAY);
    const QString dish = RestaurantService::menus(7, TODAY).first().dishes.at(1);
    RestoDownloader downloader;
    // Favourites are patterns, and a dish name may contain characters with a meaning in one.
    // Escaped, it matches itself literally. Restaurant 7 is the only one with a feed, so it has to
    // be the one chosen.
    downloader.storeFavDishes({QRegularExpression::escape(dish)});
    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    QCOMPARE(p.restos->currentRow(), 7);
    QCOMPARE(page.currentResto(), 7);
    QVERIFY(p.restos->isEnabled());
    QCOMPARE(rows(p.menus).first(), RestaurantService::menus(7, TODAY).first().title);
    QCOMPARE(server.requestLog(), QStringList());
}

void TestRestaurants::browserUnreachableThenRetry()
{
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QLatin1String(RESTO_FEED_NAMES[0]));
    RestoDownloader downloader;
    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    const QString unreachable = server.httpHost() + QStringLiteral(" is unreachable.");
    QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus), QStringList{unreachable}, 30000);
    QVERIFY(p.restos->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);

    // Selecting it again, once another was chosen, tries again.
    server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QString());
    // The first run went on to the other feeds, so this one shows at once. The detour is needed
    // because setting the row that is already current changes nothing, and so would not start a
    // second attempt at restaurant 0.
    p.restos->setCurrentRow(2);
    QCOMPARE(rows(p.menus).first(), RestaurantService::menus(2, TODAY).first().title);
    p.restos->setCurrentRow(0);
    QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus).first(), RestaurantService::menus(0, TODAY).first().title, 30000);
    QVERIFY(p.restos->isEnabled());
}

void TestRestaurants::browserFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("stored");  // whether the answer is taken as today's feed

    QTest::newRow("refuse") << Fault::Refuse << false;
    QTest::newRow("slow beyond the wait") << Fault::Slow << false;
    QTest::newRow("http 500") << Fault::Http500 << false;
    QTest::newRow("cut body") << Fault::CutBody << false;
    // This and the next two rows count as successful answers: the body replaces yesterday's file,
    // holds no menu and gives "No menu.". The rows marked false leave the old file and name the
    // host as unreachable.
    QTest::newRow("garbage") << Fault::Garbage << true;
    QTest::newRow("maintenance page") << Fault::Maintenance << true;
    QTest::newRow("hanging script") << Fault::HangScript << true;
    QTest::newRow("authentication") << Fault::Auth << false;
    QTest::newRow("never answers") << Fault::Hang << false;
}

// Every way the service can fail ends in "No menu." or the unreachable line, and a failed
// download keeps yesterday's file.
void TestRestaurants::browserFaults()
{
    QFETCH(Fault, fault);
    QFETCH(bool, stored);
    const QByteArray yesterdays = asStored(RestaurantService::feed(0, TODAY.addDays(-1)));
    // Yesterday's feed is valid and full of menus, so the test would notice if the browser fell
    // back on it instead of reporting the failure.
    writeFeed(0, yesterdays, TODAY.addDays(-1));
    server.setFault(QStringLiteral("restaurants"), fault);

    RestoDownloader downloader;
    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    QTRY_VERIFY_WITH_TIMEOUT(p.restos->isEnabled(), 30000);
    const QStringList expected{stored ? QStringLiteral("No menu.") : server.httpHost() + QStringLiteral(" is unreachable.")};
    QCOMPARE(rows(p.menus), expected);
    if (!stored) {
        QCOMPARE(TestSupport::readAll(feedFile(0)), yesterdays);
        QVERIFY(!downloader.isFresh(0, TODAY));
    }
    // Only the first request is awaited; the rest of the run goes on without the page.
    server.setFault(QStringLiteral("restaurants"), Fault::None);
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 60000);
}

void TestRestaurants::browserShowsFeedOfAnyRun_data()
{
    QTest::addColumn<int>("runFirst");     // a run started before the page opens, or -1
    QTest::addColumn<bool>("firstFails");  // restaurant 0 answers 500 the first time
    QTest::addColumn<QList<int>>("picks");  // picked in turn while a run goes on

    // Restaurant 0 starts the run, and 8 is picked once 0 is shown; the same run comes to 8 by
    // itself, so it must not be asked for twice.
    QTest::newRow("a later one, which the run reaches") << -1 << false << QList<int>{8};
    // The run from 5 to 11 passes without restaurant 0, which the page opens on. A second run,
    // started when the first has ended, fetches 0 and goes on to 4.
    QTest::newRow("an earlier one, once the run ends") << 5 << false << QList<int>{};
    // 3 is picked while the run is on its way there. 0 has been passed by then, so it needs a run
    // of its own, in which the other feeds are already fresh.
    QTest::newRow("the failed one again, during the run") << -1 << true << QList<int>{3, 0};
}

// A restaurant picked while a run started for another one still goes on shows its menus as soon
// as its feed is there, whichever run fetched it: the run going on when it reaches it, or one
// started for it once the run going on has ended without it. Every answer comes late, so that
// each pick falls in the middle of a run.
void TestRestaurants::browserShowsFeedOfAnyRun()
{
    QFETCH(int, runFirst);
    QFETCH(bool, firstFails);
    QFETCH(QList<int>, picks);
    // 400 ms is well within the 2000 ms allowed, so the answers count, yet twelve in a row take
    // nearly five seconds, long enough to pick a restaurant in the middle.
    server.setSlowDelayMs(400);
    server.setFault(QStringLiteral("restaurants"), Fault::Slow);
    if (firstFails)
        server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QLatin1String(RESTO_FEED_NAMES[0]));
    const auto menusOf = [](int n) { return RestaurantService::menus(n, TODAY).first().title; };

    RestoDownloader downloader;
    if (runFirst >= 0)
        downloader.downloadMenus(runFirst);
    RestoWidget page(&downloader, nullptr);
    const BrowserParts p = partsOf(page);
    QCOMPARE(p.restos->currentRow(), 0);
    QCOMPARE(rows(p.menus), QStringList{"Please wait..."});
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    if (firstFails) {
        QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus), QStringList{server.httpHost() + QStringLiteral(" is unreachable.")},
                                  30000);
        server.setOption(QStringLiteral("restaurants"), QStringLiteral("http500"), QString());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus).first(), menusOf(0), 30000);
    }
    QVERIFY(p.restos->isEnabled());

    for (int pick : picks) {
        // Both have to hold for the pick to test anything: the run is still going and the picked
        // feed is not there yet. Otherwise the page would simply show a fresh feed or start a run
        // of its own.
        QCOMPARE(downloader.state(), int(RestoDownloader::Running));
        QVERIFY(!downloader.isFresh(pick, TODAY));
        p.restos->setCurrentRow(pick);
        QCOMPARE(rows(p.menus), QStringList{"Please wait..."});
        QTRY_COMPARE_WITH_TIMEOUT(rows(p.menus).first(), menusOf(pick), 30000);
        QVERIFY(p.restos->isEnabled());
    }
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    // Each feed was asked for once, and the failed one once more.
    QStringList asked = server.requestLog();
    // Sorted because the order depends on the row: with a run started at 5, the log has 5 to 11
    // before 0 to 4.
    asked.sort();
    QStringList expected = feedRequests(0, 11) + (firstFails ? QStringList{feedRequest(0)} : QStringList());
    expected.sort();
    QCOMPARE(asked, expected);
}

// ---- home card ----

void TestRestaurants::cardText_data()
{
    QTest::addColumn<QStringList>("favourites");
    QTest::addColumn<QString>("expected");  // the label's text once the markup is taken out

    QTest::newRow("no favourites") << QStringList{} << "Click to compare.";
    QTest::newRow("nothing found") << QStringList{"tofu"} << "Click to compare.";
    QTest::newRow("one dish") << QStringList{"lasagne"} << "Why not Le Corbusier (lasagne) ?";
    QTest::newRow("two dishes, in favourite order")
        << QStringList{"tiramisu", "tofu", "lasagne"} << "Why not Le Corbusier (tiramisu, lasagne) ?";
    // The first dish matches through its tags, which stand in the feed, and the second through the
    // part behind the bar. Both contain characters with a meaning in rich text and have to appear
    // on the card as typed.
    QTest::newRow("dishes show as typed")
        << QStringList{"<b>lasagne</b>|x", "tiramisu & co|tiramisu"}
        << "Why not Le Corbusier (<b>lasagne</b>|x, tiramisu & co|tiramisu) ?";
}

void TestRestaurants::cardText()
{
    QFETCH(QStringList, favourites);
    QFETCH(QString, expected);
    writeFeed(0, "<item>Lasagne, tiramisu, <b>lasagne</b></item>", TODAY);
    RestoDownloader downloader;
    downloader.storeFavDishes(favourites);
    // Set up before the card, because the card asks for a search as soon as it is built.
    QSignalSpy found(&downloader, &RestoDownloader::bestRestoFound);
    RestoButton card(&downloader, nullptr);
    QCOMPARE(card.objectName(), QStringLiteral("resto"));
    QLabel* label = suggestionLabel(card);
    QVERIFY(label);
    QVERIFY(found.wait(10000));
    // Converting the rich text to plain text removes real markup. A dish put in unescaped would
    // lose its tags here, and the comparison would fail.
    QCOMPARE(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), expected);
    if (expected != QLatin1String("Click to compare."))
        QCOMPARE(label->textFormat(), Qt::RichText);
    QCOMPARE(server.requestLog(), QStringList());
}

void TestRestaurants::cardFollowsFavourites()
{
    writeFeed(2, "<item>Poulet frites</item>", TODAY);
    RestoDownloader downloader;
    RestoButton card(&downloader, nullptr);
    QLabel* label = suggestionLabel(card);
    QCOMPARE(label->text(), QStringLiteral("Click to compare."));

    downloader.storeFavDishes({"frites"});
    // The search runs on another thread and its result comes through the event loop, hence the
    // repeated comparison here and below.
    QTRY_COMPARE(label->text(), RestoButton::suggestionText(QStringLiteral("Le Vinci"), {"frites"}));
    QVERIFY(label->text().contains(QStringLiteral("Le Vinci <font size=12px>(frites)</font> ?")));

    // Through the dialog: every change shows on the card, with nothing downloaded.
    FavDishesDialog dialog(&downloader, nullptr);
    auto* edit = dialog.findChild<QLineEdit*>();
    edit->setText(QStringLiteral("poulet"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(label->text().contains(QStringLiteral("(frites, poulet)")));
    auto* list = dialog.findChild<QListWidget*>();
    list->setCurrentRow(0);
    QTest::mousePress(buttonNamed(&dialog, QStringLiteral("Remove selected")), Qt::LeftButton);
    QTRY_VERIFY(label->text().contains(QStringLiteral("(poulet)")));
    QCOMPARE(server.requestLog(), QStringList());

    // A press on the card asks for the menus.
    QSignalSpy requested(&card, &RestoButton::restoViewRequested);
    // A press with its release has to give one request: the card acts on the press, and the
    // release must not ask a second time.
    QTest::mousePress(&card, Qt::LeftButton);
    QTest::mouseRelease(&card, Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
}

// The dashboard's card at 800 x 424: a long name with three dishes is set smaller so that it
// shows whole; a short one keeps the card's type.
void TestRestaurants::cardFitsLongSuggestion()
{
    writeFeed(7, "<item>Poulet r\xc3\xb4ti, gratin dauphinois, mousse au chocolat</item>", TODAY);
    RestoDownloader downloader;
    downloader.storeFavDishes({"poulet", "gratin dauphinois", "mousse au chocolat"});
    RestoButton card(&downloader, nullptr);
    card.resize(258, 149);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QLabel* label = suggestionLabel(card);
    QTRY_VERIFY(label->text().contains(QStringLiteral("L'Esplanade")));
    QTRY_VERIFY(label->styleSheet().contains(QStringLiteral("font-size")));
    // Asks the label how tall its text is at the present width: the type is small enough when that
    // is no more than the height the label has.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));

    writeFeed(2, "<item>riz</item>", TODAY);
    downloader.storeFavDishes({"riz"});
    QTRY_VERIFY(label->text().contains(QStringLiteral("Le Vinci")));
    // An empty style sheet means that the smaller type was taken back. The label is the same one,
    // so a size kept from the long suggestion would show here.
    QCOMPARE(label->styleSheet(), QString());
}

void TestRestaurants::cardAutoUpdate()
{
    const QString dish = RestaurantService::menus(4, TODAY).first().title;
    {
        // Off: nothing is fetched.
        RestoDownloader downloader;
        downloader.storeFavDishes({dish});
        RestoButton card(&downloader, nullptr);
        QTest::qWait(200);
        QCOMPARE(server.requestLog(), QStringList());
        QCOMPARE(suggestionLabel(card)->text(), QStringLiteral("Click to compare."));
    }
    // The dashboard tells the card whether it fetches by itself: the setting is not the card's
    // to read.
    QSettings().setValue(QStringLiteral("auto_update"), false);
    RestoDownloader downloader;
    RestoButton card(&downloader, nullptr, true);
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(server.requestLog(), feedRequests(0, 11));
    // The first restaurant serving that menu title, as the search finds it.
    QTRY_VERIFY2(suggestionLabel(card)->text().contains(QStringLiteral("(") + dish + QStringLiteral(")")),
                 qPrintable(suggestionLabel(card)->text()));
}

// Out of reach, the card's automatic run waits; back in reach, it fetches what today still
// lacks, at a return of the network once its interval from the last run has passed.
void TestRestaurants::cardFetchesMissingFeedsWhenBack()
{
    for (int n = 0; n < 6; ++n)
        writeFeed(n, asStored(RestaurantService::feed(n, TODAY)), TODAY);
    FakeReachability network(false);
    NetworkWatcher watcher(&network, nullptr, 0);
    QSignalSpy requests(&server, &CampusSim::Server::requestReceived);
    RestoDownloader downloader;
    RestoButton card(&downloader, nullptr, true, &watcher);
    QCOMPARE(downloader.state(), int(RestoDownloader::NeverStarted));
    QVERIFY(!requests.wait(500));

    network.setOnline(true);
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(server.requestLog(), feedRequests(6, 11));

    // A feed that failed waits while the network comes back within the card's interval, and is
    // fetched at the next return after it.
    QSettings().remove(RestoDownloader::updateKey(8));
    server.clearRequestLog();
    network.setOnline(false);
    network.setOnline(true);
    QCOMPARE(downloader.state(), int(RestoDownloader::Finished));
    QVERIFY(!requests.wait(500));
    card.setReturnInterval(0);
    network.setOnline(false);
    QVERIFY(!requests.wait(500));
    network.setOnline(true);
    QCOMPARE(downloader.state(), int(RestoDownloader::Running));
    QTRY_COMPARE_WITH_TIMEOUT(downloader.state(), int(RestoDownloader::Finished), 30000);
    QCOMPARE(server.requestLog(), feedRequests(8, 8));
}

// The card's search runs on a worker thread; the card keeps its text until the result comes.
void TestRestaurants::cardSearchesOffTheInterfaceThread()
{
    writeFeed(2, "<item>Poulet frites</item>", TODAY);
    RestoDownloader downloader;
    downloader.storeFavDishes({"frites"});
    // Declared before the gate and the card, so that it records from before the search until after
    // both are gone. On the way out the card is destroyed first, and the gate then lets the
    // waiting tasks go.
    const SearchThreads searches;
    PoolGate pool;
    RestoButton card(&downloader, nullptr);
    QLabel* label = suggestionLabel(card);
    // Delivers whatever is already queued for this thread. As the search cannot have started, the
    // card has to keep its first text and the list of threads has to be empty.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(label->text(), QStringLiteral("Click to compare."));
    QCOMPARE(searches.threads(), QList<QThread*>());

    pool.open();
    QTRY_COMPARE(label->text(), RestoButton::suggestionText(QStringLiteral("Le Vinci"), {"frites"}));
    QCOMPARE(searches.threads().size(), 1);
    // The test itself runs on the interface thread, so a different thread shows that the search
    // does not hold up the interface.
    QVERIFY(searches.threads().first() != QThread::currentThread());
    QVERIFY(searches.threads().first() != nullptr);
}

void TestRestaurants::staleSearchIsNotShown_data()
{
    QTest::addColumn<bool>("favouritesChange");  // else the feeds change and a new search starts
    QTest::addColumn<int>("expected");           // the one result sent

    QTest::newRow("favourite dishes changed") << true << -1;
    QTest::newRow("a newer search started") << false << 1;
}

// A search that ends once the favourite dishes have changed, or once a newer search has
// started, sends nothing: the card never shows what it found, and the newer result alone comes.
void TestRestaurants::staleSearchIsNotShown()
{
    QFETCH(bool, favouritesChange);
    QFETCH(int, expected);
    writeFeed(2, "<item>Poulet frites</item>", TODAY);
    RestoDownloader downloader;
    downloader.storeFavDishes({"frites"});
    QSignalSpy found(&downloader, &RestoDownloader::bestRestoFound);
    // Held by pointer because the test needs two gates one after the other, the second while the
    // card is in use.
    auto pool = std::make_unique<PoolGate>();
    RestoButton card(&downloader, nullptr);
    QLabel* label = suggestionLabel(card);

    // The first search ends and its result waits to be delivered, while the second one is asked
    // for and held back.
    pool->open();
    // Lets the first search finish while this thread does not run its event loop, so the result is
    // queued but not yet delivered. The new gate is then shut before the second search is asked
    // for.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    pool = std::make_unique<PoolGate>();
    if (favouritesChange) {
        downloader.storeFavDishes({"tofu"});
    } else {
        writeFeed(1, "<item>frites</item>", TODAY);
        downloader.searchBestResto();
    }
    // This is where the outdated result arrives. It has to be dropped: no signal, and the card's
    // text unchanged.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(found.size(), 0);
    QCOMPARE(label->text(), QStringLiteral("Click to compare."));

    pool->open();
    QVERIFY(found.wait(10000));
    // With the changed favourites nothing is found, and -1 is still sent, so that the card can go
    // back to its first text. In the other row restaurants 1 and 2 both serve frites, and the
    // lower number wins.
    QCOMPARE(found.first().at(0).toInt(), expected);
    QCOMPARE(label->text(), expected < 0 ? QStringLiteral("Click to compare.")
                                         : RestoButton::suggestionText(QString::fromUtf8(RESTO_NAMES[expected]), {"frites"}));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::sendPostedEvents();
    // Everything still running or queued has been let through by now, so a result of the first
    // search would have been counted here.
    QCOMPARE(found.size(), 1);
}

void TestRestaurants::searchOutlivesItsAskers_data()
{
    QTest::addColumn<bool>("downloaderGoes");  // else only the card goes
    QTest::newRow("the card goes") << false;
    QTest::newRow("the downloader and the card go") << true;
}

// A search still waiting or running when the card, or the downloader too, is destroyed ends
// without harm: its result reaches the downloader that is left, or nothing.
void TestRestaurants::searchOutlivesItsAskers()
{
    QFETCH(bool, downloaderGoes);
    writeFeed(2, "<item>Poulet frites</item>", TODAY);
    auto downloader = std::make_unique<RestoDownloader>();
    downloader->storeFavDishes({"frites"});
    const SearchThreads searches;
    PoolGate pool;
    auto card = std::make_unique<RestoButton>(downloader.get(), nullptr);
    // The card goes while its search is held in the queue, so the search starts when the one who
    // asked for it no longer exists.
    card.reset();
    if (downloaderGoes) {
        downloader.reset();
        pool.open();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        // A result addressed to the destroyed downloader would be delivered here. The count after
        // it shows that the search really ran and was not just dropped from the queue.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(searches.threads().size(), 1);
    } else {
        QSignalSpy found(downloader.get(), &RestoDownloader::bestRestoFound);
        pool.open();
        QVERIFY(found.wait(10000));
        QCOMPARE(found.first().at(0).toInt(), 2);
    }
}

// The card's caption has the type of every card's caption.
void TestRestaurants::cardCaptionLikeTheOthers()
{
    Window window;
    window.resize(800, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* card = window.dashboard()->findChild<RestoButton*>();
    QVERIFY(card);
    auto* caption = card->findChild<QLabel*>(QStringLiteral("caption"));
    QVERIFY(caption);
    QCOMPARE(caption->text(), QStringLiteral("Menus"));
    QCOMPARE(caption->font().pixelSize(), 25);
    QVERIFY(caption->font().bold());
    const QList<QLabel*> captions = window.dashboard()->findChildren<QLabel*>(QStringLiteral("caption"));
    // Without this the loop could pass by comparing the card's caption with itself alone.
    QVERIFY(captions.size() > 1);
    for (QLabel* other : captions)
        QCOMPARE(other->font().pixelSize(), caption->font().pixelSize());
    // The suggestion keeps the card's own type.
    QCOMPARE(suggestionLabel(*card)->font().pixelSize(), 30);
}

void TestRestaurants::browserArrangementFollowsWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("stacked");

    QTest::newRow("320 upright") << QSize(320, 640) << true;
    QTest::newRow("360 upright") << QSize(360, 720) << true;
    QTest::newRow("480 upright") << QSize(480, 800) << true;
    // This row and the next lie on either side of the limit: the lists are stacked below a width
    // of 600 and stand side by side from 600 on. The width alone decides, not whether the window
    // is upright.
    QTest::newRow("599 landscape") << QSize(599, 360) << true;
    QTest::newRow("600 landscape") << QSize(600, 360) << false;
    QTest::newRow("720 landscape") << QSize(720, 360) << false;
    QTest::newRow("800 landscape") << QSize(800, 480) << false;
    QTest::newRow("1280 monitor") << QSize(1280, 800) << false;
}

void TestRestaurants::browserArrangementFollowsWidth()
{
    QFETCH(QSize, size);
    QFETCH(bool, stacked);

    // Long dishes, so that a list wider than the window would show.
    writeFeed(0, asStored(RestaurantService::feed(0, TODAY)), TODAY);
    RestoDownloader downloader;
    QMainWindow window;
    // Owned by the window and deleted with it. The downloader is declared before the window and so
    // outlives the page that uses it.
    auto* page = new RestoWidget(&downloader, &window);
    window.setCentralWidget(page);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const BrowserParts p = partsOf(*page);
    QTRY_COMPARE(page->width(), size.width());

    // Describes the arrangement by geometry, so it can be used after each turn of the window. A
    // failed check in here leaves the lambda, not the test function.
    const auto check = [&](bool expectStacked) {
        QCOMPARE(page->isStacked(), expectStacked);
        const QRect restos = p.restos->geometry();
        const QRect menus = p.menus->geometry();
        if (expectStacked) {
            QVERIFY2(restos.bottom() < menus.top(), "the restaurants are listed above the menus");
            QVERIFY(p.favourites->geometry().bottom() < menus.top());
        } else {
            QVERIFY2(restos.right() < menus.left(), "the restaurants are listed beside the menus");
            QCOMPARE(restos.top(), menus.top());
        }
        // A maximum of 0 means there is nothing to scroll sideways: every row fits the width of
        // its list, long dishes included.
        for (QListWidget* list : {p.restos, p.menus})
            QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        QVERIFY(page->rect().contains(p.menus->geometry()));
    };
    QTRY_COMPARE(page->isStacked(), stacked);
    check(stacked);

    // Turned a quarter, the page arranges itself again; turned back, as it was.
    window.resize(size.transposed());
    QTRY_COMPARE(page->width(), size.height());
    // The height has become the width: 320 x 640 turns to 640 wide and is no longer stacked, while
    // 720 x 360 turns to 360 wide and becomes stacked.
    QTRY_COMPARE(page->isStacked(), size.height() < 600);
    check(size.height() < 600);
    window.resize(size);
    QTRY_COMPARE(page->width(), size.width());
    check(stacked);
}

// ---- dialog and window ----

void TestRestaurants::dialogEditsFavourites()
{
    RestoDownloader downloader;
    downloader.storeFavDishes({"poulet"});
    FavDishesDialog dialog(&downloader, nullptr);
    auto* list = dialog.findChild<QListWidget*>();
    auto* edit = dialog.findChild<QLineEdit*>();
    QPushButton* add = buttonNamed(&dialog, QStringLiteral("Add"));
    QPushButton* remove = buttonNamed(&dialog, QStringLiteral("Remove selected"));
    QVERIFY(list && edit && add && remove && buttonNamed(&dialog, QStringLiteral("Done")));
    QCOMPARE(rows(list), QStringList{"poulet"});
    QVERIFY(remove->isEnabled());
    QSignalSpy changed(&downloader, &RestoDownloader::favFoodListChanged);

    // A dish already there, in another case, is not added and stays in the edit.
    edit->setText(QStringLiteral("Poulet"));
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(rows(list), QStringList{"poulet"});
    // The text stays so that the user can correct it; an accepted dish empties the edit, as
    // checked further down.
    QCOMPARE(edit->text(), QStringLiteral("Poulet"));
    QCOMPARE(changed.size(), 0);

    // Nothing typed adds nothing; spaces are a dish; the list keeps the order of adding.
    edit->clear();
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(changed.size(), 0);
    edit->setText(QStringLiteral("  "));
    QTest::mouseClick(add, Qt::LeftButton);
    edit->setText(QStringLiteral("Frites"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rows(list), (QStringList{"poulet", "  ", "Frites"}));
    QCOMPARE(downloader.getFavDishes(), (QStringList{"poulet", "  ", "Frites"}));
    QVERIFY(edit->text().isEmpty());
    // One change for each dish added. The refused dish and the empty edit stored nothing.
    QCOMPARE(changed.size(), 2);

    // Remove with no row selected removes nothing but still stores.
    list->setCurrentRow(-1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(rows(list).size(), 3);

    list->setCurrentRow(1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(downloader.getFavDishes(), (QStringList{"poulet", "Frites"}));
    for (int i = 0; i < 2; ++i) {
        // The rows move up after each removal, so row 0 is the next dish both times.
        list->setCurrentRow(0);
        QTest::mouseClick(remove, Qt::LeftButton);
    }
    QCOMPARE(rows(list), QStringList());
    // The remove button is switched off with the last dish; it was enabled above, when the list
    // had one.
    QVERIFY(!remove->isEnabled());
    QCOMPARE(QSettings().value(QStringLiteral("fav_dishes")).toStringList(), QStringList());
}

void TestRestaurants::dialogButtonsActOnPress()
{
    RestoDownloader downloader;
    RestoWidget page(&downloader, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(partsOf(page).restos->isEnabled(), 30000);

    // The browser's button runs the dialog modally; "Add" and "Done" act on press alone.
    bool answered = false;
    QStringList listed;
    // The answers are prepared before the click, because the click runs the dialog modally and
    // does not return until the dialog is closed.
    TestSupport::DialogAnswerer answerer;
    answerer.dialog<FavDishesDialog>([&](FavDishesDialog* dialog) {
        answered = true;
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("tiramisu"));
        QTest::mousePress(buttonNamed(dialog, QStringLiteral("Add")), Qt::LeftButton);
        // Copied while the dialog exists: after the click has returned, the dialog and its list
        // are gone.
        listed = rows(dialog->findChild<QListWidget*>());
        // The answerer reports a dialog that "Done" left open.
        QTest::mousePress(buttonNamed(dialog, QStringLiteral("Done")), Qt::LeftButton);
    });
    QTest::mouseClick(partsOf(page).favourites, Qt::LeftButton);
    QVERIFY2(answerer.problems().isEmpty(), qPrintable(answerer.problems()));
    QVERIFY(answered);
    QCOMPARE(listed, QStringList{"tiramisu"});
    QCOMPARE(downloader.getFavDishes(), QStringList{"tiramisu"});
    QVERIFY(!page.findChild<FavDishesDialog*>());
}

void TestRestaurants::windowOpensMenus()
{
    for (int n = 0; n < RESTO_COUNT; ++n)
        writeFeed(n, asStored(RestaurantService::feed(n, TODAY)), TODAY);
    Window window;
    window.resize(800, 480);
    window.show();
    auto* card = window.dashboard()->findChild<RestoButton*>();
    QVERIFY(card);
    // The card has its final place once the window has been laid out, which may take a few passes
    // of the event loop.
    QTRY_COMPARE(card->geometry(), HomeWidget::cardGeometry(HomeWidget::Resto, window.dashboard()->size()));

    QTest::mousePress(card, Qt::LeftButton);
    // Looked for right after the press, before any release: the card opens the menus on the press,
    // and the new window is a child of the main one.
    auto* page = window.findChild<RestoWidget*>();
    QVERIFY(page);
    auto* viewWindow = qobject_cast<QMainWindow*>(page->parentWidget());
    QVERIFY(viewWindow && viewWindow != &window);
    QVERIFY(viewWindow->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(viewWindow->testAttribute(Qt::WidgetAttribute(127)));
    QCOMPARE(rows(partsOf(*page).menus).first(), RestaurantService::menus(0, TODAY).first().title);
    QCOMPARE(server.requestLog(), QStringList());

    // The pointer turns null when the page is deleted. Closing the surrounding window has to
    // delete it and the page inside it, not merely hide them.
    QPointer<RestoWidget> watched(page);
    viewWindow->close();
    QTRY_VERIFY(!watched);
}

void TestRestaurants::dialogFitsPhone_data()
{
    TestSupport::addLanguageRows();
}

void TestRestaurants::dialogFitsPhone()
{
    QFETCH(QString, language);
    // Has to live as long as the dialog, whose texts are made while this translation is in place.
    TestSupport::Translation translation(language);
    QVERIFY(translation.loaded());
    // Parent of the dialog below. It is declared first, so the dialog on the stack is destroyed
    // before it; the other way round the parent would delete an object that it does not own on the
    // heap.
    const std::unique_ptr<QWidget> phone = TestSupport::showPhoneWindow();
    QVERIFY2(phone, "no phone screen: see tests/data/screens.json");

    RestoDownloader downloader;
    // A long dish with accents beside a short one: the dialog has to stay within the phone's width
    // whatever has been stored in the list.
    downloader.storeFavDishes({QStringLiteral("Émincé de volaille à la crème et aux champignons de Paris"),
                               QStringLiteral("poulet")});
    FavDishesDialog dialog(&downloader, phone.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), TestSupport::phoneScreen());
    const QString problems = TestSupport::fitProblems(&dialog, QSize(360, 640));
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

VELMORA_TEST_MAIN(TestRestaurants)
#include "tst_restaurants.moc"
