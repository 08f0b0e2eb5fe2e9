#pragma once

#include "service.h"
#include "simevent.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

namespace CampusSim {

// The institution's public timetable reports under "/imoniteur_ISAP/" (plain HTTP): the filter
// page with the study sections and semesters, the class list of a section, and the weekly
// report of a class. Everything on them is derived from fixed tables, so tests can ask the
// static functions what a page holds.
class TimetableService : public Service
{
public:
    static constexpr int ReportModel = 3918337;
    static constexpr int ReportModelXsl = 3937273;
    static constexpr int AutumnSemester = 2936286;
    static constexpr int SpringSemester = 2936295;

    static QString autumnSemesterText();  // "Semestre d'automne"
    static QString springSemesterText();  // "Semestre de printemps"

    // Study sections of the filter page: visible text -> value.
    static QMap<QString, int> sections();
    // Classes listed for a section in a semester: visible text -> value (empty when either is
    // unknown).
    static QMap<QString, int> classes(int sectionValue, int semesterValue);
    // "Informatique, Bachelor semestre 2"; empty for an unknown class.
    static QString className(int classValue);
    // The week of `day` (Monday to Friday) as the class's weekly report shows it, in page
    // order; empty for an unknown class. Practical work is given in odd ISO weeks only.
    static QVector<SimEvent> timetableWeek(int classValue, QDate day);

    // Path and query of each page, written the way the program asks for it.
    static QString startPath();   // ".../!GEDPUBLICREPORTS.filter?ww_i_reportModel=3918337"
    static QString classListPath(int sectionValue, int semesterValue, QDate date);
    static QString reportPath(int classValue, int sectionValue, int semesterValue, QDate date);

    QString name() const override;
    bool handles(const Request& request) const override;
    Response respond(const Request& request) override;
    // "holidays": comma-separated dates (yyyy-MM-dd); the weekly report of a week holding one of
    // them has its heading and weekdays but no events, as during holidays. Empty: none.
    // "room": a room's name; the class's next event (the first that starts after "room_after",
    // or after the present moment while that is empty) is given in that room alone, as when the
    // service moves a course between two imports. Empty: every event in its own rooms.
    // "room_after": yyyy-MM-ddTHH:mm, local time; empty for the present moment.
    bool setOption(const QString& key, const QString& value) override;

    // The start of the class's first event after `after`, holidays left out; null when there is
    // none within a year.
    QDateTime nextEventStart(int classValue, const QDateTime& after) const;

private:
    QSet<QDate> holidayMondays;
    QString changedRoom;
    QDateTime roomAfter;
};

} // namespace CampusSim
