#include "import/reportpages.h"

#include <QCoreApplication>
#include <QDate>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <array>

namespace ReportPages {

namespace {

// Developer diagnostics; the benchmark and the fuzz targets turn them off by this name.
Q_LOGGING_CATEGORY(lcImport, "velmora.import")

// The page markers are entries of the loader's translation context without a French text, so
// they come back unchanged in every language.
struct RowMarkers
{
    QString rowOpen = QCoreApplication::translate("ScheduleInternetLoader", "<tr");
    QString rowClose = QCoreApplication::translate("ScheduleInternetLoader", "</tr>");
};

struct CellMarkers
{
    QString cellOpen = QCoreApplication::translate("ScheduleInternetLoader", "<td>");
    QString cellClose = QCoreApplication::translate("ScheduleInternetLoader", "</td>");
};

struct WeekMarkers
{
    RowMarkers row;
    CellMarkers cell;
    QString weekHeading = QCoreApplication::translate("ScheduleInternetLoader", "pour la semaine du");
    QString dateSeparator = QCoreApplication::translate("ScheduleInternetLoader", ".");
    QString timeSeparator = QCoreApplication::translate("ScheduleInternetLoader", "-");
    QString hourSeparator = QCoreApplication::translate("ScheduleInternetLoader", ":");
    QString lineBreak = QCoreApplication::translate("ScheduleInternetLoader", "<br>");
    // Read at parse time, so that an import made in French stores French notes.
    QString compulsory = QCoreApplication::translate("ScheduleInternetLoader", "Compulsory.");
    QString optional = QCoreApplication::translate("ScheduleInternetLoader", "Optional.");
    QString professor = QCoreApplication::translate("ScheduleInternetLoader", "Professor : ");
};

// Position of needle at or after from, or the end of the text when there is none: a scan
// that finds nothing stops at the end of the page.
qsizetype findOrEnd(QStringView text, QStringView needle, qsizetype from)
{
    if (from > text.size())
        return text.size();
    const qsizetype at = text.indexOf(needle, from);
    return at < 0 ? text.size() : at;
}

QStringView between(QStringView text, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    return text.mid(from, to - from);
}

int number(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

bool scanRow(QStringView html, qsizetype& pos, QStringView& row, const RowMarkers& markers)
{
    const qsizetype open = pos < 0 || pos > html.size() ? -1 : html.indexOf(markers.rowOpen, pos);
    if (open < 0) {
        pos = -1;
        return false;
    }
    // The "<tr" and the character after it ('>' or a blank) are skipped.
    const qsizetype start = std::min<qsizetype>(open + 4, html.size());
    pos = start;
    qsizetype end = html.size();
    const qsizetype close = html.indexOf(markers.rowClose, start);
    // Only the next "<tr" after this "</tr>" is looked for, never the rest of the page: the
    // next row's search starts at that "</tr>" anyway, so the page is read once.
    if (close >= 0 && html.indexOf(markers.rowOpen, close + markers.rowClose.size()) >= 0)
        end = close;
    row = html.mid(start, end - start);
    return true;
}

bool scanCell(QStringView row, qsizetype& cellPos, QStringView& cell, const CellMarkers& markers)
{
    cellPos = cellPos < 0 || cellPos > row.size() ? -1 : row.indexOf(markers.cellOpen, cellPos);
    if (cellPos < 0)
        return false;
    const qsizetype close = row.indexOf(markers.cellClose, cellPos + markers.cellOpen.size());
    if (close < 0) {
        qCDebug(lcImport, "Pas de balise </td> !");
        return false;
    }
    // The innermost cell when cells are nested.
    const qsizetype inner = row.lastIndexOf(markers.cellOpen, close);
    cellPos = inner + markers.cellOpen.size();
    cell = between(row, cellPos, close);
    return true;
}

// Which of the classifying markers a row holds, found in one pass over the row.
class RowMarks
{
public:
    enum Mark { Heading, Monday, Tuesday, Wednesday, Thursday, Friday, TableEnd, Shs, Colon, Count };

    explicit RowMarks(const QString& weekHeading)
        : needles{weekHeading, QStringLiteral("LUNDI"), QStringLiteral("MARDI"),
                  QStringLiteral("MERCREDI"), QStringLiteral("JEUDI"), QStringLiteral("VENDREDI"),
                  QStringLiteral("</table>"), QStringLiteral("SHS"), QStringLiteral(":")}
    {
        byFirstChar.fill(0);
        for (int i = 0; i < Count; ++i) {
            if (needles[i].isEmpty())
                emptyNeedles |= 1u << i;
            else
                byFirstChar[needles[i].front().unicode() & 0xFF] |= 1u << i;
        }
    }

    quint32 find(QStringView row) const
    {
        quint32 found = emptyNeedles;
        const quint32 all = (1u << Count) - 1;
        const char16_t* const data = row.utf16();
        const qsizetype size = row.size();
        for (qsizetype i = 0; i < size && found != all; ++i) {
            quint32 candidates = byFirstChar[data[i] & 0xFF] & ~found;
            while (candidates) {
                const int mark = qCountTrailingZeroBits(candidates);
                candidates &= candidates - 1;
                if (row.mid(i).startsWith(needles[mark]))
                    found |= 1u << mark;
            }
        }
        return found;
    }

private:
    std::array<QString, Count> needles;
    std::array<quint32, 256> byFirstChar;
    quint32 emptyNeedles = 0;
};

QString withoutTags(QStringView piece)
{
    // "<*>" as a minimal wildcard: every shortest stretch from '<' to the next '>'.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    if (!piece.contains(QLatin1Char('<')))
        return piece.toString();
    return piece.toString().remove(tag);
}

QDate headingDate(QStringView row, const WeekMarkers& markers, const QDate& previous)
{
    const QList<QStringView> parts = row.split(markers.dateSeparator);
    if (parts.size() < 3) {
        qCDebug(lcImport, "Date not usable or no date !");
        return previous;
    }
    const QDate date(number(parts[2].left(4)), number(parts[1]), number(parts[0].right(2)));
    if (date.dayOfWeek() != Qt::Monday)
        qCDebug(lcImport, "This day is not monday !");
    return date;
}

void readTime(QStringView cell, const WeekMarkers& markers, QTime& start, QTime& end)
{
    const QList<QStringView> parts = cell.split(markers.timeSeparator);
    if (parts.size() == 2) {
        const QList<QStringView> from = parts[0].split(markers.hourSeparator);
        const QList<QStringView> to = parts[1].split(markers.hourSeparator);
        if (from.size() >= 2 && to.size() >= 2) {
            start = QTime(number(from[0]), number(from[1]), 0);
            end = QTime(number(to[0]), number(to[1]), 0);
            return;
        }
    }
    qCDebug(lcImport, "No ':' found during time parsing !");
}

Event readEventRow(QStringView row, const WeekMarkers& markers, const QDate& day)
{
    Event event;
    QTime startTime;
    QTime endTime;
    qsizetype cellPos = 0;
    QStringView cell;

    if (scanCell(row, cellPos, cell, markers.cell))
        readTime(cell, markers, startTime, endTime);

    if (scanCell(row, cellPos, cell, markers.cell)) {
        for (const QStringView piece : cell.split(markers.lineBreak))
            event.locations.append(withoutTags(piece));
    }

    if (scanCell(row, cellPos, cell, markers.cell)) {
        if (cell == u"C")
            event.type = Event::Course;
        else if (cell == u"E")
            event.type = Event::Exercice;
        else if (cell == u"T")
            event.type = Event::Practical;
    }

    if (scanCell(row, cellPos, cell, markers.cell)) {
        if (cell == u"OBL")
            event.notes.append(markers.compulsory);
        else if (cell == u"OPT")
            event.notes.append(markers.optional);
    }

    if (scanCell(row, cellPos, cell, markers.cell)) {
        const QList<QStringView> pieces = cell.split(markers.lineBreak);
        event.name = pieces.front().toString();
        for (qsizetype i = 1; i < pieces.size(); ++i)
            event.notes.append(pieces[i].toString());
    }

    if (scanCell(row, cellPos, cell, markers.cell))
        event.notes.append(markers.professor + cell.toString());

    // A row never spans two days; an unset or out-of-range time gives midnight.
    event.start = QDateTime(day, startTime);
    event.end = QDateTime(day, endTime);
    return event;
}

} // namespace

QString dateText(const QDate& date)
{
    return QString::number(date.day()) + QLatin1Char('.') + QString::number(date.month())
           + QLatin1Char('.') + QString::number(date.year());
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
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_PLANMODELE=")
           + QString::number(sectionValue)
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_HIVERETE=")
           + QString::number(semesterValue)
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_DATE=") + dateText(weekDate);
}

QString reportPath(int classValue, int sectionValue, int semesterValue, const QDate& weekDate)
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.html?")
           + QCoreApplication::translate("ScheduleInternetLoader", "ww_x_GPS=") + QString::number(classValue)
           + QStringLiteral("&ww_i_reportModel=3918337&ww_i_reportModelXsl=3937273")
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_PLANMODELE=")
           + QString::number(sectionValue)
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_HIVERETE=")
           + QString::number(semesterValue)
           + QCoreApplication::translate("ScheduleInternetLoader", "&ww_x_DATE=") + dateText(weekDate);
}

SectionOptions scanSectionPage(const QString& html)
{
    const QString optionMarker = QCoreApplication::translate("ScheduleInternetLoader", "<option value=");
    const QString quote = QCoreApplication::translate("ScheduleInternetLoader", "\"");
    const QStringView page(html);
    SectionOptions result;
    qsizetype at = optionMarker.isEmpty() ? -1 : page.indexOf(optionMarker);
    while (at >= 0) {
        const qsizetype openQuote = findOrEnd(page, quote, at);
        const qsizetype closeQuote = findOrEnd(page, quote, openQuote + quote.size());
        const int value = number(between(page, openQuote + quote.size(), closeQuote));
        // The visible text follows the closing quote and its '>'.
        const qsizetype textStart = closeQuote + 2;
        const qsizetype textEnd = findOrEnd(page, u"<", textStart);
        const QStringView text = between(page, textStart, textEnd);
        if (!text.isEmpty()) {
            result.options.insert(text.toString(), value);
            result.secondToLastText = result.lastText;
            result.lastText = text.toString();
        }
        at = textEnd >= page.size() ? -1 : page.indexOf(optionMarker, textEnd);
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
    const QString classMarker = QCoreApplication::translate("ScheduleInternetLoader", "ww_x_GPS=");
    const QString tagEnd = QCoreApplication::translate("ScheduleInternetLoader", ">");
    const QStringView page(html);
    QMap<QString, int> classes;
    qsizetype at = classMarker.isEmpty() ? -1 : page.indexOf(classMarker);
    while (at >= 0) {
        const qsizetype valueStart = at + classMarker.size();
        const qsizetype quote = findOrEnd(page, u"'", valueStart);
        const int value = number(between(page, valueStart, quote));
        const qsizetype textStart = findOrEnd(page, tagEnd, quote + 1) + tagEnd.size();
        const qsizetype textEnd = findOrEnd(page, u"<", textStart);
        classes.insert(between(page, textStart, textEnd).toString(), value);
        at = textEnd >= page.size() ? -1 : page.indexOf(classMarker, textEnd);
    }
    return classes;
}

bool nextRow(const QString& html, int& pos, QString& row)
{
    qsizetype at = pos;
    QStringView view;
    const bool found = scanRow(html, at, view, RowMarkers());
    pos = int(at);
    if (found)
        row = view.toString();
    return found;
}

bool nextCell(const QString& row, int& cellPos, QString& cell)
{
    qsizetype at = cellPos;
    QStringView view;
    const bool found = scanCell(row, at, view, CellMarkers());
    cellPos = int(at);
    if (found)
        cell = view.toString();
    return found;
}

QVector<Event> readWeekPage(const QString& html, int weekCount)
{
    const WeekMarkers markers;
    const RowMarks marks(markers.weekHeading);
    QVector<Event> events;
    const QStringView page(html);
    qsizetype pos = 0;
    QStringView row;
    QDate weekMonday;
    int dayIndex = -1;
    while (scanRow(page, pos, row, markers.row)) {
        const quint32 found = marks.find(row);
        const auto has = [found](RowMarks::Mark mark) { return (found & (1u << mark)) != 0; };
        if (has(RowMarks::Heading)) {
            weekMonday = headingDate(row, markers, weekMonday);
        } else if (has(RowMarks::Monday) || has(RowMarks::Tuesday) || has(RowMarks::Wednesday)
                   || has(RowMarks::Thursday) || has(RowMarks::Friday)) {
            for (int day = 0; day < 5; ++day) {
                if (has(RowMarks::Mark(RowMarks::Monday + day))) {
                    dayIndex = day;
                    break;
                }
            }
        } else if (has(RowMarks::TableEnd) && !has(RowMarks::Shs)) {
            // the end of a table
        } else if (has(RowMarks::Colon) && dayIndex != -1 && weekMonday.isValid()) {
            // Rows before a usable week heading would be dated from no Monday at all: the
            // report states its week first, and such rows are left out.
            QDate day = weekMonday.addDays(dayIndex);
            if (weekCount < 0)
                day = day.addDays(21);
            events.append(readEventRow(row, markers, day));
            qCDebug(lcImport).noquote() << QLatin1Char('"') + events.constLast().name + QLatin1Char('"');
        }
        pos += row.size();
    }
    return events;
}

} // namespace ReportPages
