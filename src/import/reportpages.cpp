#include "import/reportpages.h"

#include "import/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringMatcher>
#include <QStringView>

#include <algorithm>

namespace ReportPages {

namespace {

// What the service writes, in every language: fixed texts, never translated.
const QString OptionMarker = QStringLiteral("<option value=");
const QString ClassMarker = QStringLiteral("ww_x_GPS=");
const QString SectionKey = QStringLiteral("&ww_x_PLANMODELE=");
const QString SemesterKey = QStringLiteral("&ww_x_HIVERETE=");
const QString DateKey = QStringLiteral("&ww_x_DATE=");
const QString RowOpen = QStringLiteral("<tr");
const QString RowClose = QStringLiteral("</tr>");
const QString CellOpen = QStringLiteral("<td>");
const QString CellClose = QStringLiteral("</td>");
const QString LineBreak = QStringLiteral("<br>");
// Every row is searched for each of these; a matcher skips ahead by the length of its marker.
const QStringMatcher WeekHeading(u"pour la semaine du");
const QStringMatcher TableEnd(u"</table>");
const QStringMatcher WeekDays[] = {QStringMatcher(u"LUNDI"), QStringMatcher(u"MARDI"), QStringMatcher(u"MERCREDI"),
                                   QStringMatcher(u"JEUDI"), QStringMatcher(u"VENDREDI")};

// Where needle starts at or after from, or the end of the text when it does not: a scan that
// finds nothing stops at the end of the page.
qsizetype indexOrEnd(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype at = from > text.size() ? -1 : text.indexOf(needle, from);
    return at < 0 ? text.size() : at;
}

// The text from `from` up to `to`, both held inside the text.
QStringView between(QStringView text, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    return text.mid(from, to - from);
}

// A decimal number, or 0.
int number(QStringView text)
{
    return text.toInt(nullptr, 10);
}

// The text of the next plain cell of the row, as nextCell reads it.
bool cellAt(QStringView row, qsizetype& cellPos, QStringView& cell)
{
    cellPos = cellPos < 0 ? -1 : row.indexOf(CellOpen, cellPos);
    if (cellPos < 0)
        return false;
    const qsizetype close = row.indexOf(CellClose, cellPos + CellOpen.size());
    if (close < 0) {
        qCDebug(importLog, "Pas de balise </td> !");
        return false;
    }
    // A cell that holds another cell gives the innermost one.
    const qsizetype open = row.lastIndexOf(CellOpen, close);
    cellPos = open + CellOpen.size();
    cell = row.mid(cellPos, close - cellPos);
    return true;
}

// The Monday a week heading states, as in "pour la semaine du 13.09.2010 au 17.09.2010": the
// day ends the text before the first full stop.
QDate headingDate(QStringView row, const QDate& previous)
{
    const QList<QStringView> parts = row.split(u'.');
    if (parts.size() < 3) {
        qCDebug(importLog, "Date not usable or no date !");
        return previous;
    }
    const QDate date(number(parts[2].left(4)), number(parts[1]), number(parts[0].right(2)));
    if (date.dayOfWeek() != Qt::Monday)
        qCDebug(importLog, "This day is not monday !");
    return date;
}

// "08:15-10:00": the start and the end of the event.
void readTime(QStringView cell, QTime& start, QTime& end)
{
    const QList<QStringView> parts = cell.split(u'-');
    if (parts.size() == 2) {
        const QList<QStringView> from = parts[0].split(u':');
        const QList<QStringView> to = parts[1].split(u':');
        if (from.size() >= 2 && to.size() >= 2) {
            start = QTime(number(from[0]), number(from[1]), 0);
            end = QTime(number(to[0]), number(to[1]), 0);
            return;
        }
    }
    qCDebug(importLog, "No ':' found during time parsing !");
}

// 0 for a row that names Monday, up to 4 for Friday; -1 for a row that names no weekday.
int weekdayIndex(QStringView row)
{
    const auto day = std::find_if(std::begin(WeekDays), std::end(WeekDays),
                                  [row](const QStringMatcher& name) { return name.indexIn(row) >= 0; });
    return day == std::end(WeekDays) ? -1 : int(day - std::begin(WeekDays));
}

Event::Type eventType(QStringView cell)
{
    if (cell == u"C")
        return Event::Course;
    if (cell == u"E")
        return Event::Exercice;
    if (cell == u"T")
        return Event::Practical;
    return Event::Other;
}

// A timetable row: time, rooms, kind of teaching, compulsory or optional, title and remarks,
// lecturer. A cell that is missing leaves its part of the event empty.
Event readEventRow(QStringView row, const QDate& day)
{
    Event event;
    QTime startTime;
    QTime endTime;
    qsizetype cellPos = 0;
    QStringView cell;

    if (cellAt(row, cellPos, cell))
        readTime(cell, startTime, endTime);

    if (cellAt(row, cellPos, cell)) {
        for (QStringView room : cell.split(LineBreak))
            event.locations.append(withoutTags(room));
    }

    if (cellAt(row, cellPos, cell))
        event.type = eventType(cell);

    // The notes are translated as the page is read: an import made in French stores French notes.
    if (cellAt(row, cellPos, cell)) {
        if (cell == u"OBL")
            event.notes.append(QCoreApplication::translate("ScheduleInternetLoader", "Compulsory."));
        else if (cell == u"OPT")
            event.notes.append(QCoreApplication::translate("ScheduleInternetLoader", "Optional."));
    }

    if (cellAt(row, cellPos, cell)) {
        const QList<QStringView> lines = cell.split(LineBreak);
        event.name = lines.first().toString();
        for (qsizetype i = 1; i < lines.size(); ++i)
            event.notes.append(lines[i].toString());
    }

    if (cellAt(row, cellPos, cell))
        event.notes.append(QCoreApplication::translate("ScheduleInternetLoader", "Professor : %1").arg(cell));

    // A row never spans two days; a missing or impossible time gives midnight.
    event.start = QDateTime(day, startTime);
    event.end = QDateTime(day, endTime);
    return event;
}

} // namespace

QString withoutTags(QStringView text)
{
    // What removing "<[^>]*>" leaves: every shortest stretch from a '<' to the next '>' goes.
    QString result;
    qsizetype from = 0;
    for (qsizetype open = text.indexOf(u'<'); open >= 0; open = text.indexOf(u'<', from)) {
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        result += text.mid(from, open - from);
        from = close + 1;
    }
    result += text.mid(from);
    return result;
}

QString dateText(const QDate& date)
{
    return QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString startPath()
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_i_reportModel=3918337");
}

QString classListPath(int sectionValue, int semesterValue, const QDate& weekDate)
{
    // The service spells the model key with a lower-case m on this page only.
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_b_list=1&ww_i_reportmodel=3918337"
                          "&ww_i_reportModelXsl=3937273")
           + SectionKey + QString::number(sectionValue) + SemesterKey + QString::number(semesterValue) + DateKey
           + dateText(weekDate);
}

QString reportPath(int classValue, int sectionValue, int semesterValue, const QDate& weekDate)
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.html?") + ClassMarker + QString::number(classValue)
           + QStringLiteral("&ww_i_reportModel=3918337&ww_i_reportModelXsl=3937273") + SectionKey
           + QString::number(sectionValue) + SemesterKey + QString::number(semesterValue) + DateKey
           + dateText(weekDate);
}

SectionOptions scanSectionPage(const QString& html)
{
    // <option value="942293">Architecture</option>
    const QStringView page(html);
    SectionOptions result;
    qsizetype at = page.indexOf(OptionMarker);
    while (at >= 0) {
        const qsizetype openQuote = indexOrEnd(page, u"\"", at);
        const qsizetype closeQuote = indexOrEnd(page, u"\"", openQuote + 1);
        const int value = number(between(page, openQuote + 1, closeQuote));
        // The visible text follows the closing quote and its '>'.
        const qsizetype textStart = closeQuote + 2;
        const qsizetype textEnd = indexOrEnd(page, u"<", textStart);
        const QStringView text = between(page, textStart, textEnd);
        if (!text.isEmpty()) {
            result.options.insert(text.toString(), value);
            result.secondToLastText = result.lastText;
            result.lastText = text.toString();
        }
        at = textEnd >= page.size() ? -1 : page.indexOf(OptionMarker, textEnd);
    }
    result.sections = result.options.keys();
    result.sections.removeOne(result.secondToLastText);
    result.sections.removeOne(result.lastText);
    return result;
}

QString semesterWord(const QDate& today)
{
    const int year = today.year();
    if (today > QDate(year, 1, 1) && today < QDate(year, 7, 30))
        return QStringLiteral("printemps");
    return QStringLiteral("automne");
}

int semesterValue(const SectionOptions& page, const QDate& today)
{
    const QString& text = page.secondToLastText.contains(semesterWord(today)) ? page.secondToLastText
                                                                               : page.lastText;
    return page.options.value(text, 0);
}

QMap<QString, int> scanClassPage(const QString& html)
{
    // <a onclick="go('...&ww_x_GPS=1550913')">Informatique Bachelor semestre 3</a>
    const QStringView page(html);
    QMap<QString, int> classes;
    qsizetype at = page.indexOf(ClassMarker);
    while (at >= 0) {
        const qsizetype valueStart = at + ClassMarker.size();
        const qsizetype quote = indexOrEnd(page, u"'", valueStart);
        const int value = number(between(page, valueStart, quote));
        const qsizetype textStart = indexOrEnd(page, u">", quote + 1) + 1;
        const qsizetype textEnd = indexOrEnd(page, u"<", textStart);
        classes.insert(between(page, textStart, textEnd).toString(), value);
        at = textEnd >= page.size() ? -1 : page.indexOf(ClassMarker, textEnd);
    }
    return classes;
}

bool nextRow(const QString& html, int& pos, QString& row)
{
    const qsizetype open = pos < 0 ? -1 : html.indexOf(RowOpen, pos);
    if (open < 0) {
        pos = -1;
        return false;
    }
    // The "<tr" and the character after it ('>' or a blank) are skipped.
    const int start = int(std::min<qsizetype>(open + 4, html.size()));
    pos = start;
    // A row ends at its "</tr>", unless no row follows: the last row of the page runs to the end
    // of the text, its "</tr>" and "</table>" included.
    const qsizetype close = html.indexOf(RowClose, start);
    if (close >= 0 && html.indexOf(RowOpen, close + RowClose.size()) >= 0)
        row = html.mid(start, close - start);
    else
        row = html.mid(start);
    return true;
}

bool nextCell(const QString& row, int& cellPos, QString& cell)
{
    qsizetype at = cellPos;
    QStringView text;
    const bool found = cellAt(row, at, text);
    cellPos = int(at);
    if (found)
        cell = text.toString();
    return found;
}

QVector<Event> readWeekPage(const QString& html, int weekCount, bool* weekStated)
{
    QVector<Event> events;
    QDate weekMonday;
    bool stated = false;
    int dayIndex = -1;
    int pos = 0;
    QString row;
    while (nextRow(html, pos, row)) {
        if (WeekHeading.indexIn(row) >= 0) {
            weekMonday = headingDate(row, weekMonday);
            stated = stated || weekMonday.isValid();
        } else if (const int weekday = weekdayIndex(row); weekday != -1) {
            dayIndex = weekday;
        } else if (TableEnd.indexIn(row) >= 0 && !row.contains(u"SHS")) {
            // the end of a table
        } else if (row.contains(u':') && dayIndex != -1 && weekMonday.isValid()) {
            // Rows before a usable week heading would be dated from no Monday at all: the
            // report states its week first, and such rows are left out.
            QDate date = weekMonday.addDays(dayIndex);
            if (weekCount < 0)
                date = date.addDays(21);
            events.append(readEventRow(row, date));
            qCDebug(importLog).noquote() << QLatin1Char('"') + events.constLast().name + QLatin1Char('"');
        }
        pos += row.size();
    }
    if (weekStated)
        *weekStated = stated;
    return events;
}

} // namespace ReportPages
