#pragma once

#include <QByteArray>
#include <QString>

// The desktop's calendar store, where the desktop has one (the Evolution Data Server, which the
// desktop's calendar, mail program and clock read): a calendar file registered there as a
// read-only calendar of its own, by one source key file in the folder that the store's registry
// watches. The store reads the file itself and reads it again whenever it changes.
namespace DesktopCalendar {

// The store's registry on the session bus.
inline constexpr const char* RegistryService = "org.gnome.evolution.dataserver.Sources5";
// The calendar's identity in the store: its key file's name without ".source".
inline constexpr const char* SourceUid = "prod-corvalis-velmora";

enum class Outcome {
    Added,
    // No registry on the session bus, running or ready to be started: nothing is written.
    NoStore,
    // The path cannot be handed to the store (see sourceText()): nothing is written.
    UnusablePath,
    // The key file could not be written; the one before, if any, is as it was.
    NotWritten,
};

// Whether the session bus has the store's registry, running or ready to be started by the bus.
bool isPresent();

// The key file in the registry's folder, $XDG_CONFIG_HOME/evolution/sources/ (or
// ~/.config/evolution/sources/ without the variable, as the store finds it).
QString sourceFile();

// The key file that registers `calendarFile` as a read-only calendar named `displayName`. Empty
// for an empty path or one holding a '%': the store's local backend decodes the file's path
// once more after reading it from the URI, so such a path would name another file or none.
QByteArray sourceText(const QString& displayName, const QString& calendarFile);

// Registers the calendar (or points its registration at `calendarFile`) when the store is
// present. An unchanged key file is not written again, so the registry has nothing to reload.
Outcome add(const QString& displayName, const QString& calendarFile);

// Whether the key file is there.
bool isAdded();

// Withdraws the calendar: its key file goes, and the registry drops the calendar. False when the
// key file stays.
bool remove();

} // namespace DesktopCalendar
