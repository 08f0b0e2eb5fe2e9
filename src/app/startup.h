#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QLocale;
class QTranslator;
class QWidget;

namespace Startup {

// The campus login password passes through the program's memory: no core dump may write it to
// disk, and no debugger of the same user may read it. $VELMORA_ALLOW_CORE_DUMPS=1 leaves both
// allowed, for debugging. For main alone: test programs and tools keep their core dumps.
void keepMemoryPrivate();

// What must happen before the application object exists: the web engine's process settings,
// and the signals the program ignores. The OpenGL context that the engine shares with the windows
// is left to the web module to make, even in a program linked with the engine.
void prepareProcess();

// Page loads asked for while the main window is built wait for its first paint: see
// releaseWebEngineAfterFirstPaint().
void holdWebEngine();

// Right after the first paint of `home` (or, should it never be painted, after a few seconds):
// the page loads held until then start, and with "auto_update" on the web engine starts at once,
// since the cards are about to load their pages. The benchmarks' $VELMORA_QUIT_AFTER_FIRST_PAINT
// ends the program there, to time a whole start.
void releaseWebEngineAfterFirstPaint(QWidget* home);

// Before the application object exists: a command line that asks only for text (--help,
// --version) needs no window system, so the offscreen platform serves it, display or not.
void prepareCommandLine(int argc, char* argv[]);

// The application's style (once the application object exists).
void installStyle();

// Names that select the per-user settings store.
void setApplicationNames();

// SIGTERM, SIGINT and SIGHUP end the program at any moment, so that it closes as when its window
// is closed instead of dying where it stands: every open dialog is cancelled and every event
// loop ends, a dialog's nested loop included.
void quitOnTerminationSignals();

// Whether one of those signals asked the program to end. One that came while the main window
// was built found no main loop to end: main looks here before it starts that loop.
bool terminationRequested();

// The desktop entry the windows belong to, and the icon every window shows.
void setDesktopIdentity();

// "fr_CH" gives "fr"; a name without "_" is taken whole.
QString languageOf(const QString& localeName);

// The locale the program speaks in, from the setting "ui/language" ("de", "en" or "fr") or,
// when that is empty, from the system's language; a language Velmora has no texts in gives
// English. The system's country stays where the language is spoken there (de_CH, de_AT, fr_CH),
// so that its own names of months and days are used. Any other value of the setting writes one
// debug line and counts as empty.
QLocale chosenLocale(const QLocale& system);

// Loads ":/translations/Velmora_<language>.qm" into the translator and installs it in any case;
// writes "translation loaded" or "translation not loaded". Returns whether it loaded.
bool installTranslation(QTranslator* translator, const QString& localeName);

// Qt's own texts (the OK and Cancel of dialogs) in the same language, when the system has them.
bool installQtTranslation(QTranslator* translator, const QString& localeName);

// The program speaks `locale`: it becomes the default locale, which names the months and days,
// and the two translators get Velmora's texts and Qt's own. Returns installTranslation()'s answer.
bool speak(const QLocale& locale, QTranslator* texts, QTranslator* qtTexts);

// The size the main window opens at on a screen that leaves `available` to windows: the
// 800 x 480 the dashboard was drawn for, or the whole room of a screen too small for it (a phone,
// upright or sideways), so that the window opens in the arrangement it keeps.
QSize initialWindowSize(const QSize& available);

// Reads the command line, once the translation is installed: --help and --version print
// their text, a wrong argument an error. Returns the exit code when the program ends there,
// nothing when it goes on.
std::optional<int> handleCommandLine(const QStringList& arguments);

// Whether the command line (already checked by handleCommandLine) asks for a start in the
// background, as the autostart entry does: no window, the reminders on.
bool startsInBackground(const QStringList& arguments);

// What one running instance of the program works on, the settings file and the data folder:
// a second start with the same ones brings up the first instead of running beside it.
QString instanceFiles();

} // namespace Startup
