#pragma once

#include <QStringList>

#include <optional>

// The program's command line: --help, --version and --background.
namespace Startup {

// Before the application object exists: a command line that asks only for text (--help,
// --version) needs no window system, so the offscreen platform serves it, display or not.
void prepareCommandLine(int argc, char* argv[]);

// Reads the command line, once the translation is installed: --help and --version print
// their text, a wrong argument an error. Returns the exit code when the program ends there,
// nothing when it goes on.
std::optional<int> handleCommandLine(const QStringList& arguments);

// Whether the command line (already checked by handleCommandLine) asks for a start in the
// background, as the autostart entry does: no window, the reminders on.
bool startsInBackground(const QStringList& arguments);

} // namespace Startup
