#include "platform/desktopcalendar.h"

#include "platform/wholefile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace DesktopCalendar {

namespace {

// A value as a key file holds it: a line of its own, a blank at its start kept.
QByteArray keyFileValue(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray value;
    value.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case ' ':
            value += i == 0 ? QByteArrayLiteral("\\s") : QByteArrayLiteral(" ");
            break;
        case '\n':
            value += "\\n";
            break;
        case '\r':
            value += "\\r";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\\':
            value += "\\\\";
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace

bool isPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString registry = QString::fromLatin1(RegistryService);
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(registry);
    if (running.isValid() && running.value())
        return true;
    const QDBusReply<QStringList> startable = bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(registry);
}

QString sourceFile()
{
    // GLib's rule for the user's configuration folder, which the registry follows.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/evolution/sources/") + QLatin1String(SourceUid) + QStringLiteral(".source");
}

QByteArray sourceText(const QString& displayName, const QString& calendarFile)
{
    if (calendarFile.isEmpty() || calendarFile.contains(QLatin1Char('%')))
        return QByteArray();
    // Blanks, accents, '#' and line breaks are percent-encoded: the URI is plain ASCII.
    const QString path = QDir::cleanPath(QFileInfo(calendarFile).absoluteFilePath());
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    return QByteArrayLiteral("[Data Source]\n") + "DisplayName=" + keyFileValue(displayName) + "\n"
        + "Enabled=true\n"
        // The store's own group of calendars kept on this computer.
        + "Parent=local-stub\n"
        + "\n[Calendar]\n"
        + "BackendName=local\n"
        + "Selected=true\n"
        + "\n[Local Backend]\n"
        + "CustomFile=" + keyFileValue(QString::fromLatin1(uri)) + "\n"
        // The file is Velmora's to write: the desktop's calendar shows it and changes nothing in it.
        + "Writable=false\n";
}

Outcome add(const QString& displayName, const QString& calendarFile)
{
    if (!isPresent())
        return Outcome::NoStore;
    const QByteArray text = sourceText(displayName, calendarFile);
    if (text.isEmpty())
        return Outcome::UnusablePath;
    const QString file = sourceFile();
    if (WholeFile::read(file, text.size()) == text)
        return Outcome::Added;
    if (!QDir().mkpath(QFileInfo(file).path()) || !WholeFile::write(file, text))
        return Outcome::NotWritten;
    return Outcome::Added;
}

bool isAdded()
{
    return QFileInfo(sourceFile()).isFile();
}

bool remove()
{
    const QString file = sourceFile();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(file);
}

} // namespace DesktopCalendar
