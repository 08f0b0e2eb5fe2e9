/*
 * Serves the three timetable pages (filter form, class list, weekly report) by building their HTML
 * from the constant tables below on each request. respond() picks the page from the path and the
 * ww_b_list field, reads section, semester, class and date from the query, and hands them to a
 * page builder. Weekly content comes from weekRows(), which the report page, timetableWeek() and
 * nextEventStart() share, so page and expected events agree as long as no switch is set. The state
 * kept between requests is what setOption() stores: the holiday weeks, the replacement room and
 * the moment after which it applies.
 */
#include "timetableservice.h"

#include "request.h"
#include "response.h"

#include <QLatin1String>
#include <QStringList>

#include <iterator>

namespace CampusSim {

namespace {

// A study section with its form value and its course names. The position in Sections also counts:
// it enters the class numbers, lecturers and rooms, so reordering the table changes them all.
struct Section
{
    int value;
    const char* name;
    // Entries left out of an initializer are null, which ends the list early. A section may also
    // fill all ten places, as Informatique does, and then has no null at the end. At least one
    // course is required, because weekRows() takes a remainder by the number of courses.
    const char* courses[10];  // up to the first null
};

// In the order of the filter page.
const Section Sections[] = {
    {942293, "Architecture",
     {"Théorie et critique du projet", "Histoire de l'architecture", "Construction et structures",
      "Physique du bâtiment", "Urbanisme et territoire", "Dessin et représentation",
      "Matériaux de construction", "Économie de la construction"}},
    {246696, "Chimie et génie chimique",
     {"Chimie générale", "Chimie organique", "Chimie physique", "Génie des procédés",
      "Thermodynamique", "Analyse", "Chimie analytique", "Cinétique chimique"}},
    {942623, "Génie civil",
     {"Mécanique des structures", "Géotechnique", "Hydraulique", "Béton armé", "Analyse numérique",
      "Résistance des matériaux", "Géologie de l'ingénieur", "Constructions métalliques"}},
    {249847, "Informatique",
     {"Analyse", "Algèbre linéaire", "Programmation orientée objet", "Algorithmique",
      "Systèmes d'exploitation", "Bases de données", "Réseaux informatiques", "Théorie du calcul",
      "Compilation", "Génie logiciel"}},
    {249877, "Mathématiques",
     {"Analyse", "Algèbre linéaire", "Probabilités et statistique", "Topologie", "Géométrie",
      "Analyse complexe", "Théorie des groupes", "Équations différentielles"}},
    {249896, "Physique",
     {"Physique générale", "Mécanique quantique", "Électromagnétisme", "Physique statistique",
      "Optique", "Analyse", "Relativité", "Physique du solide"}},
    {946228, "Systèmes de communication",
     {"Traitement du signal", "Théorie de l'information", "Réseaux mobiles", "Sécurité des réseaux",
      "Programmation", "Probabilités", "Circuits et systèmes", "Cryptographie"}},
};

// A year of study and the semester value it is taught in. classListPage() and classes() use that
// value to choose which levels to list: five for autumn, four for spring.
struct Level
{
    const char* name;
    int semester;
};

const Level Levels[] = {
    {"Bachelor semestre 1", TimetableService::AutumnSemester},
    {"Bachelor semestre 2", TimetableService::SpringSemester},
    {"Bachelor semestre 3", TimetableService::AutumnSemester},
    {"Bachelor semestre 4", TimetableService::SpringSemester},
    {"Bachelor semestre 5", TimetableService::AutumnSemester},
    {"Bachelor semestre 6", TimetableService::SpringSemester},
    {"Master semestre 1", TimetableService::AutumnSemester},
    {"Master semestre 2", TimetableService::SpringSemester},
    {"Master semestre 3", TimetableService::AutumnSemester},
};

constexpr int LevelCount = int(std::size(Levels));
// Class numbers are computed from this base and never stored, so classValueOf() and findClass()
// have to stay each other's inverse.
constexpr int ClassBase = 2040000;

// Both arguments are table positions, not form values. The numbers stay distinct because the
// largest level offset, 8 * 11 = 88, is below the section step of 97; with a tenth level the
// offset would reach 99 and ranges would interleave. Example: Informatique is section 3 and
// "Bachelor semestre 2" is level 1, giving 2040000 + 291 + 11 = 2040302.
int classValueOf(int section, int level)
{
    return ClassBase + section * 97 + level * 11;
}

// One weekly slot of every class. Rooms are marked up per room: 'p' plain, 'i' in italics
// (a room that receives the lecture by video), 'a' a link to the room's plan.
struct Slot
{
    // 0 is Monday, as in SimEvent::dayIndex; reportPage() uses the same index for its day names.
    int day;
    const char* start;
    const char* end;
    // Not a fixed course but an offset that weekRows() adds to a starting point depending on the
    // level. Slots with the same number therefore belong to the same course within a class.
    int course;
    const char* kind;
    bool optional;
    // One letter per room, so the length of the string is the number of rooms: "aaa" gives three
    // linked rooms.
    const char* rooms;
    const char* remarks[2];  // up to the first null
    bool oddWeeksOnly;
};

// Sorted by day, then by start time. weekRows() keeps this order and timetableWeek() promises page
// order, so a new slot belongs at its place in time. Inserting one also shifts the rooms of the
// slots after it, since the slot's index enters the room choice. No two slots share both day and
// start, which lets a moved event be recognised by these two alone.
const Slot Slots[] = {
    {0, "08:15", "10:00", 0, "C", false, "pi", {}, false},
    {0, "10:15", "12:00", 0, "E", false, "aaa", {"Groupes A à C"}, false},
    {0, "13:15", "15:00", 1, "C", false, "p", {}, false},
    {1, "08:15", "10:00", 2, "C", false, "a", {"Cours donné en anglais"}, false},
    {1, "10:15", "12:00", 2, "E", false, "pp", {}, false},
    {1, "14:15", "17:00", 3, "T", false, "ap", {"Semaines impaires"}, true},
    {2, "08:15", "10:00", 3, "C", false, "p", {}, false},
    {2, "10:15", "12:00", 1, "E", false, "pp", {}, false},
    {2, "11:15", "13:00", 4, "C", true, "p", {"Ouvert aux étudiants d'autres sections"}, false},
    {3, "09:15", "11:00", 1, "C", false, "a", {}, false},
    {3, "13:15", "15:00", 4, "E", true, "p", {}, false},
    {4, "08:15", "10:00", 2, "C", false, "pi", {}, false},
    {4, "10:15", "12:00", 3, "E", false, "p", {"Groupe A", "Salle informatique"}, false},
};

const char* const Lecturers[] = {
    "Dupuis Claire", "Favre Nicolas", "Rochat Sophie", "Meylan Pierre",
    "Bonvin Anne", "Perret Luc", "Girard Élise", "Chappuis Marc",
    "Vuilleumier Julie", "Berset Thomas", "Maillard Céline", "Jaquet Olivier",
    "Rey Isabelle", "Morand David", "Pittet Laura", "Zufferey Alain",
};

const char* const Rooms[] = {
    "CO1", "CO2", "CO3", "CE1", "CE6", "CM4", "CM5", "BC01",
    "INM200", "INF1", "INF2", "INF3", "ELA2", "MAA110", "GCA331", "PO01",
};

// Positions in Sections and Levels. Both stay -1 when the class is unknown, so callers test the
// section alone before indexing.
struct ClassRef
{
    int section = -1;
    int level = -1;
};

// Reverses classValueOf() by trying each of the 63 combinations, so any number that was not
// produced by it, including 0 from a missing query field, comes back as unknown.
ClassRef findClass(int classValue)
{
    for (int s = 0; s < int(std::size(Sections)); ++s) {
        for (int l = 0; l < LevelCount; ++l) {
            if (classValueOf(s, l) == classValue)
                return {s, l};
        }
    }
    return {};
}

// The tables hold accented names as UTF-8, which QLatin1String would split into two wrong
// characters per accent. Plain ASCII entries such as rooms, kinds and level names go through
// QLatin1String instead.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Dates in the visible text of the pages, with leading zeros: 05.09.2010.
QString dotted(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Dates in links and paths, without leading zeros: 5.9.2010. requestedDate() parses this same
// format, so the two must change together.
QString plainDate(QDate date)
{
    return date.toString(QStringLiteral("d.M.yyyy"));
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Sunday belongs to the week that began
// six days earlier: 5.9.2010 gives 30.8.2010. An invalid date stays invalid.
QDate mondayOf(QDate day)
{
    return day.addDays(1 - day.dayOfWeek());
}

// A date the way the program sends it (5.9.2010); today when absent or unreadable, as the
// service does when the field of its form is left empty.
QDate requestedDate(const Request& request)
{
    const QDate date = QDate::fromString(request.queryValue(QStringLiteral("ww_x_DATE")),
                                         QStringLiteral("d.M.yyyy"));
    return date.isValid() ? date : QDate::currentDate();
}

// A missing or non-numeric field becomes 0. No section, semester or class has that value, so the
// page builders treat it like any other unknown choice.
int requestedNumber(const Request& request, const char* key)
{
    return request.queryValue(QLatin1String(key)).toInt();
}

// An event together with the HTML of its rooms. roomMarkup runs parallel to event.rooms, one entry
// per room, and keeps the markup out of the plain data that timetableWeek() returns.
struct Row
{
    SimEvent event;
    QStringList roomMarkup;
};

// Works out a class's week by arithmetic on the table positions, so the same class and week give
// the same rows on every call. An unknown class or invalid date gives no rows. Holidays and the
// moved room are not considered here; the callers apply them.
QVector<Row> weekRows(int classValue, QDate day)
{
    QVector<Row> rows;
    const ClassRef ref = findClass(classValue);
    if (ref.section < 0 || !day.isValid())
        return rows;
    const Section& section = Sections[ref.section];
    int courseCount = 0;
    // The bound is tested before the element because a section with ten courses has no null to
    // stop at.
    while (courseCount < int(std::size(section.courses)) && section.courses[courseCount])
        ++courseCount;
    // Numbers the classes without gaps from 0 to 62, so that neighbouring classes start at
    // different places in the room table.
    const int classIndex = ref.section * LevelCount + ref.level;
    // Taken from the Monday so that any day of the week gives the same answer.
    const bool oddWeek = mondayOf(day).weekNumber() % 2 == 1;
    for (int i = 0; i < int(std::size(Slots)); ++i) {
        const Slot& slot = Slots[i];
        if (slot.oddWeeksOnly && !oddWeek)
            continue;
        // Each level starts three courses further on, wrapping round at the end of the section's
        // list. For "Informatique, Bachelor semestre 2" (level 1, ten courses) slot 0 gives (3 +
        // 0) % 10 = 3, "Algorithmique".
        const int course = (ref.level * 3 + slot.course) % courseCount;
        Row row;
        SimEvent& e = row.event;
        e.name = text(section.courses[course]);
        e.kind = QLatin1String(slot.kind);
        e.optional = slot.optional;
        // Depends on section and course but not on the slot, so the lecture and the exercises of a
        // course share a lecturer. For course 3 of section 3: (15 + 3) % 16 = 2, "Rochat Sophie".
        e.lecturer = text(Lecturers[(ref.section * 5 + course) % int(std::size(Lecturers))]);
        for (const char* remark : slot.remarks) {
            if (remark)
                e.remarks.append(text(remark));
        }
        e.dayIndex = slot.day;
        e.start = QTime::fromString(QLatin1String(slot.start), QStringLiteral("hh:mm"));
        e.end = QTime::fromString(QLatin1String(slot.end), QStringLiteral("hh:mm"));
        const int roomCount = int(qstrlen(slot.rooms));
        for (int r = 0; r < roomCount; ++r) {
            // Uses the slot's index in the table, not the number of rows so far, so leaving out
            // the odd-week slot does not change the rooms of later events. For section 3, level 1,
            // the class index is 28 and slot 0 starts at 140 % 16 = 12: "ELA2", then "MAA110".
            // Consecutive rooms keep the rooms of one event distinct.
            const QString room = QLatin1String(Rooms[(classIndex * 5 + i * 3 + r) % int(std::size(Rooms))]);
            e.rooms.append(room);
            switch (slot.rooms[r]) {
            case 'i':
                row.roomMarkup.append(QStringLiteral("<i>") + room + QStringLiteral("</i>"));
                break;
            case 'a':
                row.roomMarkup.append(QStringLiteral("<a href=\"#\" class=\"salle\" title=\"Plan de la salle\">")
                                      + room + QStringLiteral("</a>"));
                break;
            default:
                row.roomMarkup.append(room);
            }
        }
        rows.append(row);
    }
    return rows;
}

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// Inserts title and extraHead as they are, without escaping; the callers pass fixed text and ready
// markup. The page is left open inside the body, and each builder closes it with PageEnd.
QString pageStart(const QString& title, const QString& extraHead = QString())
{
    return QStringLiteral(
                   "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                   "<html lang=\"fr\">\n<head>\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                   "<title>")
            + title
            + QStringLiteral(
                   "</title>\n"
                   "<style type=\"text/css\">\n"
                   "body { font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 0.75em; "
                   "margin: 8px; color: #222; }\n"
                   "#bandeau { background: #8b0000; color: #fff; padding: 4px 8px; font-weight: bold; }\n"
                   "h1 { font-size: 1.4em; color: #8b0000; margin: 0.8em 0 0.4em; }\n"
                   "table.filtre td.libelle { font-weight: bold; padding-right: 1em; }\n"
                   "table.liste td, table.liste th { padding: 2px 6px; border-bottom: 1px solid #ddd; }\n"
                   "table.horaire { border-collapse: collapse; width: 100%; }\n"
                   "table.horaire th, table.horaire td { border: 1px solid #bbb; padding: 2px 4px; "
                   "vertical-align: top; }\n"
                   "th.titre { background: #8b0000; color: #fff; text-align: left; font-size: 1.1em; }\n"
                   "td.jour { background: #e8e8e8; font-weight: bold; }\n"
                   "td.marge { width: 4px; padding: 0; }\n"
                   "td.pied { border: none; color: #666; }\n"
                   "p.legende, p.vide { color: #666; }\n"
                   "</style>\n")
            + extraHead
            + QStringLiteral("</head>\n<body>\n"
                             "<div id=\"bandeau\">Service académique &mdash; Rapports publics</div>\n");
}

const QString PageEnd = QStringLiteral("</body>\n</html>\n");

// The hidden ww_b_list field is what makes respond() answer the submitted form with the class list
// instead of this page again. The section and semester lists begin with an empty choice, which
// arrives as 0 and leads to the list page's "no class" message.
QString startPage()
{
    QString html = pageStart(QStringLiteral("Horaires des classes"));
    html += QStringLiteral(
            "<h1>Horaires des classes</h1>\n"
            "<form name=\"filtre\" method=\"get\" action=\"!GEDPUBLICREPORTS.filter\">\n"
            "<input type=\"hidden\" name=\"ww_b_list\" value=\"1\">\n"
            "<input type=\"hidden\" name=\"ww_i_reportmodel\" value=\"%1\">\n"
            "<input type=\"hidden\" name=\"ww_i_reportModelXsl\" value=\"%2\">\n"
            "<table class=\"filtre\" cellspacing=\"0\">\n"
            "<tr><td class=\"libelle\">Section</td><td><select name=\"ww_x_PLANMODELE\">\n"
            "<option value=\"\"></option>\n")
                    .arg(TimetableService::ReportModel)
                    .arg(TimetableService::ReportModelXsl);
    for (const Section& section : Sections)
        html += QStringLiteral("<option value=\"%1\">%2</option>\n")
                        .arg(section.value)
                        .arg(escaped(text(section.name)));
    html += QStringLiteral("</select></td></tr>\n"
                           "<tr><td class=\"libelle\">Semestre</td><td><select name=\"ww_x_HIVERETE\">\n"
                           "<option value=\"\"></option>\n"
                           "<option value=\"%1\">%2</option>\n"
                           "<option value=\"%3\">%4</option>\n"
                           "</select></td></tr>\n")
                    .arg(TimetableService::AutumnSemester)
                    .arg(escaped(TimetableService::autumnSemesterText()))
                    .arg(TimetableService::SpringSemester)
                    .arg(escaped(TimetableService::springSemesterText()));
    html += QStringLiteral(
            "<tr><td class=\"libelle\">Date (jj.mm.aaaa)</td>"
            "<td><input type=\"text\" name=\"ww_x_DATE\" size=\"10\" maxlength=\"10\"></td></tr>\n"
            "<tr><td></td><td><input type=\"submit\" value=\"Afficher la liste\"></td></tr>\n"
            "</table>\n</form>\n");
    return html + PageEnd;
}

// Takes the form values, not table positions, and looks both up. An unknown section or semester
// still gives a complete page with a message, sent with status 200.
QString classListPage(int sectionValue, int semesterValue, QDate date)
{
    QString html = pageStart(QStringLiteral("Liste des horaires"),
                             QStringLiteral("<script type=\"text/javascript\">\n"
                                            "function openReport(url) { window.location.href = url; }\n"
                                            "</script>\n"));
    QString sectionName;
    int section = -1;
    for (int s = 0; s < int(std::size(Sections)); ++s) {
        if (Sections[s].value == sectionValue) {
            section = s;
            sectionName = text(Sections[s].name);
        }
    }
    // Stays empty for any value other than the two semesters, which the check below treats as
    // unknown.
    const QString semesterName = semesterValue == TimetableService::AutumnSemester
            ? TimetableService::autumnSemesterText()
            : semesterValue == TimetableService::SpringSemester ? TimetableService::springSemesterText()
                                                                : QString();
    html += QStringLiteral("<h1>Liste des horaires</h1>\n");
    if (section < 0 || semesterName.isEmpty()) {
        html += QStringLiteral("<p class=\"vide\">Aucune classe ne correspond aux critères choisis.</p>\n");
        return html + PageEnd;
    }
    html += QStringLiteral("<p class=\"criteres\">Section %1, %2, situation au %3</p>\n"
                           "<table class=\"liste\" cellspacing=\"0\">\n"
                           "<tr><th>Classe</th><th>Rapport</th></tr>\n")
                    .arg(escaped(sectionName), escaped(semesterName.toLower()), dotted(date));
    // The class number comes last in the link: the page's readers take it up to the quote.
    for (int l = 0; l < LevelCount; ++l) {
        if (Levels[l].semester != semesterValue)
            continue;
        const int value = classValueOf(section, l);
        // The address is relative, so it resolves in the same directory as the list page. The
        // ampersands are written as entities because the script sits in an HTML attribute. Chained
        // arg() calls fill the lowest remaining marker each time, so their order has to follow the
        // numbering.
        html += QStringLiteral("<tr><td class=\"classe\"><a href=\"#\" onclick=\"openReport("
                               "'!GEDPUBLICREPORTS.html?ww_i_reportModel=%1&amp;ww_i_reportModelXsl=%2"
                               "&amp;ww_x_PLANMODELE=%3&amp;ww_x_HIVERETE=%4&amp;ww_x_DATE=%5"
                               "&amp;ww_x_GPS=%6'); return false;\">%7</a></td>"
                               "<td class=\"format\">Horaire hebdomadaire</td></tr>\n")
                        .arg(TimetableService::ReportModel)
                        .arg(TimetableService::ReportModelXsl)
                        .arg(sectionValue)
                        .arg(semesterValue)
                        .arg(plainDate(date))
                        .arg(value)
                        .arg(escaped(TimetableService::className(value)));
    }
    html += QStringLiteral("</table>\n");
    return html + PageEnd;
}

// The event of a weekly report given in another room than its own.
struct MovedRoom
{
    // A default-constructed value has a null day, which equals no day of a report, so it means
    // that nothing is moved.
    QDate day;
    QTime start;
    QString room;
};

// Builds the heading, then the five weekdays, each followed by its events. An unknown class gets a
// report with a general heading and no events.
QString reportPage(int classValue, QDate day, bool holiday, const MovedRoom& moved)
{
    static const char* const DayNames[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI"};
    const QDate monday = mondayOf(day);
    const QString name = TimetableService::className(classValue);
    QString html = pageStart(QStringLiteral("Horaire hebdomadaire"));
    html += QStringLiteral("<table class=\"horaire\" cellspacing=\"0\" cellpadding=\"0\">\n");
    // Nothing in this row may hold a full stop before the date: readers split the row there.
    html += QStringLiteral("<tr><th class=\"titre\" colspan=\"7\">Horaire %1 pour la semaine du %2 au %3</th></tr>\n")
                    .arg(name.isEmpty() ? QStringLiteral("hebdomadaire")
                                        : QStringLiteral("de la classe ") + escaped(name),
                         dotted(monday), dotted(monday.addDays(4)));
    html += QStringLiteral("<tr class=\"entetes\"><th class=\"marge\"></th><th>Horaire</th><th>Salle(s)</th>"
                           "<th>Type</th><th>Statut</th><th>Matière et remarques</th>"
                           "<th>Enseignant(s)</th></tr>\n");
    // A holiday week loses its events here, while the loop below still writes the heading of each
    // weekday.
    const QVector<Row> rows = holiday ? QVector<Row>() : weekRows(classValue, day);
    for (int d = 0; d < 5; ++d) {
        html += QStringLiteral("<tr><td class=\"jour\" colspan=\"7\">%1 %2</td></tr>\n")
                        .arg(QLatin1String(DayNames[d]), dotted(monday.addDays(d)));
        for (const Row& row : rows) {
            const SimEvent& e = row.event;
            if (e.dayIndex != d)
                continue;
            // Name and remarks are escaped one by one and then joined, so the line breaks between
            // them remain markup: "Analyse<br>Groupes A à C".
            QString title = escaped(e.name);
            for (const QString& remark : e.remarks)
                title += QStringLiteral("<br>") + escaped(remark);
            // Only the plain cells carry data; the colour bar has attributes, like every
            // decoration of the report.
            const bool movedHere = moved.day == monday.addDays(d) && moved.start == e.start;
            // The replacement stands for all the event's rooms. It comes from a switch and is
            // therefore escaped, unlike the ready-made markup from weekRows().
            const QStringList roomMarkup = movedHere ? QStringList{escaped(moved.room)} : row.roomMarkup;
            // All eight texts go into one arg() call, which replaces the markers in a single pass.
            // With chained calls, a percent sign followed by a digit in the room's name would be
            // taken for another marker.
            html += QStringLiteral("<tr class=\"seance\"><td class=\"marge\" bgcolor=\"%1\"></td>"
                                   "<td>%2-%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td><td>%8</td></tr>\n")
                            .arg(e.kind == QLatin1String("C")   ? QStringLiteral("#3366cc")
                                         : e.kind == QLatin1String("E") ? QStringLiteral("#33aa55")
                                                                        : QStringLiteral("#cc8833"),
                                 e.start.toString(QStringLiteral("hh:mm")),
                                 e.end.toString(QStringLiteral("hh:mm")),
                                 roomMarkup.join(QStringLiteral("<br>")), e.kind,
                                 e.optional ? QStringLiteral("OPT") : QStringLiteral("OBL"), title,
                                 escaped(e.lecturer));
        }
    }
    html += QStringLiteral("<tr><td class=\"pied\" colspan=\"7\">Les horaires peuvent être modifiés en cours "
                           "de semestre; seul l'affichage aux valves fait foi</td></tr>\n"
                           "</table>\n"
                           "<p class=\"legende\">Légende : C = cours, E = exercices, T = travaux pratiques ; "
                           "OBL = obligatoire, OPT = à option.</p>\n");
    return html + PageEnd;
}

} // namespace

QString TimetableService::autumnSemesterText()
{
    return QStringLiteral("Semestre d'automne");
}

QString TimetableService::springSemesterText()
{
    return QStringLiteral("Semestre de printemps");
}

// The map is sorted by name, so its order is not tied to that of the filter page.
QMap<QString, int> TimetableService::sections()
{
    QMap<QString, int> map;
    for (const Section& section : Sections)
        map.insert(text(section.name), section.value);
    return map;
}

// Applies the same section and semester test as classListPage(), so the two agree on the classes.
// Names serve as keys and must stay distinct within a section, or one class would replace another.
QMap<QString, int> TimetableService::classes(int sectionValue, int semesterValue)
{
    QMap<QString, int> map;
    for (int s = 0; s < int(std::size(Sections)); ++s) {
        if (Sections[s].value != sectionValue)
            continue;
        for (int l = 0; l < LevelCount; ++l) {
            if (Levels[l].semester == semesterValue)
                map.insert(className(classValueOf(s, l)), classValueOf(s, l));
        }
    }
    return map;
}

QString TimetableService::className(int classValue)
{
    const ClassRef ref = findClass(classValue);
    if (ref.section < 0)
        return QString();
    return text(Sections[ref.section].name) + QStringLiteral(", ") + QLatin1String(Levels[ref.level].name);
}

// Being static, it knows nothing of the switches: it gives the regular week even when the served
// report is empty for holidays or shows a moved room.
QVector<SimEvent> TimetableService::timetableWeek(int classValue, QDate day)
{
    QVector<SimEvent> events;
    for (const Row& row : weekRows(classValue, day))
        events.append(row.event);
    return events;
}

// Leaves out ww_b_list, so respond() answers with the filter form.
QString TimetableService::startPath()
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_i_reportModel=%1").arg(ReportModel);
}

QString TimetableService::classListPath(int sectionValue, int semesterValue, QDate date)
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter?ww_b_list=1&ww_i_reportmodel=%1"
                          "&ww_i_reportModelXsl=%2&ww_x_PLANMODELE=%3&ww_x_HIVERETE=%4&ww_x_DATE=%5")
            .arg(ReportModel)
            .arg(ReportModelXsl)
            .arg(sectionValue)
            .arg(semesterValue)
            .arg(plainDate(date));
}

// respond() builds the report from ww_x_GPS and ww_x_DATE alone; the other fields travel along
// without affecting it.
QString TimetableService::reportPath(int classValue, int sectionValue, int semesterValue, QDate date)
{
    return QStringLiteral("/imoniteur_ISAP/!GEDPUBLICREPORTS.html?ww_x_GPS=%1&ww_i_reportModel=%2"
                          "&ww_i_reportModelXsl=%3&ww_x_PLANMODELE=%4&ww_x_HIVERETE=%5&ww_x_DATE=%6")
            .arg(classValue)
            .arg(ReportModel)
            .arg(ReportModelXsl)
            .arg(sectionValue)
            .arg(semesterValue)
            .arg(plainDate(date));
}

QString TimetableService::name() const
{
    return QStringLiteral("timetable");
}

// Claims everything under the prefix over plain HTTP, including paths that respond() then answers
// with "not found".
bool TimetableService::handles(const Request& request) const
{
    return !request.secure && request.decodedPath().startsWith(QLatin1String("/imoniteur_ISAP/"));
}

Response TimetableService::respond(const Request& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return Response::methodNotAllowed("GET, HEAD");
    const QString path = request.decodedPath();
    if (path == QLatin1String("/imoniteur_ISAP/!GEDPUBLICREPORTS.filter")) {
        // A missing field or any value other than "1" shows the form.
        if (request.queryValue(QStringLiteral("ww_b_list")) != QLatin1String("1"))
            return Response::html(startPage());
        return Response::html(classListPage(requestedNumber(request, "ww_x_PLANMODELE"),
                                            requestedNumber(request, "ww_x_HIVERETE"),
                                            requestedDate(request)));
    }
    if (path == QLatin1String("/imoniteur_ISAP/!GEDPUBLICREPORTS.html")) {
        const QDate day = requestedDate(request);
        const int classValue = requestedNumber(request, "ww_x_GPS");
        MovedRoom moved;
        if (!changedRoom.isEmpty()) {
            // Looked up afresh for each report. Without room_after the reference is the present
            // moment, so the replacement passes on to the following event once the current one has
            // started. The event may lie outside the requested week, or there may be none (null
            // date and time); the report then shows the usual rooms.
            const QDateTime next = nextEventStart(classValue, roomAfter.isValid() ? roomAfter : QDateTime::currentDateTime());
            moved = {next.date(), next.time(), changedRoom};
        }
        return Response::html(reportPage(classValue, day, holidayMondays.contains(mondayOf(day)), moved));
    }
    return Response::notFound();
}

// Goes day by day from the date of `after`, which must be valid; respond() puts the current time
// in place of an invalid one. The result is null for an unknown class, or when holidays cover the
// whole period.
QDateTime TimetableService::nextEventStart(int classValue, const QDateTime& after) const
{
    // Holidays may last: a year of days is looked at.
    for (QDate day = after.date(); day <= after.date().addDays(366); day = day.addDays(1)) {
        // Skips weekends and, like the report, whole weeks marked as holidays.
        if (day.dayOfWeek() > 5 || holidayMondays.contains(mondayOf(day)))
            continue;
        QTime first;
        for (const Row& row : weekRows(classValue, day)) {
            const QTime start = row.event.start;
            // dayOfWeek() counts from 1 and dayIndex from 0. The comparison is strict, so an event
            // starting exactly at `after` does not count. It makes a difference on the first day
            // alone; on later days every event passes and the earliest is taken.
            if (row.event.dayIndex == day.dayOfWeek() - 1 && QDateTime(day, start) > after
                && (!first.isValid() || start < first))
                first = start;
        }
        if (first.isValid())
            return QDateTime(day, first);
    }
    return QDateTime();
}

// A rejected key or value leaves the earlier settings as they were, because each member is
// assigned after its value has been checked.
bool TimetableService::setOption(const QString& key, const QString& value)
{
    if (key == QLatin1String("room")) {
        changedRoom = value.trimmed();
        return true;
    }
    if (key == QLatin1String("room_after")) {
        const QDateTime after = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-ddTHH:mm"));
        // Empty text also parses as invalid but is accepted: it stores an invalid time, which
        // respond() reads as "use the present moment".
        if (!value.trimmed().isEmpty() && !after.isValid())
            return false;
        roomAfter = after;
        return true;
    }
    if (key != QLatin1String("holidays"))
        return false;
    // Collected separately so that one bad date rejects the entire list and keeps the previous
    // holidays. An empty value has no parts and so clears them.
    QSet<QDate> mondays;
    for (const QString& text : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid())
            return false;
        // Stored as the Monday of its week, the form in which respond() and nextEventStart() look
        // it up. 2010-12-24, a Friday, becomes 2010-12-20, and several dates in one week merge
        // into one entry.
        mondays.insert(mondayOf(date));
    }
    holidayMondays = mondays;
    return true;
}

} // namespace CampusSim
