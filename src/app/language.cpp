/*
 * Chooses the interface language and installs its texts. The setting and the system's locale are
 * merged into one locale, which then becomes the default for formatting and selects both the
 * program's and Qt's translations. Translation files are found by the bare language code, so the
 * territory affects formats only.
 */
#include "app/language.h"

#include "app/logging.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace Startup {

QList<Language> languages()
{
    // The codes serve both as accepted values of the setting and as suffixes of the translation
    // files, so a new entry needs a matching file.
    return {{QStringLiteral("de"), QStringLiteral("Deutsch")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("fr"), QStringLiteral("Fran\u00e7ais")}};
}

QString languageOf(const QString& localeName)
{
    // "fr_CH" gives "fr"; a name without a territory, such as "C", comes back whole.
    const int underscore = localeName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? localeName : localeName.left(underscore);
}

QLocale chosenLocale(const QLocale& system)
{
    QStringList codes;
    for (const Language& language : languages())
        codes.append(language.code);
    // Read unconverted: toString() on a list of several entries gives an empty string, which would
    // pass for no setting and skip the warning.
    const QVariant value = Settings::variant(Settings::Language.name);
    // An INI line with a comma reads as a list, which is no language either.
    const QString setting = value.userType() == QMetaType::QStringList
        ? value.toStringList().join(QLatin1Char(','))
        : value.toString();
    QString language = setting.trimmed().toLower();
    if (!language.isEmpty() && !codes.contains(language)) {
        qCWarning(appLog).nospace() << "ui/language " << setting << " is none of "
                                    << qPrintable(codes.join(QStringLiteral(", ")))
                                    << ": the system's language is used";
        language.clear();
    }
    // With "it" in the settings, a de_CH system gives "de"; an it_CH system matches no offered
    // language and ends at "en".
    if (language.isEmpty())
        language = languageOf(system.name());
    if (!codes.contains(language))
        language = QStringLiteral("en");
    const QLocale::Language wanted = QLocale(language).language();
    // Returning the system's locale itself keeps its own formats, which a locale rebuilt from
    // language and territory could lose.
    if (system.language() == wanted)
        return system;
    // Qt gives the language's main country when it is not spoken in the system's.
    return QLocale(wanted, system.territory());
}

bool installTranslation(QTranslator* translator, const QString& localeName)
{
    const bool loaded = translator->load(QStringLiteral(":/translations/Velmora_") + languageOf(localeName)
                                         + QStringLiteral(".qm"));
    qCDebug(appLog) << (loaded ? "translation loaded" : "translation not loaded");
    // Installed even when loading failed: an empty translator finds nothing, so the source texts
    // show.
    QCoreApplication::installTranslator(translator);
    return loaded;
}

bool installQtTranslation(QTranslator* translator, const QString& localeName)
{
    if (!translator->load(QStringLiteral("qtbase_") + languageOf(localeName),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

bool speak(const QLocale& locale, QTranslator* texts, QTranslator* qtTexts)
{
    QLocale::setDefault(locale);
    // Qt searches the translator installed last first, so the program's texts take precedence over
    // Qt's. A missing Qt translation does not affect the result.
    installQtTranslation(qtTexts, locale.name());
    return installTranslation(texts, locale.name());
}

} // namespace Startup
