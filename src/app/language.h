#pragma once

#include <QList>
#include <QString>

class QLocale;
class QTranslator;

// The language the program speaks: the one list of the languages it has texts in, the choice
// among them, and the translators that speak it.
namespace Startup {

// A language Velmora has its texts in: the code that the setting "ui/language" holds, and the
// language's name in its own words, so that a reader finds theirs in any language.
struct Language
{
    QString code;
    QString name;
};

// Every language Velmora speaks, in the order of their codes.
QList<Language> languages();

// "fr_CH" gives "fr"; a name without "_" is taken whole.
QString languageOf(const QString& localeName);

// The locale the program speaks in, from the setting "ui/language" (one of the codes of
// languages()) or, when that is empty, from the system's language; a language Velmora has no
// texts in gives English. The system's country stays where the language is spoken there (de_CH,
// de_AT, fr_CH), so that its own names of months and days are used. Any other value of the
// setting writes one warning and counts as empty.
QLocale chosenLocale(const QLocale& system);

// Loads ":/translations/Velmora_<language>.qm" into the translator and installs it in any case;
// writes the debug line "translation loaded" or "translation not loaded". Returns whether it
// loaded.
bool installTranslation(QTranslator* translator, const QString& localeName);

// Qt's own texts (the OK and Cancel of dialogs) in the same language, when the system has them.
bool installQtTranslation(QTranslator* translator, const QString& localeName);

// The program speaks `locale`: it becomes the default locale, which names the months and days,
// and the two translators get Velmora's texts and Qt's own. Returns installTranslation()'s answer.
bool speak(const QLocale& locale, QTranslator* texts, QTranslator* qtTexts);

} // namespace Startup
