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
    const QUrlQuery items(QString::fromLatin1(query));
    if (!items.hasQueryItem(name))
        return QString();
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace CampusSim
