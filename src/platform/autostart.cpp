#include "platform/autostart.h"

#include "platform/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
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

// The folder and those above it that are missing, made readable by the user alone, as the
// desktop's base folders are made; an existing one is left as it is.
bool makeFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isDir())
        return true;
    if (folder.exists() || folder.isSymLink() || !makeFolder(folder.absolutePath()))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
    if (content.isEmpty() || !makeFolder(QFileInfo(path).absolutePath()))
        return false;
    // The save would go through a link at the entry's place into whatever it points to: the
    // entry takes the link's place instead.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (!WholeFile::open(&file))
        return false;
    // Whatever the umask, or an earlier entry's mode: only its owner may change the command
    // that runs at every login. Nobody but the owner's session reads it either, and so the
    // entry is never more open than the strictest umask would make it.
    const bool written =
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) && file.write(content) == content.size();
    return WholeFile::commit(&file, written);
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
