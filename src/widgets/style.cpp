#include "widgets/style.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <cmath>

namespace Style {

QString read(const QString& resource)
{
    QFile file(resource);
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

QString scaled(const QString& sheet, qreal scale)
{
    static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)(px|pt)\\b"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : length.globalMatch(sheet)) {
        const long grown = std::max(1L, std::lround(match.captured(1).toDouble() * scale));
        result += sheet.mid(from, match.capturedStart() - from) + QString::number(grown) + match.captured(2);
        from = match.capturedEnd();
    }
    return result + sheet.mid(from);
}

bool apply(QWidget* widget, const QString& resource, qreal scale)
{
    if (qFuzzyCompare(scale, 1.0))
        return apply(widget, resource);
    const QString sheet = read(resource);
    if (sheet.isEmpty())
        return false;
    // A widget under a style sheet takes its type from the sheet's rules, not from its parent's
    // font: the texts in the system's type are given its size times `scale` by the least
    // specific rule, which every rule naming a size of its own overrides.
    const int systemSize = QFontInfo(QApplication::font(widget)).pixelSize();
    const QString systemType = QStringLiteral("* { font-size: %1px; }\n").arg(std::lround(systemSize * scale));
    widget->setStyleSheet(systemType + scaled(read(QStringLiteral(":/style/commons.css")) + sheet, scale));
    return true;
}

} // namespace Style
