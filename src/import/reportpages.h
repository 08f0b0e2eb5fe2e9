#pragma once

#include "import/sectionoptions.h"
#include "schedule/event.h"

#include <QMap>
#include <QString>
#include <QVector>

class QDate;
class QStringView;

// Readers of the timetable report service's pages and builders of its addresses: page text in,
// values out. The loader around them only sequences pages and dialogs.
namespace ReportPages {

// Path and query of the report filter page, of the class list and of a weekly report.
QString startPath();
QString classListPath(int sectionValue, int semesterValue, const QDate& weekDate);
QString reportPath(int classValue, int sectionValue, int semesterValue, const QDate& weekDate);
// 5.9.2010 for the 5th of September 2010.
QString dateText(const QDate& date);

// The options of the filter page.
SectionOptions scanSectionPage(const QString& html);
// "printemps" strictly between 1 January and 30 July of today's year, else "automne".
QString semesterWord(const QDate& today);
// The value of the semester option that names today's semester (see semesterWord).
int semesterValue(const SectionOptions& page, const QDate& today);

// The classes of the class list page, by visible text.
QMap<QString, int> scanClassPage(const QString& html);

// The next table row at or after pos; pos is left at the start of the row's text.
bool nextRow(const QString& html, int& pos, QString& row);
// The next plain "<td>" cell of a row at or after cellPos; cellPos is left at the cell's text.
bool nextCell(const QString& row, int& cellPos, QString& cell);

// The text without its tags: every shortest stretch from a '<' to the next '>' removed.
QString withoutTags(QStringView text);

// The events of one weekly report, in page order. A negative weekCount (weeks counted back
// from today) dates them three weeks later than the page states. weekStated, when given, tells
// whether the page is a weekly report at all: whether a week heading gave it a usable date. A
// week without events (holidays) still has its heading; a maintenance or error page has none.
QVector<Event> readWeekPage(const QString& html, int weekCount, bool* weekStated = nullptr);

} // namespace ReportPages
