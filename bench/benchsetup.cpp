/*
 * Sets benchmarks up in two ways. For whole runs, ProgramHome writes an INI file inside its
 * temporary folder and hands out environment maps that lead a child process to it. For classes run
 * in-process, useFolder() changes this process's own environment and QSettings state instead.
 */
#include "benchsetup.h"

#include "app/identity.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace BenchSetup {

ProgramHome::ProgramHome()
{
    if (!dir.isValid())
        return;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("first_use"), QStringLiteral("false"));
    // Writes the file now, so that status() reports on the write itself, which would otherwise
    // wait for the destructor.
    settings.sync();
    written = settings.status() == QSettings::NoError;
}

bool ProgramHome::isValid() const
{
    return written;
}

void ProgramHome::setValue(const QString& key, const QVariant& value)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    // One failed write leaves the home invalid for good: a later success cannot turn `written`
    // back to true.
    written = written && settings.status() == QSettings::NoError;
}

QString ProgramHome::dataFolder(const QString& name) const
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QMap<QString, QString> ProgramHome::environment(const QString& dataFolder) const
{
    // `config` must match the first folder in settingsFile(), or the runs would miss these
    // settings.
    return {
        {QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))},
        {QStringLiteral("VELMORA_DATA_DIR"), dataFolder},
    };
}

// Where the program finds its settings once XDG_CONFIG_HOME points into the home.
QString ProgramHome::settingsFile() const
{
    return dir.filePath(QStringLiteral("config/Corvalis prod/Velmora.conf"));
}

QStringList windowArguments()
{
    return {QStringLiteral("-qwindowgeometry"), QStringLiteral("800x480")};
}

QMap<QString, QString> quitAfterFirstPaint(const ProgramHome& home, const QString& dataFolder, const QString& platform)
{
    QMap<QString, QString> environment = home.environment(dataFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("VELMORA_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    return environment;
}

void useFolder(const QTemporaryDir& folder)
{
    qputenv("VELMORA_DATA_DIR", folder.path().toUtf8() + '/');
    QStandardPaths::setTestModeEnabled(true);
    Startup::setApplicationNames();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
    // Comes last: a default-constructed QSettings needs the application names, and setPath()
    // affects only objects created after it.
    QSettings().clear();
}

} // namespace BenchSetup
