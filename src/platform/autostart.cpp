#include "platform/autostart.h"

#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The characters that a desktop entry's Exec key can only carry in an argument inside quotes, and
// those that must then be escaped inside the quotes.
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
const QString EscapedInQuotes = QStringLiteral("\"`$\\");

QString execArgument(const QString& argument)
{
    // "%" starts a field code, whether quoted or not.
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return Reserved.contains(c); }))
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : qAsConst(text)) {
        if (EscapedInQuotes.contains(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString entryName()
{
    const QString name = QGuiApplication::desktopFileName();
    return name.isEmpty() ? QCoreApplication::applicationName().toLower() : name;
}

} // namespace

namespace Autostart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
        + entryName() + QStringLiteral(".desktop");
}

QByteArray entry(const QString& program)
{
    if (std::any_of(program.cbegin(), program.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QByteArray();
    // The value of Exec is a string, whose own escapes are undone before its arguments are
    // read: each backslash of the quoting is written twice.
    QString exec = execArgument(program) + QLatin1Char(' ') + QLatin1String(BackgroundOption);
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    const QString name = QCoreApplication::applicationName();
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=Reminders of %1 in the background\n"
                          "Exec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, exec, entryName())
        .toUtf8();
}

bool enable()
{
    const QByteArray content = entry(QCoreApplication::applicationFilePath());
    const QString path = entryPath();
    return !content.isEmpty() && QDir().mkpath(QFileInfo(path).path()) && WholeFile::write(path, content);
}

bool disable()
{
    const QString path = entryPath();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool isEnabled()
{
    return QFileInfo::exists(entryPath());
}

} // namespace Autostart
