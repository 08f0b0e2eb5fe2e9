#pragma once

#include <QString>

class WebEngineModule;

// Finds and loads the web module, once per process.
namespace WebModule {

// The module file: $VELMORA_WEB_MODULE when set; else, for a program of the build tree, the
// module built beside it; else the installed one, in "velmora" under the library folder that
// sits beside the program's binary folder.
QString fileName();

// The loaded module, loading it on the first call; null when it cannot be loaded, which the
// first call writes once to the debug output with the reason. Later calls do not try again.
WebEngineModule* load();

// The module if a call to load() has loaded it; never loads it.
WebEngineModule* loaded();

} // namespace WebModule
