/*
 * Plays the part of a campus map site, answering from two fixed tables of buildings and rooms. A
 * GET of the page finds or starts a session whose stored language picks the texts; a POST runs a
 * room search, whose result shows a map picture when the request carries a known session. That
 * picture is a second request, drawn afresh from the same tables without looking at the session.
 * The service object keeps the sessions, the texts searched for and the answer mode, which changes
 * how a search result is sent but not the plain page.
 */
#include "mapservice.h"

#include "request.h"
#include "response.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QUrl>

#include <iterator>

namespace CampusSim {

namespace {

const QByteArray SessionCookie = "PHPSESSID";

// The campus on a 480 x 320 map, the lake along the bottom edge.
struct Building
{
    const char* code;
    QRect area;
};

// Rooms refer to these entries by position, so inserting or reordering one moves rooms into the
// wrong building; append new buildings at the end. Each area is x, y, width and height in pixels
// of the map that drawPlan() paints.
const Building Buildings[] = {
    {"CO", {190, 120, 60, 50}},  {"CE", {260, 118, 80, 40}},  {"CM", {260, 172, 70, 44}},
    {"BC", {40, 40, 56, 40}},    {"INM", {110, 40, 60, 40}},  {"INF", {110, 96, 48, 44}},
    {"ELA", {300, 40, 56, 46}},  {"MA", {370, 40, 70, 60}},   {"GC", {370, 116, 70, 84}},
    {"PO", {40, 150, 56, 44}},   {"BCH", {110, 200, 66, 44}}, {"SG", {190, 200, 56, 44}},
};

// Levels: -1 basement, 0 ground floor, n the n-th floor. The marker sits at the building's centre
// moved by (dx, dy).
struct Room
{
    const char* name;
    // Position in Buildings, from 0 to 11; place() and drawPlan() index the table with it
    // directly.
    int building;
    int level;
    int dx;
    int dy;
};

// Those of the timetable service among them, written as it writes them.
const Room Rooms[] = {
    {"CO1", 0, 1, -18, -12},     {"CO2", 0, 1, 0, -12},       {"CO3", 0, 1, 18, -12},
    {"CO4", 0, 1, -18, 12},      {"CO5", 0, 1, 0, 12},        {"CO6", 0, 1, 18, 12},
    {"CO 120", 0, 2, -10, 0},    {"CO 121", 0, 2, 10, 0},     {"CE1", 1, 1, -28, -8},
    {"CE2", 1, 1, -10, -8},      {"CE3", 1, 1, 10, -8},       {"CE4", 1, 1, 28, -8},
    {"CE5", 1, 1, -20, 8},       {"CE6", 1, 1, 0, 8},         {"CE 1 4", 1, 1, 20, 8},
    {"CE 1 5", 1, 1, 30, 8},     {"CM1", 2, 1, -24, -10},     {"CM2", 2, 1, -8, -10},
    {"CM3", 2, 1, 8, -10},       {"CM4", 2, 1, 24, -10},      {"CM5", 2, 1, -16, 10},
    {"CM 1 221", 2, 2, 16, 10},  {"BC01", 3, 0, -12, 0},      {"BC02", 3, 0, 12, 0},
    {"INM200", 4, 2, -16, 0},    {"INM201", 4, 2, 0, 0},      {"INM202", 4, 2, 16, 0},
    {"INF1", 5, 1, 0, -12},      {"INF2", 5, 2, 0, 0},        {"INF3", 5, 3, 0, 12},
    {"ELA1", 6, 1, -12, 0},      {"ELA2", 6, 2, 12, 0},       {"MAA110", 7, 1, -16, -10},
    {"MAA112", 7, 1, 16, -10},   {"MAB111", 7, 1, 0, 14},     {"GCA331", 8, 3, 0, -24},
    {"GCB330", 8, 3, 0, 24},     {"PO01", 9, 0, 0, 0},        {"BCH2101", 10, 2, -16, 0},
    {"BCH2103", 10, 2, 16, 0},   {"SG0211", 11, 0, -12, 0},   {"SG1138", 11, 1, 12, 0},
};

// Both the asked name and the table's name go through this, so "ce 1 4" and "CE14" both become
// "CE14". Just the space character is dropped; a hyphen or a tab stays and prevents a match.
QString normalised(const QString& room)
{
    QString key = room.toUpper();
    key.remove(QLatin1Char(' '));
    return key;
}

const Room* findRoom(const QString& name)
{
    const QString key = normalised(name);
    // An empty name, or one made of spaces, matches no room.
    if (key.isEmpty())
        return nullptr;
    // The first match wins, so two rooms must not differ by case or spaces alone. The pointer
    // returned leads into the constant table and stays valid for the whole run.
    for (const Room& room : Rooms) {
        if (normalised(QLatin1String(room.name)) == key)
            return &room;
    }
    return nullptr;
}

QString levelText(int level, bool french)
{
    // Every negative level reads as the basement, not just -1.
    if (level < 0)
        return french ? QStringLiteral("sous-sol") : QStringLiteral("basement");
    if (level == 0)
        return french ? QStringLiteral("rez-de-chaussée") : QStringLiteral("ground floor");
    // French has one special ordinal: level 1 gives "1er étage", level 2 gives "2e étage".
    if (french)
        return QString::number(level) + (level == 1 ? QStringLiteral("er étage") : QStringLiteral("e étage"));
    const char* const suffixes[] = {"st", "nd", "rd"};
    // Levels of 0 and below have returned already, so level - 1 is 0 to 2 whenever the array is
    // read: 2 gives "2nd floor", 4 gives "4th floor".
    return QString::number(level) + QLatin1String(level <= 3 ? suffixes[level - 1] : "th")
            + QStringLiteral(" floor");
}

// For SG0211, building 11 on level 0, the English text is "Building SG, ground floor".
QString place(const Room& room, bool french)
{
    return (french ? QStringLiteral("Bâtiment ") : QStringLiteral("Building "))
            + QLatin1String(Buildings[room.building].code) + QStringLiteral(", ") + levelText(room.level, french);
}

// The page as the service writes it: the portal link and the language links, then the search
// form, then what the search found. The form's lines are exactly the ones the program removes.
QString page(const QString& institutionHost, bool french, const QString& result)
{
    // The result goes in as ready HTML, so whoever builds it must have escaped any client text; an
    // empty one leaves the page with just its form. The names of the form's inputs must stay in
    // step with the list search() checks, or the page's own form would no longer count as a
    // search.
    return QStringLiteral(
                   "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
                   "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />\n"
                   "<meta name=\"viewport\" content=\"width=device-width\" />\n<title>")
            + (french ? QStringLiteral("Plan du campus") : QStringLiteral("Campus map"))
            + QStringLiteral(
                   "</title>\n<style type=\"text/css\">\n"
                   "body { font-family: sans-serif; font-size: 15px; margin: 6px; color: #222222; background: #ffffff; }\n"
                   "#result { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 12px; }\n"
                   "#result h2 { margin: 0 0 6px 0; font-size: 20px; }\n"
                   "#result p { margin: 0 0 6px 0; }\n"
                   "#result img { border: 1px solid #888888; }\n"
                   ".notice { color: #a03020; }\n"
                   "</style>\n</head>\n<body>\n<div id=\"header\">\n<a href=\"http://")
            + institutionHost
            + QStringLiteral("/mobile/lang.jsp?fr\">ZIDE mobile</a> [<a href=\"./mobile.php?lang=fr\">fr</a>] "
                             "[<a href=\"./mobile.php?lang=en\">en</a>]<br /><br />\n"
                             "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\"> ")
            + (french ? QStringLiteral("Chercher un lieu ou une personne :<br />")
                      : QStringLiteral("Look for a room or a person:<br />"))
            + QStringLiteral("\n<input type=\"hidden\" value=\"room\" name=\"search_type\" />\n"
                             "<input type=\"text\" id=\"search_input\" name=\"search_input\"\n"
                             "value=\"\" maxlength=\"40\" />\n"
                             "<input type=\"submit\" name=\"dosearch\" value=\"Go!\" />\n"
                             "<input type=\"hidden\" name=\"posted\" value=\"1\" />\n"
                             "<input type=\"hidden\" name=\"selection_type\" value=\"\" />\n"
                             "<input type=\"hidden\" name=\"selection_coords\" value=\"\" />\n"
                             "<input type=\"hidden\" name=\"tool\" value=\"pan\" />\n"
                             "</form>\n</div>\n")
            + result + QStringLiteral("</body>\n</html>\n");
}

QString resultOf(const QString& asked, const Room* room, bool withMap, bool french)
{
    if (!room) {
        // The searched text comes from the client and is shown again inside the page, so its
        // markup characters have to be escaped first.
        const QString shown = asked.toHtmlEscaped();
        return QStringLiteral("<div id=\"result\">\n<p class=\"notice\">")
                + (french ? QStringLiteral("Aucun lieu ne correspond à « ") + shown
                                    + QStringLiteral(" ». Vérifiez le nom de la salle, par exemple CO1 ou INM200.")
                          : QStringLiteral("No place matches \"") + shown
                                    + QStringLiteral("\". Check the name of the room, for example CO1 or INM200."))
                + QStringLiteral("</p>\n</div>\n");
    }
    const QString name = QLatin1String(room->name);
    QString html = QStringLiteral("<div id=\"result\">\n");
    if (withMap) {
        // Names may contain spaces, so "CE 1 4" is written as "CE%201%204"; queryValue() decodes
        // it again when the picture is requested. The width and height written here repeat the
        // image size used in drawPlan().
        QString link = QString::fromLatin1(QUrl::toPercentEncoding(name));
        html += QStringLiteral("<img src=\"./plan.php?room=") + link + QStringLiteral("\" width=\"480\" height=\"320\" alt=\"")
                + (french ? QStringLiteral("Plan : ") : QStringLiteral("Map: ")) + name + QStringLiteral("\" />\n");
    }
    html += QStringLiteral("<div>\n<h2>") + (french ? QStringLiteral("Salle ") : QStringLiteral("Room ")) + name
            + QStringLiteral("</h2>\n<p>") + place(*room, french) + QStringLiteral("</p>\n");
    // Without a known session the room's name and place are still given; a notice takes the place
    // of the picture.
    if (!withMap) {
        html += QStringLiteral("<p class=\"notice\">")
                + (french ? QStringLiteral("Le plan n'est pas disponible : votre session a expiré. Rechargez la page.")
                          : QStringLiteral("The map is not available: your session has expired. Reload the page."))
                + QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</div>\n</div>\n");
    return html;
}

QByteArray drawPlan(const Room& room)
{
    // The building areas, the roads and the size in the page's img element all assume 480 x 320,
    // so a change here has to be made there too.
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(0xe4, 0xec, 0xd8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The lake, then the roads between the buildings.
    painter.fillRect(QRect(0, 280, 480, 40), QColor(0x9e, 0xc4, 0xe6));
    // Painting order decides what is visible: the buildings drawn later cover any road beneath
    // them, and the marker comes last so that no building hides it.
    painter.setPen(QPen(QColor(0xf6, 0xf3, 0xea), 10, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(20, 106, 460, 106);
    painter.drawLine(20, 180, 360, 180);
    painter.drawLine(180, 20, 180, 264);
    painter.drawLine(354, 20, 354, 264);
    painter.drawLine(20, 264, 460, 264);

    const Building& marked = Buildings[room.building];
    for (const Building& building : Buildings) {
        // Comparing addresses is enough, because both references point into the same table;
        // exactly one building gets the highlighted colours and the thicker outline.
        const bool here = &building == &marked;
        painter.setPen(QPen(here ? QColor(0xa0, 0x50, 0x10) : QColor(0x88, 0x80, 0x74), here ? 2 : 1));
        painter.setBrush(here ? QColor(0xf4, 0xb8, 0x5a) : QColor(0xcc, 0xc4, 0xb6));
        painter.drawRect(building.area);
    }

    // For CO1 the area starts at (190, 120) and measures 60 x 50, so its integer centre is (219,
    // 144); the offset (-18, -12) puts the marker at (201, 132).
    const QPointF spot = QPointF(marked.area.center()) + QPointF(room.dx, room.dy);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(0xd0, 0x20, 0x20));
    painter.drawEllipse(spot, 7, 7);
    painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(spot, 13, 13);
    // Painting has to be finished before the image is read for saving.
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name to take the format from, so it is named here. If nothing gets
    // written the array stays empty, which respond() treats like an unknown room.
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

MapService::MapService() = default;

QStringList MapService::rooms()
{
    QStringList names;
    for (const Room& room : Rooms)
        names.append(QLatin1String(room.name));
    return names;
}

QString MapService::roomPlace(const QString& room, bool french)
{
    const Room* found = findRoom(room);
    return found ? place(*found, french) : QString();
}

QByteArray MapService::planImage(const QString& room)
{
    const Room* found = findRoom(room);
    return found ? drawPlan(*found) : QByteArray();
}

QStringList MapService::searches() const
{
    return searched;
}

void MapService::clearSearches()
{
    searched.clear();
}

QString MapService::name() const
{
    return QStringLiteral("map");
}

bool MapService::handles(const Request& request) const
{
    // This compares the path as the client wrote it, so a percent-escaped spelling of either page
    // is not handled here.
    return request.path == "/mobile.php" || request.path == "/plan.php";
}

Response MapService::respond(const Request& request)
{
    if (request.path == "/plan.php") {
        if (request.method != "GET")
            return Response::methodNotAllowed("GET");
        // A missing "room" parameter gives a null string, which finds no room and ends as a 404,
        // just like an unknown name.
        const QByteArray png = planImage(request.queryValue(QStringLiteral("room")));
        return png.isEmpty() ? Response::notFound() : Response::bytes(png, "image/png");
    }
    if (request.method == "POST")
        return search(request);
    if (request.method != "GET")
        return Response::methodNotAllowed("GET, POST");

    bool isNew = false;
    // The session has to exist before the language is looked at, so that "?lang=en" on a very
    // first visit is stored under the new id and already shapes this answer.
    const QByteArray id = session(request, &isNew);
    const QString lang = request.queryValue(QStringLiteral("lang"));
    // Any other value, or none, leaves the session's language as it was.
    if (lang == QLatin1String("fr") || lang == QLatin1String("en"))
        sessions[id] = lang;
    Response response = document(page(QString::fromLatin1(request.header("Host")),
                                      sessions.value(id) != QLatin1String("en"), QString()));
    // A known session gets no cookie again. The id has to reach the client here, since search()
    // never starts a session.
    if (isNew)
        response.setCookie(SessionCookie + '=' + id);
    return response;
}

bool MapService::setOption(const QString& key, const QString& value)
{
    // Clients keep their cookies, but the ids are no longer known: their next search comes without
    // a map, and their next GET of the page starts a new session in French.
    if (key == QLatin1String("sessions") && value == QLatin1String("forget")) {
        sessions.clear();
        return true;
    }
    if (key != QLatin1String("answer"))
        return false;
    const QPair<const char*, Answer> answers[] = {
        {"normal", Answer::Normal}, {"huge", Answer::Huge}, {"zeros", Answer::Zeros},
        {"nul", Answer::Nul},       {"utf8", Answer::Utf8},
    };
    // An unknown value returns false and leaves the current mode in place.
    for (const auto& a : answers) {
        if (value == QLatin1String(a.first)) {
            answer = a.second;
            return true;
        }
    }
    return false;
}

QByteArray MapService::session(const Request& request, bool* isNew)
{
    // An id that is not in the table counts the same as no cookie, so a client cannot choose its
    // own id; new ones are made below.
    const QByteArray carried = request.cookie(SessionCookie);
    *isNew = carried.isEmpty() || !sessions.contains(carried);
    if (!*isNew)
        return carried;
    // The 16 bytes are filled as four 32-bit numbers, so the size must stay a multiple of 4.
    // Written in hex they become 32 characters that need no escaping in a cookie.
    QByteArray id(16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(id.data()), id.size() / 4);
    id = id.toHex();
    // A new session starts in French until a "lang" parameter changes it.
    sessions.insert(id, QStringLiteral("fr"));
    return id;
}

Response MapService::search(const Request& request)
{
    const QByteArray carried = request.cookie(SessionCookie);
    // The session is looked up without creating one. An unknown caller gets French texts, and
    // `known` later decides whether the result has a map.
    const bool known = !carried.isEmpty() && sessions.contains(carried);
    const bool french = !known || sessions.value(carried) != QLatin1String("en");
    const QString host = QString::fromLatin1(request.header("Host"));

    // Only the whole form is a search; anything else gets the page with its form again.
    const char* const fields[] = {"search_type", "search_input", "dosearch", "posted",
                                  "selection_type", "selection_coords", "tool"};
    for (const char* field : fields) {
        // The test is for null, not empty: the page's own form sends "selection_type" and
        // "selection_coords" with empty values, and these must count as present.
        if (request.formValue(QLatin1String(field)).isNull())
            return document(page(host, french, QString()));
    }
    if (request.formValue(QStringLiteral("search_type")) != QLatin1String("room")
        || request.formValue(QStringLiteral("posted")) != QLatin1String("1"))
        return document(page(host, french, QString()));

    const QString asked = request.formValue(QStringLiteral("search_input"));
    // Recorded before the room is looked up, so empty and unmatched searches are listed too, in
    // every answer mode; forms turned away above are not.
    searched.append(asked);

    // The 64 KiB of zero bytes replace the whole page, not just its result part.
    if (answer == Answer::Zeros)
        return Response::bytes(QByteArray(64 * 1024, '\0'), "text/html; charset=ISO-8859-1");

    QString result = resultOf(asked, findRoom(asked), known, french);
    if (answer == Answer::Nul) {
        // A reader that goes past the zero byte shows what follows it.
        result += QChar(0) + QStringLiteral("<p id=\"beyond\">Suite de la page après l'octet nul.</p>\n");
    } else if (answer == Answer::Huge) {
        // The loop ends at the first length of at least 10,485,760 characters, so it overshoots by
        // less than one line; reserving one line extra avoids reallocation. In Latin-1 each
        // character is one byte, so the body is about as large.
        QString filler;
        const QString line = QStringLiteral("<p class=\"filler\">Lieu référencé dans l'index du plan.</p>\n");
        filler.reserve(10 * 1024 * 1024 + line.size());
        while (filler.size() < 10 * 1024 * 1024)
            filler += line;
        result += filler;
    }
    // The header says UTF-8 here, while the page's own meta element still says iso-8859-1, so a
    // reader has to follow the header to get the accents right.
    if (answer == Answer::Utf8)
        return Response::bytes(page(host, french, result).toUtf8(), "text/html; charset=UTF-8");
    return document(page(host, french, result));
}

Response MapService::document(const QString& html) const
{
    // The encoding must agree with the charset in the header and in the page's meta element.
    // Characters outside Latin-1, which an echoed search text may hold, do not survive it.
    return Response::bytes(html.toLatin1(), "text/html; charset=ISO-8859-1");
}

} // namespace CampusSim
