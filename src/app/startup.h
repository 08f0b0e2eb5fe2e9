#pragma once

#include <QString>

class QTranslator;

namespace Startup {

// What must happen before the application object exists: the web engine's process settings.
void prepareProcess();

// The application's style (once the application object exists).
void installStyle();

// Names that select the per-user settings store.
void setApplicationNames();

// The desktop entry the windows belong to, and the icon every window shows.
void setDesktopIdentity();

// "fr_CH" gives "fr"; a name without "_" is taken whole.
QString languageOf(const QString& localeName);

// Loads ":/translations/Velmora_<language>.qm" into the translator and installs it in any case;
// writes "translation loaded" or "translation not loaded". Returns whether it loaded.
bool installTranslation(QTranslator* translator, const QString& localeName);

// Qt's own texts (the OK and Cancel of dialogs) in the same language, when the system has them.
bool installQtTranslation(QTranslator* translator, const QString& localeName);

} // namespace Startup
