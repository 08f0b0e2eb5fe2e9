/*
 * Holds the text work of the room search, apart from any network or widget. One part builds the
 * form body to post; the others turn the answer's bytes into html, cut known pieces out of it and
 * add width rules. The last two change the string in place.
 */
#include "map/mapsearch.h"

#include <QUrl>

namespace MapSearch {

namespace {

// Everything but the unreserved characters is escaped, so a "=", "&" or "+" in a room name
// stays inside its value; "!" is left as the service's own form writes it ("Go!").
QByteArray encoded(const QString& text)
{
    // A room "A+B 1" becomes "A%2BB%201": the space is written as %20, not as "+".
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!"));
}

} // namespace

QByteArray requestBody(const QString& room)
{
    const QPair<const char*, QString> fields[] = {
        {"search_type", QStringLiteral("room")},
        {"search_input", room},
        {"dosearch", QStringLiteral("Go!")},
        {"posted", QStringLiteral("1")},
        {"selection_type", QString()},
        {"selection_coords", QString()},
        {"tool", QStringLiteral("pan")},
    };
    QByteArray body;
    for (const auto& field : fields) {
        // The separator goes before every field but the first, so the body neither starts nor ends
        // with "&".
        if (!body.isEmpty())
            body += '&';
        body += encoded(QString::fromLatin1(field.first)) + '=' + encoded(field.second);
    }
    return body;
}

QString answerText(const QByteArray& body)
{
    const qsizetype zero = body.indexOf('\0');
    return QString::fromLatin1(body.constData(), zero < 0 ? body.size() : zero);
}

void cleanMapPage(QString& html, const QString& institutionHost)
{
    if (!institutionHost.isEmpty()) {
        html.remove(QStringLiteral("<a href=\"http://") + institutionHost
                    + QStringLiteral("/mobile/lang.jsp?fr\">ZIDE mobile</a>"));
    }
    // Matching is exact, including case and spaces, so a piece the service words differently stays
    // in the page. The text field is matched as two pieces; whatever stands between them remains.
    const char* const fragments[] = {
        "[<a href=\"./mobile.php?lang=fr\">fr</a>]",
        "[<a href=\"./mobile.php?lang=en\">en</a>]",
        "<br /><br />",
        "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\"> ",
        "Chercher un lieu ou une personne :<br />",
        "Look for a room or a person:<br />",
        "<input type=\"hidden\" value=\"room\" name=\"search_type\" />",
        "<input type=\"text\" id=\"search_input\" name=\"search_input\"",
        "value=\"\" maxlength=\"40\" />",
        "<input type=\"submit\" name=\"dosearch\" value=\"Go!\" />",
    };
    for (const char* fragment : fragments)
        html.remove(QLatin1String(fragment));
}

void fitToWidth(QString& html)
{
    const QString rules = QStringLiteral("<style type=\"text/css\">img { max-width: 100%; height: auto; } "
                                         "body { overflow-wrap: anywhere; }</style>");
    // At the end of the head the rules come after the page's own head styles and win over equally
    // specific ones. Without a "</head>" they go to the very start.
    const qsizetype headEnd = html.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    html.insert(headEnd < 0 ? 0 : headEnd, rules);
}

} // namespace MapSearch
