#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

class QString;

namespace CampusSim {

// What a service answers; the connection adds the framing headers (length, date, connection).
struct Response
{
    int status = 200;
    QByteArray contentType = "text/html; charset=UTF-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // extra ones: Location, Set-Cookie, ...

    // How the answer travels: after a delay, never (the client has to give up), or trickled in
    // chunks of trickleBytes every trickleIntervalMs.
    int delayMs = 0;
    bool hang = false;
    int trickleBytes = 0;
    int trickleIntervalMs = 0;

    // Adds "Set-Cookie: <nameValue>; Path=/".
    void setCookie(const QByteArray& nameValue);
    // Puts an inline script (ASCII, which every page's encoding writes alike) at the end of the
    // page's body, or at the end of a page without one.
    void addScript(const QString& script);

    static Response html(const QString& document, int status = 200);
    static Response bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static Response redirect(const QByteArray& location, int status = 302);
    static Response notFound();
    static Response methodNotAllowed(const QByteArray& allowed);
    static Response serverError();
    // 200 with random bytes labelled as HTML.
    static Response garbage();
    // 200 with the web server's maintenance notice instead of the service's page.
    static Response maintenance();
    // 200 with a page whose inline script never returns.
    static Response hangingScript();
    // 401 asking for HTTP Basic credentials.
    static Response authRequired();

    static QByteArray reasonPhrase(int status);
};

} // namespace CampusSim
