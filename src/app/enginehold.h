#pragma once

class QWidget;

// The web engine waits for the main window: starting it costs about as much as the rest of a
// start, so the window is painted first.
namespace Startup {

// Page loads asked for while the main window is built wait for its first paint: see
// releaseWebEngineAfterFirstPaint().
void holdWebEngine();

// Right after the first paint of `home` (or, should it never be painted, after a few seconds):
// the page loads held until then start, and with "auto_update" on the web engine starts at once,
// since the cards are about to load their pages. The benchmarks' $VELMORA_QUIT_AFTER_FIRST_PAINT
// ends the program there, to time a whole start.
void releaseWebEngineAfterFirstPaint(QWidget* home);

} // namespace Startup
