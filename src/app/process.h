#pragma once

// What the process itself is made to do at start: keep its memory to itself, prepare the web
// engine's process settings, ignore and catch the signals it must.
namespace Startup {

// The campus login password passes through the program's memory: no core dump may write it to
// disk, and no debugger of the same user may read it. $VELMORA_ALLOW_CORE_DUMPS=1 leaves both
// allowed, for debugging. For main alone: test programs and tools keep their core dumps.
void keepMemoryPrivate();

// What must happen before the application object exists: the web engine's process settings,
// and the signals the program ignores. The OpenGL context that the engine shares with the windows
// is left to the web module to make, even in a program linked with the engine.
void prepareProcess();

// Before the application object exists: a start with nothing wrong writes nothing, and the web
// engine's own output is none of the user's business unless asked for: Chromium's console lines
// come back with a --log-level of the caller's in QTWEBENGINE_CHROMIUM_FLAGS, Qt WebEngine's
// report of its start with QT_LOGGING_RULES="qt.webenginecontext.info=true". For main alone:
// test programs and tools keep that output, which tells why a page failed.
void quietEngineOutput();

// SIGTERM, SIGINT and SIGHUP end the program at any moment, so that it closes as when its window
// is closed instead of dying where it stands: every open dialog is cancelled and every event
// loop ends, a dialog's nested loop included.
void quitOnTerminationSignals();

// Whether one of those signals asked the program to end. One that came while the main window
// was built found no main loop to end: main looks here before it starts that loop.
bool terminationRequested();

} // namespace Startup
