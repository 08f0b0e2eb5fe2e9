#pragma once

#include <QByteArray>
#include <QString>

// The desktop's autostart entry (XDG autostart: a desktop entry in the user's
// configuration folder, under "autostart/"), which starts the program in the background when
// the user logs in.
namespace Autostart {

// The argument that starts the program in the background.
inline constexpr const char* BackgroundOption = "--background";

// $XDG_CONFIG_HOME/autostart/ + the desktop entry's name + ".desktop"
QString entryPath();

// The entry that starts `program` with BackgroundOption, its path quoted as desktop entries
// quote arguments. Empty for a path that no entry can hold (a control character in it).
QByteArray entry(const QString& program);

// Writes the entry for the running program, whole, with mode 0600 whatever the umask; a symbolic
// link at its path is replaced, never followed, and missing folders are made (mode 0700). False
// when it could not be written.
bool enable();
// Removes the entry; true when none is left.
bool disable();
bool isEnabled();

} // namespace Autostart
