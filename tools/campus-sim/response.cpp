#include "response.h"

#include <QRandomGenerator>
#include <QString>

namespace CampusSim {

namespace {
// The error pages of the web server in front of every service, as it writes them.
Response errorPage(int status, const char* explanation)
{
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
    r.body = document.toUtf8();
    return r;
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
    r.body.resize(4 * (512 + int(random->bounded(1536))));
    random->fillRange(reinterpret_cast<quint32*>(r.body.data()), r.body.size() / 4);
    return r;
}

QByteArray Response::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Unknown";
    }
}

} // namespace CampusSim
