/*
 * Reads UTF-8 style sheets, to return as text or set on a widget.
 */
#include "platform/style.h"

#include <QFile>
#include <QString>
#include <QWidget>

namespace Style {

QString read(const QString& resource)
{
    QFile file(resource);
    // An empty file reads the same as a failed open here; only apply() tells them apart.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool apply(QWidget* widget, const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    widget->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

} // namespace Style
