/*
 * Checks the ReportPages functions that build timetable addresses and pull options, classes, rows,
 * cells and events out of HTML by searching for text markers. Small builders assemble heading,
 * weekday and course rows into pages, the _data slots pair such pages with expected results, and
 * optionList() and describe() flatten what comes back into strings that compare and print easily.
 * Pages read from the test data directory go through the same scanners. The logging filter rules
 * are state shared by the whole process: initTestCase() turns the import's debug lines on, and a
 * DebugOff turns them off for one scope. The last tests feed cut, scrambled and random input and
 * check upper bounds instead of exact results.
 */
#include "testsupport.h"

#include "eventlines.h"

#include "import/reportpages.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {

// Gives a null string when the file cannot be opened, which the scanners would treat like an empty
// page. Tests that could pass on an empty page therefore check isEmpty() first.
QString readData(const QString& name)
{
    QFile file(QStringLiteral(TEST_DATA_DIR "/timetable/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The date is inserted as it stands, so a test can also pass text that is no date, such as
// "bientôt", to get a heading the reader cannot use.
QString heading(const QString& date)
{
    return QStringLiteral("<tr><td colspan=\"6\">Horaire pour la semaine du ") + date + QStringLiteral("</td></tr>\n");
}

// The weekday sits in a th cell, which nextCell() does not see, so the row has to be recognised by
// the day's name in its text.
QString dayRow(const QString& day)
{
    return QStringLiteral("<tr><th colspan=\"6\">") + day + QStringLiteral("</th></tr>\n");
}

// Cells go in the order time, rooms, type, compulsory mark, name, lecturer. Nothing is escaped, so
// a cell may hold tags, and a shorter list gives a row with its last cells missing.
QString eventRow(const QStringList& cells)
{
    QString row = QStringLiteral("<tr>");
    for (const QString& cell : cells)
        row += QStringLiteral("<td>") + cell + QStringLiteral("</td>");
    return row + QStringLiteral("</tr>\n");
}

// Room, type, mark and lecturer are fixed, so each event made from such a row is expected with the
// room CO1, the type course, the note "Compulsory." and the same lecturer note. Only time and name
// vary.
QString course(const QString& time, const QString& name)
{
    return eventRow({time, QStringLiteral("CO1"), QStringLiteral("C"), QStringLiteral("OBL"), name,
                     QStringLiteral("Jane Doe")});
}

// A report page: the rows inside one table, followed by a footer table so that the last
// timetable row is not the page's last row.
QString reportPage(const QString& rows)
{
    // The footer row holds SHS but no time, and the expected lists show that it adds no event.
    // Without the footer the last course row would run to the end of the page and take </table>
    // with it, which decides whether it is read at all; two rows of weekPage_data() cover that
    // case.
    return QStringLiteral("<html><head><title>Horaire</title></head><body>\n<table>\n") + rows
           + QStringLiteral("</table>\n<table><tr><td>SHS</td></tr>\n</table>\n</body></html>\n");
}

// QMap iterates in ascending key order, so the list is sorted by text whatever the order on the
// page: B=2 followed by A=1 in the HTML comes out as A=1, B=2.
QStringList optionList(const QMap<QString, int>& map)
{
    QStringList list;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        list.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    return list;
}

// The search resumes one character after each hit, so overlapping hits would count too. garbage()
// uses the result as an upper limit for what a scanner may return.
int countOf(const QString& text, const QString& needle)
{
    int count = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1))
        ++count;
    return count;
}

// A catalogue that translates every text of the loader's context, the page markers and address
// keys along with the sentences, as a translator who took them for words would.
class EveryTextTranslated : public QTranslator
{
public:
    // The base class reports itself empty while no catalogue file is loaded. This one makes its
    // texts in code, so it has to say that it has content.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that this translator has no text for the source, so the lookup
        // goes on to other translators and in the end to the source text itself.
        if (qstrcmp(context, "ScheduleInternetLoader") != 0)
            return QString();
        // The brackets make each translated text visible: "Compulsory." becomes "[Compulsory.]". A
        // page marker passed through translation would turn into something the pages do not
        // contain, and the scan would find nothing.
        return QLatin1Char('[') + QString::fromUtf8(sourceText) + QLatin1Char(']');
    }
};

// The import's debug lines are part of what the tests check, except while a DebugOff lives.
const QString ImportDebugOn = QStringLiteral("velmora.import.debug=true");

// setFilterRules() replaces the whole rule set, so the destructor needs to set only the import
// rule, which also drops the rule that silences plain qDebug(). Objects must not be nested: the
// end of the inner one would turn the lines back on while the outer one still lives.
class DebugOff
{
public:
    DebugOff() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\nvelmora.import.debug=false")); }
    ~DebugOff() { QLoggingCategory::setFilterRules(ImportDebugOn); }
};

} // namespace

// QtTest runs the private slots in the order of their declaration, after initTestCase(). A slot
// whose name ends in _data fills the table for the slot of the same name without that ending,
// which then runs once per row, so the two names must be kept in step.
class TestReportPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void urls_data();
    void urls();

    void sectionPage_data();
    void sectionPage();
    void sectionPageFile();
    void semester_data();
    void semester();

    void classPage_data();
    void classPage();
    void classPageFile();

    void rows_data();
    void rows();
    void cells_data();
    void cells();

    void workedExample();
    void workedExampleInFrench();
    void translationsLeaveThePagesAlone();
    void weekPage_data();
    void weekPage();
    void tenThousandRows();

    void weekStated_data();
    void weekStated();
    void brokenPages_data();
    void brokenPages();
    void everyPrefix();
    void garbage();
    void withoutTagsIsTheMinimalWildcard();

private:
    // QTemporaryDir deletes its directory when it is destroyed. As a member it lasts as long as
    // the test object, and so through all the tests.
    QTemporaryDir dataDir;
};

// The import category has to be on before the tests run, because a test that announces a line with
// ignoreMessage() fails when that line never appears.
void TestReportPages::initTestCase()
{
    TestSupport::pinEnvironment(&dataDir);
    QLoggingCategory::setFilterRules(ImportDebugOn);
}

// The addresses are built while the table is filled, so urls() only compares strings. The
// comparison is exact and therefore also fixes the order and the letter case of the keys.
void TestReportPages::urls_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start") << ReportPages::startPath()
                           << "/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_i_reportModel=3918337";
    // The class list address uses both ww_i_reportmodel and ww_i_reportModelXsl, while the report
    // address has a capital M in both keys. The date is written day first without padding: 5
    // September 2010 becomes 5.9.2010.
    QTest::newRow("class list, lower-case model key, date without zeros")
        << ReportPages::classListPath(249847, 2936286, QDate(2010, 9, 5))
        << "/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_b_list=1&ww_i_reportmodel=3918337"
           "&ww_i_reportModelXsl=3937273&ww_x_PLANMODELE=249847&ww_x_HIVERETE=2936286&ww_x_DATE=5.9.2010";
    QTest::newRow("report")
        << ReportPages::reportPath(1550913, 249847, 2936295, QDate(2011, 12, 31))
        << "/imoniteur_ISAP/!GEDPUBLICREPORTS.html?ww_x_GPS=1550913&ww_i_reportModel=3918337"
           "&ww_i_reportModelXsl=3937273&ww_x_PLANMODELE=249847&ww_x_HIVERETE=2936295&ww_x_DATE=31.12.2011";
    // The page scanners give 0 for a value that is no number. Such a zero is written into the
    // address like any other value, and the key is not left out.
    QTest::newRow("values that were no numbers")
        << ReportPages::reportPath(0, 0, 0, QDate(2010, 1, 1))
        << "/imoniteur_ISAP/!GEDPUBLICREPORTS.html?ww_x_GPS=0&ww_i_reportModel=3918337"
           "&ww_i_reportModelXsl=3937273&ww_x_PLANMODELE=0&ww_x_HIVERETE=0&ww_x_DATE=1.1.2010";
}

void TestReportPages::urls()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    qDebug() << path;
    QCOMPARE(path, expected);
}

// The expected options are in key order. The last two texts found on the page are taken for the
// semesters, and the sections are the option texts without those two.
void TestReportPages::sectionPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("secondToLast");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("sections");

    QTest::newRow("sections then semesters, in key order")
        << "<select><option value=\"2\">B</option><option value=\"1\">A</option></select>"
           "<select><option value=\"10\">S1 automne</option><option value=\"20\">S2 printemps</option></select>"
        << QStringList{"A=1", "B=2", "S1 automne=10", "S2 printemps=20"} << "S1 automne"
        << "S2 printemps" << QStringList{"A", "B"};
    // The map has one entry per text, so A=1 is overwritten by A=7. X and Y are the last two
    // texts, which leaves A as the only section.
    QTest::newRow("same text twice keeps the later value")
        << "<option value=\"1\">A</option><option value=\"7\">A</option>"
           "<option value=\"3\">X</option><option value=\"4\">Y</option>"
        << QStringList{"A=7", "X=3", "Y=4"} << "X" << "Y" << QStringList{"A"};
    // The first option has a text but an empty value, so it is kept with 0. The option with value
    // 6 has no text and is passed over, which makes A and not an empty string the second-to-last
    // text.
    QTest::newRow("empty texts are neither kept nor remembered")
        << "<option value=\"\">-- choisir --</option><option value=\"5\">A</option>"
           "<option value=\"6\"></option><option value=\"8\">S</option>"
        << QStringList{"-- choisir --=0", "A=5", "S=8"} << "A" << "S" << QStringList{"-- choisir --"};
    // Capital letters come before small ones and the accented letter comes last: B is 0x42, S is
    // 0x53, a is 0x61 and É is 0xC9. A locale-aware sort would put a before B and break the
    // expected lists.
    QTest::newRow("key order is by UTF-16 code units, not the locale")
        << "<option value=\"1\">b</option><option value=\"2\">B</option><option value=\"3\">\u00c9</option>"
           "<option value=\"4\">a</option><option value=\"5\">S1</option><option value=\"6\">S2</option>"
        << QStringList{"B=2", "S1=5", "S2=6", "a=4", "b=1", "\u00c9=3"} << "S1" << "S2"
        << QStringList{"B", "a", "b", "\u00c9"};
    // Both remembered texts are A, but the map holds A only once. Taking the two semesters out
    // therefore leaves no section.
    QTest::newRow("a semester text that is also a section loses only its first entry")
        << "<option value=\"1\">A</option><option value=\"2\">A</option>"
        << QStringList{"A=2"} << "A" << "A" << QStringList();
    // With one text there is a last one but no second-to-last one, which stays null. The only
    // option counts as a semester, so the section list is empty.
    QTest::newRow("a single option")
        << "<option value=\"9\">Seul</option>" << QStringList{"Seul=9"} << QString() << "Seul"
        << QStringList();
    QTest::newRow("a value that is no number gives 0")
        << "<option value=\"x1\">A</option>" << QStringList{"A=0"} << QString() << "A" << QStringList();
    // The first option's value has no double quote, so the search runs on to the quote before the
    // 4 and reads value and text from there. B is lost and only C=4 is found.
    QTest::newRow("single quotes send the scan to the next double quote")
        << "<option value='3'>B</option><option value=\"4\">C</option>" << QStringList{"C=4"} << QString()
        << "C" << QStringList();
    QTest::newRow("no options") << "<html><body>rien</body></html>" << QStringList() << QString()
                                << QString() << QStringList();
    // The page ends inside the value, so there is no visible text, and an option without text is
    // not kept.
    QTest::newRow("cut after the value") << "<option value=\"12" << QStringList() << QString()
                                         << QString() << QStringList();
    // A text cut by the end of the page is kept as far as it goes. everyPrefix() has to allow for
    // the extra key this can create.
    QTest::newRow("cut in the visible text")
        << "<option value=\"12\">Informatiq" << QStringList{"Informatiq=12"} << QString()
        << "Informatiq" << QStringList();
    // The scan looks for a literal marker, so the escaped &lt; in the title does not count as an
    // option.
    QTest::newRow("marker inside a title")
        << "<title>&lt;option value=\"3\"&gt;</title><option value=\"4\">A</option>"
        << QStringList{"A=4"} << QString() << "A" << QStringList();
    // The option stands inside a title and has no closing tag, yet it is found: the scan ignores
    // the structure of the page, and the text T ends at the next tag, whichever that is.
    QTest::newRow("marker as the visible text")
        << "<title><option value=\"3\">T</title>" << QStringList{"T=3"} << QString() << "T"
        << QStringList();
}

void TestReportPages::sectionPage()
{
    QFETCH(QString, html);
    QFETCH(QStringList, options);
    QFETCH(QString, secondToLast);
    QFETCH(QString, last);
    QFETCH(QStringList, sections);

    const SectionOptions page = ReportPages::scanSectionPage(html);
    qDebug() << optionList(page.options) << page.secondToLastText << page.lastText << page.sections;
    QCOMPARE(optionList(page.options), options);
    QCOMPARE(page.secondToLastText, secondToLast);
    QCOMPARE(page.lastText, last);
    QCOMPARE(page.sections, sections);
}

// "-- choisir --" stays among the sections because its text is not empty. The last checks join two
// steps: semesterValue() matches the word for the date against the two semester texts of the
// scanned page and gives that option's value.
void TestReportPages::sectionPageFile()
{
    const SectionOptions page = ReportPages::scanSectionPage(readData(QStringLiteral("filter.html")));
    qDebug() << optionList(page.options) << page.sections;
    QCOMPARE(page.sections, (QStringList{"-- choisir --", "Architecture", "Informatique", "Physique"}));
    QCOMPARE(page.options.value(QStringLiteral("Architecture")), 942293);
    QCOMPARE(page.secondToLastText, QStringLiteral("Semestre d'automne"));
    QCOMPARE(page.lastText, QStringLiteral("Semestre de printemps"));
    QCOMPARE(ReportPages::semesterValue(page, QDate(2011, 3, 1)), 2936295);
    QCOMPARE(ReportPages::semesterValue(page, QDate(2010, 9, 1)), 2936286);
}

// The dates lie on both sides of each change: the word is printemps from 2 January to 29 July and
// automne from 30 July to 1 January. New Year's Day therefore still belongs to the autumn
// semester.
void TestReportPages::semester_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("value");

    // Options S1 (10, autumn) and S2 (20, spring).
    QTest::newRow("1 January") << QDate(2011, 1, 1) << "automne" << 10;
    QTest::newRow("2 January") << QDate(2011, 1, 2) << "printemps" << 20;
    QTest::newRow("15 March") << QDate(2011, 3, 15) << "printemps" << 20;
    QTest::newRow("29 July") << QDate(2011, 7, 29) << "printemps" << 20;
    QTest::newRow("30 July") << QDate(2011, 7, 30) << "automne" << 10;
    QTest::newRow("15 October") << QDate(2010, 10, 15) << "automne" << 10;
    QTest::newRow("31 December") << QDate(2010, 12, 31) << "automne" << 10;
    QTest::newRow("29 February of a leap year") << QDate(2012, 2, 29) << "printemps" << 20;
}

void TestReportPages::semester()
{
    QFETCH(QDate, today);
    QFETCH(QString, word);
    QFETCH(int, value);

    QCOMPARE(ReportPages::semesterWord(today), word);
    const QString sections = QStringLiteral("<option value=\"2\">B</option><option value=\"1\">A</option>");
    const QString autumn = QStringLiteral("<option value=\"10\">S1 automne</option>");
    const QString spring = QStringLiteral("<option value=\"20\">S2 printemps</option>");
    // The second-to-last text is taken when it holds the word, the last one otherwise: either
    // order of the two semesters gives the same answer.
    QCOMPARE(ReportPages::semesterValue(ReportPages::scanSectionPage(sections + autumn + spring), today), value);
    // On 15 October the second-to-last text is now "S2 printemps", which lacks automne, so the
    // last text, "S1 automne", is taken and the value is again 10.
    QCOMPARE(ReportPages::semesterValue(ReportPages::scanSectionPage(sections + spring + autumn), today), value);
    // When neither holds the word, the last one is taken all the same.
    const QString unnamed = QStringLiteral("<option value=\"10\">S1</option><option value=\"20\">S2</option>");
    QCOMPARE(ReportPages::semesterValue(ReportPages::scanSectionPage(sections + unnamed), today), 20);
    // An empty page has neither of the two texts, and the value is then 0.
    QCOMPARE(ReportPages::semesterValue(ReportPages::scanSectionPage(QString()), today), 0);
}

// A class is found by the text ww_x_GPS=. Its value runs to the next single quote, and its name is
// the text between the following > and <. As with the options, the expected list is in key order.
void TestReportPages::classPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("classes");

    QTest::newRow("links")
        << "<a onclick=\"go('x?ww_x_GPS=22')\">B</a><a onclick=\"go('x?ww_x_GPS=11')\">A</a>"
        << QStringList{"A=11", "B=22"};
    // Unlike the section page, which drops options without text, the class page keeps a link whose
    // name is empty. It is stored under the empty key.
    QTest::newRow("empty visible text is kept")
        << "<a onclick=\"go('ww_x_GPS=5')\"></a><a onclick=\"go('ww_x_GPS=6')\">C</a>"
        << QStringList{"=5", "C=6"};
    QTest::newRow("same text twice keeps the later value")
        << "<a href=\"ww_x_GPS=1'\">A</a><a href=\"ww_x_GPS=2'\">A</a>" << QStringList{"A=2"};
    // The whole text up to the quote must be a number. "12&amp;x=1" is none, so the result is 0
    // and not the leading 12.
    QTest::newRow("value that is no number")
        << "<a onclick=\"go('ww_x_GPS=12&amp;x=1')\">A</a>" << QStringList{"A=0"};
    // Without a single quote the value takes in the rest of the page and is no number. Nothing is
    // left for the name, so the result is an empty name with 0 and not A=12.
    QTest::newRow("no single quote: the scan stops at the end") << "<a href=\"ww_x_GPS=12\">A</a>"
                                                                << QStringList{"=0"};
    // Here the value is complete and only the name is missing, so 12 is kept under the empty name.
    QTest::newRow("cut before the text") << "<a onclick=\"go('ww_x_GPS=12')" << QStringList{"=12"};
    QTest::newRow("cut in the text") << "<a onclick=\"go('ww_x_GPS=12')\">Infor"
                                     << QStringList{"Infor=12"};
    QTest::newRow("marker at the very end") << "<p>ww_x_GPS=" << QStringList{"=0"};
    QTest::newRow("no links") << "<html></html>" << QStringList();
    QTest::newRow("empty page") << QString() << QStringList();
}

void TestReportPages::classPage()
{
    QFETCH(QString, html);
    QFETCH(QStringList, classes);
    const QStringList actual = optionList(ReportPages::scanClassPage(html));
    qDebug() << actual;
    QCOMPARE(actual, classes);
}

// The link without visible text comes first because an empty key sorts before the others.
void TestReportPages::classPageFile()
{
    const QStringList actual = optionList(ReportPages::scanClassPage(readData(QStringLiteral("classes.html"))));
    qDebug() << actual;
    QCOMPARE(actual, (QStringList{"=1550930", "Informatique Bachelor semestre 1=1550921",
                                  "Informatique Bachelor semestre 3=1550913",
                                  "Informatique Master semestre 1=1550947"}));
}

// A row begins one character after "<tr" and ends at the first </tr>, but only if another "<tr"
// follows later. Otherwise it runs to the end of the page. The positions are those of the first
// character of each row.
void TestReportPages::rows_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("positions");

    // The first row starts at 11, after the 7 characters of <table> and the 4 of <tr>. No "<tr"
    // follows the second </tr>, so the second row takes in everything up to the final x.
    QTest::newRow("two rows, the last runs to the end")
        << "<table><tr>a</tr><tr>b</tr></table>x" << QStringList{"a", "b</tr></table>x"}
        << QList<int>{11, 21};
    // One character after "<tr" is skipped whatever it is. For <tr> it is the bracket, but here it
    // is the space, so the attribute becomes part of the row's text.
    QTest::newRow("the character after <tr is skipped")
        << "<tr class=\"x\">a</tr>\n<tr>b" << QStringList{"class=\"x\">a", "b"} << QList<int>{4, 25};
    // The first </tr> ends the row, although it belongs to the inner one. The search then goes on
    // from there, so "c" is in no row and the next row starts at 25.
    QTest::newRow("a nested <tr does not lengthen the row")
        << "<tr>a<tr>b</tr>c</tr><tr>d</tr>" << QStringList{"a<tr>b", "d</tr>"}
        << QList<int>{4, 25};
    QTest::newRow("no </tr> at all") << "<tr>a<tr>b" << QStringList{"a<tr>b"} << QList<int>{4};
    QTest::newRow("</tr> but no later <tr") << "<tr>a</tr>b</tr>" << QStringList{"a</tr>b</tr>"}
                                            << QList<int>{4};
    // Skipping a character after "<tr" would give position 5 on a page of 4 characters. The
    // position stays at the end of the page, and the row is empty.
    QTest::newRow("<tr at the very end") << "x<tr" << QStringList{""} << QList<int>{4};
    // The skipped character is the < of the </tr>, so that tag is no longer recognised and the row
    // goes on to the next </tr>. Its text is 4 to 12, and the second row starts at 22.
    QTest::newRow("</tr> right after <tr is passed over")
        << "<tr</tr><tr>a</tr><tr>" << QStringList{"/tr><tr>a", ""} << QList<int>{4, 22};
    QTest::newRow("no rows") << "<table></table>" << QStringList() << QList<int>();
    QTest::newRow("empty") << QString() << QStringList() << QList<int>();
}

// Drives nextRow() as a reader of a page does. The function leaves pos at the start of the row it
// found, sets it to -1 when there is none, and must go on returning false when called with -1.
void TestReportPages::rows()
{
    QFETCH(QString, html);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, positions);

    QStringList actualRows;
    QList<int> actualPositions;
    int pos = 0;
    QString row;
    while (ReportPages::nextRow(html, pos, row)) {
        actualRows.append(row);
        actualPositions.append(pos);
        // A row found again and again would keep the loop running for good. There can be no more
        // rows than characters, so a larger count ends the test.
        QVERIFY2(actualRows.size() <= html.size(), "rows never end");
        // The caller has to move past the row itself. Without this step the search would resume at
        // the row's start and return a nested "<tr" as a row of its own.
        pos += row.size();
    }
    qDebug() << actualRows << actualPositions;
    QCOMPARE(pos, -1);
    QCOMPARE(actualRows, rows);
    QCOMPARE(actualPositions, positions);
    QVERIFY(!ReportPages::nextRow(html, pos, row));
}

// Only the literal <td> opens a cell. The last column says how many of the six calls in cells()
// must report a missing </td>.
void TestReportPages::cells_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("missingCloseMessages");

    QTest::newRow("plain cells, tags kept")
        << "<td>08:15-10:00</td><td>CO1<br><i>CO2</i></td><td>C</td>"
        << QStringList{"08:15-10:00", "CO1<br><i>CO2</i>", "C"} << 0;
    QTest::newRow("cells with attributes are not cells")
        << "<td class=\"a\">x</td><td>y</td><td colspan=2>z</td>" << QStringList{"y"} << 0;
    // The cell is taken from the last <td> before the </td>, so "outer" is dropped. The stray
    // "rest</td>" after it is passed over as well, because the next cell has to start with a new
    // <td>.
    QTest::newRow("nested cell gives the innermost")
        << "<td>outer<td>inner</td>rest</td><td>next</td>" << QStringList{"inner", "next"} << 0;
    QTest::newRow("empty cell") << "<td></td><td>b</td>" << QStringList{"", "b"} << 0;
    // The first call returns a. The other five find a <td> without an end and each write the
    // message, so a failed call does not move the position past the open cell.
    QTest::newRow("a <td> never closed fails again on every call")
        << "<td>a</td><td>b" << QStringList{"a"} << 5;
    QTest::newRow("</td> before the first <td> is not a cell end") << "</td><td>a</td>"
                                                                    << QStringList{"a"} << 0;
    QTest::newRow("no cells") << "<th>LUNDI</th>" << QStringList() << 0;
    // The cut "<td" is no cell start, so the calls after the first fail without a message. The
    // message is only for a <td> that was opened and not closed.
    QTest::newRow("cut inside the cell tag") << "<td>a</td><td" << QStringList{"a"} << 0;
}

void TestReportPages::cells()
{
    QFETCH(QString, row);
    QFETCH(QStringList, cells);
    QFETCH(int, missingCloseMessages);

    for (int i = 0; i < missingCloseMessages; ++i)
        QTest::ignoreMessage(QtDebugMsg, "Pas de balise </td> !");
    // Six calls, as for a timetable row: the failing ones keep failing.
    QStringList actual;
    int cellPos = 0;
    QString cell;
    for (int i = 0; i < 6; ++i) {
        if (ReportPages::nextCell(row, cellPos, cell))
            actual.append(cell);
    }
    qDebug() << actual;
    QCOMPARE(actual, cells);
}

// Reads one page with a count forward and with a count back. With 1 the event lies in the stated
// week, on 14 September; with -3 the same row is dated 21 days later, on 5 October.
void TestReportPages::workedExample()
{
    const QString html = readData(QStringLiteral("week-worked.html"));
    QVERIFY(!html.isEmpty());

    // The import writes the course name as a QString, which qDebug() puts in quotes, so the quotes
    // belong to the expected line.
    QTest::ignoreMessage(QtDebugMsg, "\"Analysis I\"");
    const QVector<Event> events = ReportPages::readWeekPage(html, 1);
    qDebug() << describe(events);
    QCOMPARE(events.size(), 1);
    const Event& event = events.front();
    QCOMPARE(event.name, QStringLiteral("Analysis I"));
    QCOMPARE(event.locations, (QStringList{"CO1", "CO2"}));
    QCOMPARE(event.notes, (QStringList{"Compulsory.", "Group A", "Professor : Jane Doe"}));
    QCOMPARE(event.type, Event::Course);
    QCOMPARE(event.start, QDateTime(QDate(2010, 9, 14), QTime(8, 15)));
    QCOMPARE(event.end, QDateTime(QDate(2010, 9, 14), QTime(10, 0)));

    const QVector<Event> backwards = ReportPages::readWeekPage(html, -3);
    QCOMPARE(backwards.size(), 1);
    QCOMPARE(backwards.front().start, QDateTime(QDate(2010, 10, 5), QTime(8, 15)));
    QCOMPARE(backwards.front().end, QDateTime(QDate(2010, 10, 5), QTime(10, 0)));
}

void TestReportPages::workedExampleInFrench()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Velmora_fr.qm")));
    QCoreApplication::installTranslator(&translator);
    const QVector<Event> events = ReportPages::readWeekPage(readData(QStringLiteral("week-worked.html")), 1);
    // Removed before the first comparison, because a failed QCOMPARE leaves the function at once.
    // The notes are already finished strings by then.
    QCoreApplication::removeTranslator(&translator);
    qDebug() << describe(events);
    QCOMPARE(events.size(), 1);
    // The notes are read in the language of the moment; the page markers have no French.
    QCOMPARE(events.front().notes,
             (QStringList{QStringLiteral("Cours obligatoire."), "Group A", "Professeur : Jane Doe"}));
    QCOMPARE(events.front().name, QStringLiteral("Analysis I"));
}

// Every result is collected while the translator is installed and compared after it is gone, so
// the expected values on the right-hand side are made without it.
void TestReportPages::translationsLeaveThePagesAlone()
{
    EveryTextTranslated translator;
    QCoreApplication::installTranslator(&translator);
    const QStringList week = describe(ReportPages::readWeekPage(readData(QStringLiteral("week-worked.html")), 1));
    const QString report = ReportPages::reportPath(1550913, 249847, 2936295, QDate(2010, 9, 5));
    const QString classList = ReportPages::classListPath(249847, 2936286, QDate(2010, 9, 5));
    const QStringList sections = ReportPages::scanSectionPage(readData(QStringLiteral("filter.html"))).sections;
    const QStringList classes = optionList(ReportPages::scanClassPage(readData(QStringLiteral("classes.html"))));
    QCoreApplication::removeTranslator(&translator);
    qDebug() << week << report << classList << sections << classes;

    // The notes are sentences, and the lecturer's name stays inside its translated sentence.
    QCOMPARE(week, QStringList{"Analysis I | CO1,CO2 | [Compulsory.];Group A;[Professor : Jane Doe] | course "
                               "| 2010-09-14 08:15 | 2010-09-14 10:00"});
    QCOMPARE(report, ReportPages::reportPath(1550913, 249847, 2936295, QDate(2010, 9, 5)));
    QCOMPARE(classList, ReportPages::classListPath(249847, 2936286, QDate(2010, 9, 5)));
    QCOMPARE(sections, ReportPages::scanSectionPage(readData(QStringLiteral("filter.html"))).sections);
    QCOMPARE(classes, optionList(ReportPages::scanClassPage(readData(QStringLiteral("classes.html")))));
}

// An event is described as name, rooms joined by commas, notes joined by semicolons, type, start
// and end. The messages column lists debug lines that must appear; other lines may appear as well,
// so an empty list does not mean a silent import.
void TestReportPages::weekPage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("weekCount");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("messages");

    // 13 September 2010 is a Monday, so the expected dates follow directly: Wednesday is the 15th
    // and Friday the 17th.
    const QString monday = heading(QStringLiteral("13.09.2010"));
    const QString prof = QStringLiteral("Professor : Jane Doe");

    QTest::newRow("Monday and Wednesday only")
        << reportPage(monday + dayRow("LUNDI") + course("08:15-10:00", "A") + dayRow("MERCREDI")
                      + course("13:15-15:00", "B"))
        << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00",
                       "B | CO1 | Compulsory.;" + prof + " | course | 2010-09-15 13:15 | 2010-09-15 15:00"}
        << QStringList{"\"A\"", "\"B\""};
    // Events come in the order of the rows and are not sorted by time: Friday the 17th is listed
    // before Thursday the 16th because its row comes first.
    QTest::newRow("every weekday in order, Friday last")
        << reportPage(monday + dayRow("VENDREDI") + course("08:15-09:00", "F") + dayRow("JEUDI")
                      + course("08:15-09:00", "T"))
        << 1
        << QStringList{"F | CO1 | Compulsory.;" + prof + " | course | 2010-09-17 08:15 | 2010-09-17 09:00",
                       "T | CO1 | Compulsory.;" + prof + " | course | 2010-09-16 08:15 | 2010-09-16 09:00"}
        << QStringList();
    // The day's name is looked for anywhere in the row. The course row is therefore used up as a
    // weekday row, gives no event, and moves the day from Tuesday back to Monday, which is why Z
    // falls on the 13th.
    QTest::newRow("LUNDI inside a course title is a weekday row")
        << reportPage(monday + dayRow("MARDI") + course("08:15-10:00", "Projet du LUNDI")
                      + course("10:15-12:00", "Z"))
        << 1 << QStringList{"Z | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 10:15 | 2010-09-13 12:00"}
        << QStringList();
    QTest::newRow("timetable row before any weekday row")
        << reportPage(monday + course("08:15-10:00", "early") + dayRow("LUNDI") + course("10:15-12:00", "Z"))
        << 1 << QStringList{"Z | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 10:15 | 2010-09-13 12:00"}
        << QStringList();
    // The weekday read before the heading is remembered. The first course has no week yet and is
    // dropped, but Z is placed on Monday without another weekday row.
    QTest::newRow("timetable rows before any week heading are left out")
        << reportPage(dayRow("LUNDI") + course("08:15-10:00", "undated") + monday + course("10:15-12:00", "Z"))
        << 1 << QStringList{"Z | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 10:15 | 2010-09-13 12:00"}
        << QStringList();
    // An unreadable time does not drop the event. Both ends become midnight, even though the 08:15
    // alone could be read.
    QTest::newRow("time without a dash")
        << reportPage(monday + dayRow("LUNDI") + course("08:15", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 00:00 | 2010-09-13 00:00"}
        << QStringList{"No ':' found during time parsing !"};
    QTest::newRow("time with a part without a colon")
        << reportPage(monday + dayRow("LUNDI") + course("08:15-10", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 00:00 | 2010-09-13 00:00"}
        << QStringList{"No ':' found during time parsing !"};
    // Each part is read on its own: "8:5:30" gives 08:05 with the seconds ignored, and in "1x:15"
    // the hour is no number and becomes 0, which gives 00:15.
    QTest::newRow("time with seconds and letters")
        << reportPage(monday + dayRow("LUNDI") + course("8:5:30-1x:15", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:05 | 2010-09-13 00:15"}
        << QStringList();
    // The rooms are split at <br> and then lose their tags. The break at the end leaves a second,
    // empty room, which shows as the comma after CO1.
    QTest::newRow("rooms with a trailing break and tags")
        << reportPage(monday + dayRow("LUNDI")
                      + eventRow({"08:15-10:00", "<a href=\"plan?r=CO1\">CO1</a><br>", "E", "OPT", "A", "X"}))
        << 1 << QStringList{"A | CO1, | Optional.;Professor : X | exercice | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    // Neither case nor spaces are adjusted: "c" is not C and gives the type other, and "obl" and "
    // OPT" give no note.
    QTest::newRow("type and compulsory cells are exact")
        << reportPage(monday + dayRow("LUNDI") + eventRow({"08:15-10:00", "R", "c", "obl", "A", "X"})
                      + eventRow({"08:15-10:00", "R", "T", " OPT", "B", "X"}))
        << 1
        << QStringList{"A | R | Professor : X | other | 2010-09-13 08:15 | 2010-09-13 10:00",
                       "B | R | Professor : X | practical | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    // Missing cells count as empty. There is no name, no compulsory note and no lecturer note, but
    // time, room and type are still used.
    QTest::newRow("three cells")
        << reportPage(monday + dayRow("LUNDI") + eventRow({"08:15-10:00", "CO1", "C"})) << 1
        << QStringList{" | CO1 |  | course | 2010-09-13 08:15 | 2010-09-13 10:00"} << QStringList{"\"\""};
    QTest::newRow("two cells")
        << reportPage(monday + dayRow("LUNDI") + eventRow({"08:15-10:00", "CO1"})) << 1
        << QStringList{" | CO1 |  | other | 2010-09-13 08:15 | 2010-09-13 10:00"} << QStringList();
    // The name is the part before the first <br>, with its tags. Each later part becomes a note,
    // so the break at the end adds an empty one, seen as the two semicolons in a row.
    QTest::newRow("name tags kept, remarks become notes")
        << reportPage(monday + dayRow("LUNDI")
                      + eventRow({"08:15-10:00", "CO1", "C", "", "<b>Analyse</b><br>Groupe 1<br>", "X"}))
        << 1 << QStringList{"<b>Analyse</b> | CO1 | Groupe 1;;Professor : X | course | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    // The name is put into a translated sentence. A second round of placeholder replacement would
    // change the %1 or %L2 that belongs to the name itself.
    QTest::newRow("lecturer written as it stands, placeholders and all")
        << reportPage(monday + dayRow("LUNDI") + eventRow({"08:15-10:00", "CO1", "C", "", "A", "100% %1 %L2 Doe"}))
        << 1 << QStringList{"A | CO1 | Professor : 100% %1 %L2 Doe | course | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    // The row of B is the last one and runs to the end of the page, so it contains </table>.
    // Without SHS in it, it is taken for the end of the page and not for a course.
    QTest::newRow("last row with </table> and no SHS is skipped")
        << "<table>" + monday + dayRow("LUNDI") + course("08:15-10:00", "A") + course("10:15-12:00", "B")
               + "</table></body></html>"
        << 1 << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    QTest::newRow("last row with </table> and SHS is read")
        << "<table>" + monday + dayRow("LUNDI") + course("10:15-12:00", "SHS Ethique") + "</table>"
        << 1
        << QStringList{"SHS Ethique | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 10:15 | 2010-09-13 12:00"}
        << QStringList();
    QTest::newRow("the same course twice")
        << reportPage(monday + dayRow("LUNDI") + course("08:15-10:00", "A") + course("08:15-10:00", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00",
                       "A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList();
    // The date is used in spite of the message. LUNDI counts as zero days after the stated date,
    // so the event falls on the 14th.
    QTest::newRow("heading on a Tuesday")
        << reportPage(heading("14.09.2010") + dayRow("LUNDI") + course("08:15-10:00", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-14 08:15 | 2010-09-14 10:00"}
        << QStringList{"This day is not monday !"};
    QTest::newRow("heading without full stops")
        << reportPage(heading("13/09/2010") + dayRow("LUNDI") + course("08:15-10:00", "A")) << 1
        << QStringList() << QStringList{"Date not usable or no date !"};
    // The second heading is reported but does not clear the week already read, so the course is
    // still dated from the 13th.
    QTest::newRow("an unusable heading keeps the previous week")
        << reportPage(monday + heading("bientôt") + dayRow("LUNDI") + course("08:15-10:00", "A")) << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00"}
        << QStringList{"Date not usable or no date !"};
    // The only change to the usual heading is "Sem." before the date, and its full stop is enough
    // to spoil the reading of the date. The course below it is left out.
    QTest::newRow("full stop before the date gives no usable Monday")
        << reportPage("<tr><td>Sem. pour la semaine du 13.09.2010</td></tr>" + dayRow("LUNDI")
                      + course("08:15-10:00", "A"))
        << 1 << QStringList() << QStringList{"This day is not monday !"};
    // The Friday of the stated week is 17 September, and 21 days later is 8 October. The shift is
    // the same for -1 here as for -3 in workedExample().
    QTest::newRow("counting back dates three weeks later")
        << reportPage(monday + dayRow("VENDREDI") + course("08:15-10:00", "A")) << -1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-10-08 08:15 | 2010-10-08 10:00"}
        << QStringList();
    // A new heading replaces the week but keeps the weekday, so B falls on Monday the 20th without
    // a second weekday row.
    QTest::newRow("two weeks on one page")
        << reportPage(monday + dayRow("LUNDI") + course("08:15-10:00", "A") + heading("20.09.2010")
                      + course("08:15-10:00", "B"))
        << 1
        << QStringList{"A | CO1 | Compulsory.;" + prof + " | course | 2010-09-13 08:15 | 2010-09-13 10:00",
                       "B | CO1 | Compulsory.;" + prof + " | course | 2010-09-20 08:15 | 2010-09-20 10:00"}
        << QStringList();
    QTest::newRow("no heading row") << reportPage(dayRow("LUNDI") + course("08:15-10:00", "A")) << 1
                                    << QStringList() << QStringList();
    QTest::newRow("no weekday rows") << reportPage(monday + course("08:15-10:00", "A")) << 1 << QStringList()
                                     << QStringList();
    QTest::newRow("no rows") << "<html><body><p>Aucun horaire</p></body></html>" << 1 << QStringList()
                             << QStringList();
}

void TestReportPages::weekPage()
{
    QFETCH(QString, html);
    QFETCH(int, weekCount);
    QFETCH(QStringList, events);
    QFETCH(QStringList, messages);

    // Each line has to be announced before the page is read, and one that does not appear fails
    // the test.
    for (const QString& message : messages)
        QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
    const QStringList actual = describe(ReportPages::readWeekPage(html, weekCount));
    qDebug() << actual;
    QCOMPARE(actual, events);
}

void TestReportPages::tenThousandRows()
{
    QString rows = heading(QStringLiteral("13.09.2010"));
    const char* const days[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI"};
    for (int i = 0; i < 10000; ++i) {
        // A new weekday starts every 2000 rows, so i / 2000 runs from 0 to 4 and stays inside the
        // array. Row 4321 gives 2, which is Wednesday the 15th, and row 9999 gives 4, Friday the
        // 17th.
        if (i % 2000 == 0)
            rows += dayRow(QString::fromLatin1(days[i / 2000]));
        rows += course(QStringLiteral("08:15-10:00"), QStringLiteral("Cours ") + QString::number(i));
    }
    // Keeps the import from writing course names to the log thousands of times.
    const DebugOff quiet;
    const QVector<Event> events = ReportPages::readWeekPage(reportPage(rows), 1);
    QCOMPARE(events.size(), 10000);
    QCOMPARE(events.front().name, QStringLiteral("Cours 0"));
    QCOMPARE(events.back().name, QStringLiteral("Cours 9999"));
    QCOMPARE(events.back().start, QDateTime(QDate(2010, 9, 17), QTime(8, 15)));
    QCOMPARE(events[4321].start.date(), QDate(2010, 9, 15));
}

// Only the number of events is given for each page. brokenPages() also requires each of them to
// lie on the Monday stated in head.
void TestReportPages::brokenPages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("events");

    const QString head = heading(QStringLiteral("13.09.2010")) + dayRow(QStringLiteral("LUNDI"));
    QTest::newRow("empty") << QString() << 0;
    // The last row runs to the end and does not contain </table>, so it is read, and its one
    // complete cell is enough for an event.
    QTest::newRow("cut in a row tag") << head + QStringLiteral("<tr><td>08:15-10:00</td><t") << 1;
    QTest::newRow("cut in the first tag") << QStringLiteral("<t") << 0;
    QTest::newRow("a <td> never closed")
        << reportPage(head + QStringLiteral("<tr><td>08:15-10:00</td><td>CO1<td>C</tr>\n")) << 1;
    // The weekday and the heading stand before the first "<tr" and so belong to no row. The row
    // itself has a time but no week to place it in.
    QTest::newRow("markers inside the title")
        << QStringLiteral("<html><head><title>LUNDI pour la semaine du 13.09.2010 <tr><td>08:15-10:00</td>"
                          "</title></head><body></body></html>")
        << 0;
    QTest::newRow("markers only") << QStringLiteral("<tr<tr<tr</tr></tr><td><td></td></td>") << 0;
    // A row with a time in its text but no cells still becomes an event, so two rows give two.
    QTest::newRow("rows without cells") << reportPage(head + QStringLiteral("<tr>12:00</tr>\n<tr>13:00</tr>\n"))
                                        << 2;
}

// The flag tells a week without courses from a page that is no timetable. It is true once a
// heading gives a real date, even with no events, and false for a notice, a missing heading or a
// date such as 31 February.
void TestReportPages::weekStated_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("stated");
    QTest::addColumn<int>("events");
    const QString monday = dayRow(QStringLiteral("LUNDI"));
    QTest::newRow("report with events")
        << reportPage(heading(QStringLiteral("13.09.2010")) + monday + course(QStringLiteral("08:15-10:00"), "A"))
        << true << 1;
    QTest::newRow("holiday week: heading and weekdays, no events")
        << reportPage(heading(QStringLiteral("13.09.2010")) + monday + dayRow(QStringLiteral("MARDI"))) << true << 0;
    QTest::newRow("maintenance notice")
        << QStringLiteral("<html><body><h1>Maintenance</h1><p>Le service est interrompu.</p></body></html>")
        << false << 0;
    QTest::newRow("rows but no heading")
        << reportPage(monday + course(QStringLiteral("08:15-10:00"), "A")) << false << 0;
    QTest::newRow("heading without a usable date")
        << reportPage(QStringLiteral("<tr><td>pour la semaine du prochain</td></tr>\n") + monday) << false << 0;
    QTest::newRow("heading with an impossible date")
        << reportPage(heading(QStringLiteral("31.02.2010")) + monday) << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
}

void TestReportPages::weekStated()
{
    QFETCH(QString, html);
    QFETCH(bool, stated);
    QFETCH(int, events);
    const DebugOff quiet;
    // Starts as the opposite of the expected value, so the test also fails when readWeekPage()
    // leaves the flag untouched.
    bool weekStated = !stated;
    const QVector<Event> actual = ReportPages::readWeekPage(html, 1, &weekStated);
    QCOMPARE(weekStated, stated);
    QCOMPARE(actual.size(), events);
}

void TestReportPages::brokenPages()
{
    QFETCH(QString, html);
    QFETCH(int, events);
    const DebugOff quiet;
    const QVector<Event> actual = ReportPages::readWeekPage(html, 1);
    qDebug() << describe(actual);
    QCOMPARE(actual.size(), events);
    for (const Event& event : actual)
        QCOMPARE(event.start.date(), QDate(2010, 9, 13));
    // The results are not used: these pages are made for the week reader, and here the other two
    // scanners only have to come to an end on them.
    ReportPages::scanSectionPage(html);
    ReportPages::scanClassPage(html);
}

// The three files are joined so that each scanner also crosses text made for the others. The loop
// goes from the empty string to the whole page, both included.
void TestReportPages::everyPrefix()
{
    // A page cut anywhere, in the middle of any tag, never yields more than the whole page and
    // never an event outside the stated week.
    const QString page = readData(QStringLiteral("week-worked.html")) + readData(QStringLiteral("filter.html"))
                         + readData(QStringLiteral("classes.html"));
    QVERIFY(!page.isEmpty());
    const DebugOff quiet;
    const int whole = ReportPages::readWeekPage(page, 1).size();
    const int wholeOptions = ReportPages::scanSectionPage(page).options.size();
    for (int length = 0; length <= page.size(); ++length) {
        const QString cut = page.left(length);
        const QVector<Event> events = ReportPages::readWeekPage(cut, 1);
        QVERIFY2(events.size() <= whole, qPrintable(QString::number(length)));
        for (const Event& event : events)
            QCOMPARE(event.start.date(), QDate(2010, 9, 14));
        // A cut can fall inside an option's text and make a key that the whole page does not have:
        // if "Physique" came twice, a cut in the second one could add "Phys" as a new key. At most
        // one option is cut in this way, hence the one extra.
        QVERIFY(ReportPages::scanSectionPage(cut).options.size() <= wholeOptions + 1);
        ReportPages::scanClassPage(cut);
    }
}

// The seed is fixed, so each run makes the same pages and a failure can be repeated. One round in
// four is pure random bytes; the others damage a real page with eight edits.
void TestReportPages::garbage()
{
    QRandomGenerator random(20100913);
    const DebugOff quiet;
    const QByteArray page = (readData(QStringLiteral("week-worked.html")) + readData(QStringLiteral("filter.html"))
                             + readData(QStringLiteral("classes.html")))
                                .toUtf8();
    QVERIFY(!page.isEmpty());
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        if (round % 4 == 0) {
            bytes.resize(int(random.bounded(1, 8000)));
            for (char& byte : bytes)
                byte = char(random.bounded(256));
        } else {
            // A real page with pieces cut out, repeated and overwritten, so the scanners go deep.
            bytes = page;
            for (int edit = 0; edit < 8; ++edit) {
                // The upper limit of bounded() is exclusive, so the + 1 allows a position at the
                // very end and keeps the limit above zero when the edits have emptied the page.
                const int at = int(random.bounded(bytes.size() + 1));
                const int length = int(random.bounded(1, 200));
                switch (random.bounded(3)) {
                case 0:
                    bytes.remove(at, length);
                    break;
                case 1:
                    bytes.insert(at, bytes.mid(int(random.bounded(bytes.size() + 1)), length));
                    break;
                default:
                    // Overwrites 1 to 20 bytes, since length is at most 199. The qMin() keeps the
                    // loop inside the array when the position is near the end.
                    for (int i = at; i < qMin(bytes.size(), at + length / 10 + 1); ++i)
                        bytes[i] = char(random.bounded(256));
                }
            }
        }
        // Read as UTF-8, broken sequences become replacement characters; read as Latin-1, each
        // byte becomes one character. The same bytes thus give two different texts to scan.
        for (const QString& html : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
            // Each event needs a row of its own and each row a "<tr", so there can be no more
            // events than markers. The two checks below apply the same rule to options and
            // classes. Odd rounds read with a count of 1, even ones with -1.
            QVERIFY(ReportPages::readWeekPage(html, round % 2 ? 1 : -1).size() <= countOf(html, QStringLiteral("<tr")));
            QVERIFY(ReportPages::scanSectionPage(html).options.size()
                    <= countOf(html, QStringLiteral("<option value=")));
            QVERIFY(ReportPages::scanClassPage(html).size() <= countOf(html, QStringLiteral("ww_x_GPS=")));
        }
    }
}

void TestReportPages::withoutTagsIsTheMinimalWildcard()
{
    // The rooms lose their tags as removing "<[^>]*>" would; compared on texts made of the
    // characters that matter.
    const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QRandomGenerator random(7);
    // Both brackets are listed twice to make them come up more often, so that nested, empty and
    // unclosed tags turn up even in texts of at most 23 characters.
    const QString alphabet = QStringLiteral("<<>>ab /\u00e9");
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random.bounded(0, 24));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        // remove() changes the string it is called on, so it works on a copy and the original is
        // left for withoutTags() and the debug line.
        const QString expected = QString(text).remove(tag);
        const QString actual = ReportPages::withoutTags(text);
        if (actual != expected)
            qDebug() << text << actual;
        QCOMPARE(actual, expected);
    }
}

// The moc file is included below because the Q_OBJECT class is defined in a source file and not in
// a header. Without it the class would lack its meta-object code, and QtTest could not find the
// slots.
VELMORA_TEST_MAIN(TestReportPages)

#include "tst_reportpages.moc"
