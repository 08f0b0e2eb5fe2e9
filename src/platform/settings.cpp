/*
 * Untyped access by name beneath the header's typed templates, through a short-lived QSettings
 * made for each call.
 */
#include "platform/settings.h"

#include <QSettings>

namespace Settings {

Key<QDate> restaurantFeedDate(int n)
{
    return {QStringLiteral("last_resto_%1_rss_update").arg(n), QDate()};
}

bool contains(const QString& name)
{
    return QSettings().contains(name);
}

void remove(const QString& name)
{
    QSettings().remove(name);
}

QVariant variant(const QString& name)
{
    return QSettings().value(name);
}

void setVariant(const QString& name, const QVariant& value)
{
    QSettings().setValue(name, value);
}

template <>
int value(const Key<int>& key)
{
    bool ok = false;
    // An absent key yields an invalid QVariant, which also leaves ok false: "12x" and no entry
    // both give the default.
    const int number = variant(key.name).toInt(&ok);
    return ok ? number : key.byDefault;
}

} // namespace Settings
