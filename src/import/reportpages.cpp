#include "import/reportpages.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QLoggingCategory>
#include <QStringView>

#include <algorithm>
#include <array>

namespace ReportPages {

namespace {

// Developer diagnostics go to the plain debug output, as qDebug() writes it. Asking its
// category first spares building a line nobody reads: the benchmark and the fuzz targets turn
// "default.debug" off.
const QLoggingCategory& debugOutput()
{
    return *QLoggingCategory::defaultCategory();
}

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

bool matchesAt(QStringView text, qsizetype at, QStringView needle)
{
    if (at < 0 || at + needle.size() > text.size())
        return false;
    const char16_t* const t = text.utf16() + at;
    const char16_t* const n = needle.utf16();
    for (qsizetype i = 0; i < needle.size(); ++i) {
        if (t[i] != n[i])
            return false;
    }
    return true;
}

// QStringView::indexOf for the short markers, or -1: a plain loop, cheaper than the general
// substring search's set-up for markers of a few characters.
qsizetype find(QStringView text, QStringView needle, qsizetype from)
{
    if (from < 0 || from > text.size())
        return -1;
    if (needle.isEmpty())
        return from;
    const char16_t first = needle.utf16()[0];
    const char16_t* const data = text.utf16();
    const qsizetype last = text.size() - needle.size();
    for (qsizetype at = from; at <= last; ++at) {
        if (data[at] == first && matchesAt(text, at, needle))
            return at;
    }
    return -1;
}

// Position of needle at or after from, or the end of the text when there is none: a scan
// that finds nothing stops at the end of the page.
qsizetype findOrEnd(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype at = find(text, needle, from);
    return at < 0 ? text.size() : at;
}

// The pieces of text between separators, empty ones included (QStringView::split, without
// building the list).
template<typename Function>
void forEachPiece(QStringView text, QStringView separator, Function function)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = separator.isEmpty() ? -1 : find(text, separator, from);
        if (at < 0) {
            function(text.mid(from));
            return;
        }
        function(text.mid(from, at - from));
        from = at + separator.size();
    }
}

QStringView between(QStringView text, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    return text.mid(from, to - from);
}

int number(QStringView text)
{
    // Plain digits, as the hours, minutes and dates of a report are, need no locale machinery.
    if (!text.isEmpty() && text.size() <= 9) {
        int value = 0;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                value = -1;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value >= 0)
            return value;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Which of a few markers a stretch of text holds, found in one pass together with the end of
// the stretch.
class Marks
{
public:
    Marks(const QString& stop, const QList<QString>& needles)
        : stop(stop)
        , needles(needles)
    {
        Q_ASSERT(needles.size() <= 31);
        byFirstChar.fill(0);
        for (int i = 0; i < needles.size(); ++i) {
            if (needles[i].isEmpty())
                emptyNeedles |= 1u << i;
            else
                byFirstChar[needles[i].front().unicode() & 0xFF] |= 1u << i;
            if (needles[i].size() < 2)
                singleCharNeedles |= 1u << i;
            else
                secondChars[i] = needles[i].at(1).unicode();
        }
        // The stop shares the table as one more bit, so that a character that starts nothing
        // costs one lookup.
        if (!stop.isEmpty())
            byFirstChar[stop.front().unicode() & 0xFF] |= StopBit;
    }

    // The marks wholly inside text[from, stopAt), where stopAt is the first occurrence of the
    // stop at or after from, or -1 and the marks up to the end of text when there is none (or
    // when useStop is false).
    quint32 scan(QStringView text, qsizetype from, bool useStop, qsizetype& stopAt) const
    {
        const quint32 stopBit = useStop && !stop.isEmpty() ? StopBit : 0;
        quint32 found = emptyNeedles;
        std::array<qsizetype, 32> ends;
        const char16_t* const data = text.utf16();
        const char16_t* const end = data + text.size();
        const quint32* const table = byFirstChar.data();
        for (const char16_t* p = data + std::clamp<qsizetype>(from, 0, text.size()); p < end; ++p) {
            // Most characters start nothing: four at a time, with one branch, until one might.
            while (end - p >= 4
                   && !(table[p[0] & 0xFF] | table[p[1] & 0xFF] | table[p[2] & 0xFF] | table[p[3] & 0xFF]))
                p += 4;
            quint32 candidates = 0;
            while (p < end && !(candidates = table[*p & 0xFF]))
                ++p;
            if (!candidates)
                break;
            const qsizetype i = p - data;
            if ((candidates & stopBit) && matchesAt(text, i, stop)) {
                stopAt = i;
                // A mark that began before the stop but ends after it is not inside.
                for (quint32 rest = found & ~emptyNeedles; rest; rest &= rest - 1) {
                    const int mark = qCountTrailingZeroBits(rest);
                    if (ends[mark] > i)
                        found &= ~(1u << mark);
                }
                return found;
            }
            candidates &= ~(StopBit | found);
            // Most candidates are tags: their second character already tells.
            if (candidates && p + 1 < end) {
                const char16_t next = p[1];
                quint32 kept = candidates & singleCharNeedles;
                for (quint32 rest = candidates & ~singleCharNeedles; rest; rest &= rest - 1) {
                    const int mark = qCountTrailingZeroBits(rest);
                    if (secondChars[mark] == next)
                        kept |= 1u << mark;
                }
                candidates = kept;
            }
            while (candidates) {
                const int mark = qCountTrailingZeroBits(candidates);
                candidates &= candidates - 1;
                if (matchesAt(text, i, needles[mark])) {
                    found |= 1u << mark;
                    ends[mark] = i + needles[mark].size();
                }
            }
        }
        stopAt = -1;
        return found;
    }

private:
    static constexpr quint32 StopBit = 1u << 31;
    QString stop;
    QList<QString> needles;
    std::array<quint32, 256> byFirstChar;
    quint32 emptyNeedles = 0;
    quint32 singleCharNeedles = 0;
    std::array<char16_t, 32> secondChars{};
};

// The first "<tr" at or after `from`, as the previous row's look-ahead found it.
struct RowOpening
{
    qsizetype from = -1;
    qsizetype at = -1;
};

// nextRow, also telling which of the given marks (whose stop is the row end, "</tr>") the row
// holds.
bool scanRow(QStringView html, qsizetype& pos, QStringView& row, const RowMarkers& markers, const Marks& marks,
             quint32& found, RowOpening& next)
{
    const qsizetype open = pos >= 0 && pos == next.from ? next.at : find(html, markers.rowOpen, pos);
    if (open < 0) {
        pos = -1;
        return false;
    }
    // The "<tr" and the character after it ('>' or a blank) are skipped.
    const qsizetype start = std::min<qsizetype>(open + 4, html.size());
    pos = start;
    qsizetype close = -1;
    found = marks.scan(html, start, true, close);
    // Only the next "<tr" after this "</tr>" is looked for, never the rest of the page: the
    // next row's search starts at that "</tr>" and takes what is found here, so the page is
    // read once.
    if (close >= 0) {
        next.from = close;
        next.at = find(html, markers.rowOpen, close);
    }
    qsizetype following = next.at;
    if (close >= 0 && following >= 0 && following < close + markers.rowClose.size())
        following = find(html, markers.rowOpen, close + markers.rowClose.size());
    if (close >= 0 && following >= 0) {
        row = html.mid(start, close - start);
        return true;
    }
    // The last row runs to the end of the page, its "</tr>" and "</table>" included.
    row = html.mid(start);
    if (close >= 0)
        found = marks.scan(html, start, false, close);
    return true;
}

// nextCell. Where the next "<td>" may be looked for from is kept in searchFrom: never inside the
// text of the cell just read, which holds no "<td>".
bool scanCell(QStringView row, qsizetype& cellPos, qsizetype& searchFrom, QStringView& cell,
              const CellMarkers& markers)
{
    const QStringView open = markers.cellOpen;
    const QStringView end = markers.cellClose;
    cellPos = cellPos < 0 ? -1 : find(row, open, std::max(cellPos, searchFrom));
    if (cellPos < 0)
        return false;
    searchFrom = cellPos;
    // One forward pass finds the "</td>" and the last "<td>" before it, which is the innermost
    // cell when cells are nested.
    qsizetype inner = cellPos;
    qsizetype close = -1;
    if (!open.isEmpty() && !end.isEmpty()) {
        const char16_t* const data = row.utf16();
        const char16_t endFirst = end.utf16()[0];
        const char16_t openFirst = open.utf16()[0];
        const qsizetype last = row.size() - end.size();
        for (qsizetype at = cellPos + open.size(); at <= last; ++at) {
            // Both tags start with '<': Qt's character search reaches the next one faster.
            if (endFirst == openFirst) {
                at = row.indexOf(QChar(endFirst), at);
                if (at < 0 || at > last)
                    break;
            }
            if (data[at] == endFirst && matchesAt(row, at, end)) {
                close = at;
                break;
            }
            if (data[at] == openFirst && matchesAt(row, at, open))
                inner = at;
        }
    }
    if (close < 0) {
        qCDebug(debugOutput, "Pas de balise </td> !");
        return false;
    }
    cellPos = inner + open.size();
    searchFrom = close + 1;
    cell = between(row, cellPos, close);
    return true;
}

} // namespace

QString withoutTags(QStringView piece)
{
    // What removing "<[^>]*>" gives (the minimal wildcard "<*>"), without a regular expression
    // per room: every shortest stretch from a '<' to the next '>' goes.
    qsizetype open = piece.indexOf(QLatin1Char('<'));
    if (open < 0)
        return piece.toString();
    QString text(piece.size(), Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    qsizetype from = 0;
    while (open >= 0) {
        const qsizetype close = piece.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        out = std::copy(piece.begin() + from, piece.begin() + open, out);
        from = close + 1;
        open = piece.indexOf(QLatin1Char('<'), from);
    }
    out = std::copy(piece.begin() + from, piece.end(), out);
    text.truncate(out - begin);
    return text;
}

namespace {

QDate headingDate(QStringView row, const WeekMarkers& markers, const QDate& previous)
{
    const QList<QStringView> parts = row.split(markers.dateSeparator);
    if (parts.size() < 3) {
        qCDebug(debugOutput, "Date not usable or no date !");
        return previous;
    }
    const QDate date(number(parts[2].left(4)), number(parts[1]), number(parts[0].right(2)));
    if (date.dayOfWeek() != Qt::Monday)
        qCDebug(debugOutput, "This day is not monday !");
    return date;
}

void readTime(QStringView cell, const WeekMarkers& markers, QTime& start, QTime& end)
{
    // Split at "-" into exactly two parts, each split at ":" into at least two pieces.
    const qsizetype dash = find(cell, markers.timeSeparator, 0);
    const qsizetype afterDash = dash + markers.timeSeparator.size();
    if (dash >= 0 && !markers.timeSeparator.isEmpty() && find(cell, markers.timeSeparator, afterDash) < 0
        && !markers.hourSeparator.isEmpty()) {
        const QStringView parts[] = {cell.left(dash), cell.mid(afterDash)};
        QTime times[2];
        bool usable = true;
        for (int i = 0; i < 2 && usable; ++i) {
            const qsizetype colon = find(parts[i], markers.hourSeparator, 0);
            usable = colon >= 0;
            if (usable) {
                const qsizetype afterColon = colon + markers.hourSeparator.size();
                const qsizetype nextColon = find(parts[i], markers.hourSeparator, afterColon);
                const QStringView minutes = parts[i].mid(afterColon, nextColon < 0 ? -1 : nextColon - afterColon);
                times[i] = QTime(number(parts[i].left(colon)), number(minutes), 0);
            }
        }
        if (usable) {
            start = times[0];
            end = times[1];
            return;
        }
    }
    qCDebug(debugOutput, "No ':' found during time parsing !");
}

// Local date-times by day and time of day: building one asks the system's time zone rules,
// and a week holds the same few slots over and over.
class LocalTimes
{
public:
    QDateTime at(const QDate& day, const QTime& time)
    {
        const qint64 key = day.toJulianDay() * 86400000 + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
        // The slots of the last few days answer from a small table before the hash is asked.
        Recent& recent = recentSlots[std::size_t(quint64(key / 60000) % recentSlots.size())];
        if (recent.used && recent.key == key)
            return recent.dateTime;
        auto it = known.constFind(key);
        if (it == known.constEnd())
            it = known.insert(key, QDateTime(day, time));
        recent = {true, key, *it};
        return *it;
    }

private:
    struct Recent
    {
        bool used = false;
        qint64 key = 0;
        QDateTime dateTime;
    };
    QHash<qint64, QDateTime> known;
    std::array<Recent, 61> recentSlots;
};

Event readEventRow(QStringView row, const WeekMarkers& markers, const QDate& day, LocalTimes& localTimes)
{
    Event event;
    event.locations.reserve(2);
    event.notes.reserve(3);
    QTime startTime;
    QTime endTime;
    qsizetype cellPos = 0;
    qsizetype searchFrom = 0;
    QStringView cell;

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell))
        readTime(cell, markers, startTime, endTime);

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell)) {
        forEachPiece(cell, markers.lineBreak,
                     [&event](QStringView piece) { event.locations.append(withoutTags(piece)); });
    }

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell)) {
        if (cell == u"C")
            event.type = Event::Course;
        else if (cell == u"E")
            event.type = Event::Exercice;
        else if (cell == u"T")
            event.type = Event::Practical;
    }

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell)) {
        if (cell == u"OBL")
            event.notes.append(markers.compulsory);
        else if (cell == u"OPT")
            event.notes.append(markers.optional);
    }

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell)) {
        bool first = true;
        forEachPiece(cell, markers.lineBreak, [&event, &first](QStringView piece) {
            if (first)
                event.name = piece.toString();
            else
                event.notes.append(piece.toString());
            first = false;
        });
    }

    if (scanCell(row, cellPos, searchFrom, cell, markers.cell)) {
        QString note(markers.professor.size() + cell.size(), Qt::Uninitialized);
        std::copy(cell.begin(), cell.end(), std::copy(markers.professor.begin(), markers.professor.end(), note.data()));
        event.notes.append(std::move(note));
    }

    // A row never spans two days; an unset or out-of-range time gives midnight.
    event.start = localTimes.at(day, startTime);
    event.end = localTimes.at(day, endTime);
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
    qsizetype at = optionMarker.isEmpty() ? -1 : find(page, optionMarker, 0);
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
        at = textEnd >= page.size() ? -1 : find(page, optionMarker, textEnd);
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
    qsizetype at = classMarker.isEmpty() ? -1 : find(page, classMarker, 0);
    while (at >= 0) {
        const qsizetype valueStart = at + classMarker.size();
        const qsizetype quote = findOrEnd(page, u"'", valueStart);
        const int value = number(between(page, valueStart, quote));
        const qsizetype textStart = findOrEnd(page, tagEnd, quote + 1) + tagEnd.size();
        const qsizetype textEnd = findOrEnd(page, u"<", textStart);
        classes.insert(between(page, textStart, textEnd).toString(), value);
        at = textEnd >= page.size() ? -1 : find(page, classMarker, textEnd);
    }
    return classes;
}

bool nextRow(const QString& html, int& pos, QString& row)
{
    qsizetype at = pos;
    QStringView view;
    quint32 marks = 0;
    const RowMarkers markers;
    RowOpening next;
    const bool found = scanRow(html, at, view, markers, Marks(markers.rowClose, {}), marks, next);
    pos = int(at);
    if (found)
        row = view.toString();
    return found;
}

bool nextCell(const QString& row, int& cellPos, QString& cell)
{
    qsizetype at = cellPos;
    qsizetype searchFrom = cellPos;
    QStringView view;
    const bool found = scanCell(row, at, searchFrom, view, CellMarkers());
    cellPos = int(at);
    if (found)
        cell = view.toString();
    return found;
}

QVector<Event> readWeekPage(const QString& html, int weekCount, bool* weekStated)
{
    enum Mark { Heading, Monday, TableEnd = Monday + 5, Shs, Colon };
    const auto bit = [](int mark) { return 1u << mark; };
    const WeekMarkers markers;
    const Marks marks(markers.row.rowClose, {markers.weekHeading, QStringLiteral("LUNDI"), QStringLiteral("MARDI"),
                       QStringLiteral("MERCREDI"), QStringLiteral("JEUDI"), QStringLiteral("VENDREDI"),
                       QStringLiteral("</table>"), QStringLiteral("SHS"), QStringLiteral(":")});
    const quint32 weekdays = bit(Monday) * 0x1f;
    LocalTimes localTimes;
    QVector<Event> events;
    const QStringView page(html);
    qsizetype pos = 0;
    QStringView row;
    quint32 found = 0;
    QDate weekMonday;
    bool stated = false;
    int dayIndex = -1;
    RowOpening next;
    while (scanRow(page, pos, row, markers.row, marks, found, next)) {
        if (found & bit(Heading)) {
            weekMonday = headingDate(row, markers, weekMonday);
            stated = stated || weekMonday.isValid();
        } else if (found & weekdays) {
            // LUNDI before MARDI and so on, whichever comes first in the row.
            dayIndex = qCountTrailingZeroBits(found & weekdays) - Monday;
        } else if ((found & bit(TableEnd)) && !(found & bit(Shs))) {
            // the end of a table
        } else if ((found & bit(Colon)) && dayIndex != -1 && weekMonday.isValid()) {
            // Rows before a usable week heading would be dated from no Monday at all: the
            // report states its week first, and such rows are left out.
            QDate day = weekMonday.addDays(dayIndex);
            if (weekCount < 0)
                day = day.addDays(21);
            events.append(readEventRow(row, markers, day, localTimes));
            qCDebug(debugOutput).noquote() << QLatin1Char('"') + events.constLast().name + QLatin1Char('"');
        }
        pos += row.size();
    }
    if (weekStated)
        *weekStated = stated;
    return events;
}

} // namespace ReportPages
