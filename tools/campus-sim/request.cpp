/*
 * Reads single values out of a raw HTTP request for the services. Nothing is cached: each call
 * searches or decodes the stored bytes again and leaves the request unchanged.
 */
#include "request.h"

#include <QUrlQuery>

namespace CampusSim {

QByteArray Request::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

QString Request::decodedPath() const
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(path));
}

QString Request::queryValue(const QString& name) const
{
    // QUrlQuery leaves "+" as it is, so a space in a query has to be sent as "%20", unlike in
    // formValue().
    const QUrlQuery items(QString::fromLatin1(query));
    if (!items.hasQueryItem(name))
        return QString();
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace CampusSim

namespace CampusSim {

QString Request::formValue(const QString& name) const
{
    const auto decode = [](QByteArray text) {
        // Plus signs must be replaced before the percent escapes are decoded, so that an escaped
        // plus survives: "a%2Bb+c" becomes "a+b c".
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
    };
    for (const QByteArray& field : body.split('&')) {
        const qsizetype eq = field.indexOf('=');
        if (decode(eq < 0 ? field : field.left(eq)) != name)
            continue;
        const QString value = eq < 0 ? QString() : decode(field.mid(eq + 1));
        // Present but empty is not absent.
        return value.isNull() ? QStringLiteral("") : value;
    }
    return QString();
}

QByteArray Request::cookie(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& item : h.second.split(';')) {
            const QByteArray pair = item.trimmed();
            // Including the "=" keeps a longer cookie name with the same beginning from matching.
            if (pair.startsWith(name + '='))
                return pair.mid(name.size() + 1);
        }
    }
    return QByteArray();
}

} // namespace CampusSim
