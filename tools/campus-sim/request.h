#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace CampusSim {

// One HTTP request as it arrived: the target is kept undecoded, the way the client wrote it.
struct Request
{
    QByteArray method;
    QByteArray target;  // path + "?" + query, as received
    QByteArray path;    // target up to "?"
    QByteArray query;   // after "?", empty when there is none
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool secure = false;  // arrived on the HTTPS port

    // First header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The path with its percent escapes decoded.
    QString decodedPath() const;
    // First query parameter of that name (exact case), decoded; a null string when absent.
    QString queryValue(const QString& name) const;
    // First field of that name in an application/x-www-form-urlencoded body ("+" is a space),
    // decoded as UTF-8; a null string when absent.
    QString formValue(const QString& name) const;
    // Value of that cookie in the Cookie header, empty when absent.
    QByteArray cookie(const QByteArray& name) const;
};

} // namespace CampusSim
