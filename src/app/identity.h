#pragma once

#include <QString>

// How the program presents itself: the names that select its settings, its desktop entry and
// icon, its style, and what one running instance of it works on.
namespace Startup {

// Names that select the per-user settings store.
void setApplicationNames();

// The desktop entry the windows belong to, and the icon every window shows.
void setDesktopIdentity();

// The application's style (once the application object exists).
void installStyle();

// What one running instance of the program works on, the settings file and the data folder:
// a second start with the same ones brings up the first instead of running beside it.
QString instanceFiles();

} // namespace Startup
