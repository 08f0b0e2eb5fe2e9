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

    static Response html(const QString& document, int status = 200);
    static Response notFound();
    static Response methodNotAllowed(const QByteArray& allowed);
    static Response serverError();
    // 200 with random bytes labelled as HTML.
    static Response garbage();

    static QByteArray reasonPhrase(int status);
};

} // namespace CampusSim
