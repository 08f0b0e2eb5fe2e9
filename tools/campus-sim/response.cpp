/*
 * Builds the answers that services hand back, from plain pages to deliberately broken ones. The
 * error answers and redirects share one page builder, which takes its wording from the status
 * code, and callers then append the header that the status needs. Pages given as text leave as
 * UTF-8, while ready bytes keep the content type their caller names.
 */
#include "response.h"

#include <QRandomGenerator>
#include <QString>

namespace CampusSim {

namespace {
// The error pages of the web server in front of every service, as it writes them.
Response errorPage(int status, const char* explanation)
{
    // For 404 the title is "404 Not Found"; the heading below repeats the phrase without the
    // number.
    const QString title = QString::number(status) + QLatin1Char(' ')
            + QString::fromLatin1(Response::reasonPhrase(status));
    return Response::html(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n"
                                         "<html><head>\n<title>")
                                  + title + QStringLiteral("</title>\n</head><body>\n<h1>")
                                  + QString::fromLatin1(Response::reasonPhrase(status))
                                  + QStringLiteral("</h1>\n<p>") + QString::fromLatin1(explanation)
                                  + QStringLiteral("</p>\n<hr>\n<address>Apache Server at 127.0.0.1</address>\n"
                                                   "</body></html>\n"),
                          status);
}
} // namespace

Response Response::html(const QString& document, int status)
{
    Response r;
    r.status = status;
    // UTF-8 matches the default content type of Response, which is left unchanged here.
    r.body = document.toUtf8();
    return r;
}

Response Response::bytes(const QByteArray& body, const QByteArray& contentType, int status)
{
    Response r;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    return r;
}

Response Response::redirect(const QByteArray& location, int status)
{
    // The page is for readers who do not follow the redirect; the Location header is what sends a
    // client on.
    Response r = errorPage(status, "The document has moved.");
    r.headers.append({"Location", location});
    return r;
}

void Response::addScript(const QString& script)
{
    const QByteArray element = "<script>" + script.toLatin1() + "</script>";
    // The last closing tag is taken, so the same text earlier in the page does not attract the
    // script. The search is case-sensitive: a page closing with "</BODY>" gets the script at its
    // very end.
    const int end = body.lastIndexOf("</body>");
    if (end < 0)
        body += element;
    else
        body.insert(end, element);
}

void Response::setCookie(const QByteArray& nameValue)
{
    // Appending rather than replacing lets one answer set several cookies, each in its own header.
    headers.append({"Set-Cookie", nameValue + "; Path=/"});
}

Response Response::notFound()
{
    return errorPage(404, "The requested URL was not found on this server.");
}

Response Response::methodNotAllowed(const QByteArray& allowed)
{
    Response r = errorPage(405, "The requested method is not allowed for this URL.");
    r.headers.append({"Allow", allowed});
    return r;
}

Response Response::serverError()
{
    return errorPage(500, "The server encountered an internal error or misconfiguration and was "
                          "unable to complete your request.");
}

Response Response::garbage()
{
    Response r;
    QRandomGenerator* random = QRandomGenerator::global();
    // The bound is exclusive, so the size runs from 4 * 512 = 2048 to 4 * 2047 = 8188 bytes. It
    // must be a multiple of 4 because the buffer is filled with 32-bit numbers.
    r.body.resize(4 * (512 + int(random->bounded(1536))));
    random->fillRange(reinterpret_cast<quint32*>(r.body.data()), r.body.size() / 4);
    return r;
}

Response Response::maintenance()
{
    return html(QStringLiteral(
            "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head><body>\n"
            "<h1>Service temporarily unavailable</h1>\n"
            "<p>This service is undergoing scheduled maintenance. Please come back later.</p>\n"
            "<p>Ce service est en maintenance. Merci de revenir plus tard.</p>\n"
            "</body></html>\n"));
}

Response Response::hangingScript()
{
    return html(QStringLiteral("<!DOCTYPE html>\n<html><head><title>Loading</title>\n"
                               "<script>while (true) {}</script>\n"
                               "</head><body><p>Loading...</p></body></html>\n"));
}

Response Response::authRequired()
{
    Response r = errorPage(401, "This server could not verify that you are authorized to access "
                                "the document requested.");
    // A 401 has to name the scheme it wants; without this header a browser would not ask for a
    // name and password.
    r.headers.append({QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Campus\"")});
    return r;
}

QByteArray Response::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    // A status missing from the list still gets a phrase, so add new codes above to have them
    // named properly.
    default: return "Unknown";
    }
}

} // namespace CampusSim
