#pragma once

#include <QString>

class WebEngineModule;

// Finds and loads the web module, once per process.
namespace WebModule {

// The module file: the one $VELMORA_WEB_MODULE names, when it is set; else the first that exists
// of the file beside the program (as in the build tree, where the programs that load pages find
// the module or a link to it in their folder), the one in "velmora" under the library folder that
// sits beside the program's binary folder (as installed), and the one in the folder it is
// installed to. Empty when the file is missing.
QString fileName();

// The loaded module, loading it on the first call; null when it is missing or cannot be loaded,
// which the first call writes once as a warning naming the files looked for, or the file and the
// reason. Later calls do not try again.
WebEngineModule* load();

// The module if a call to load() has loaded it; never loads it.
WebEngineModule* loaded();

} // namespace WebModule
