/*
 * Searches an ordered list of paths for the module's library, loads the first file that exists
 * through QPluginLoader and hands out its root object as a WebEngineModule. The outcome, good or
 * bad, stays in two variables for the whole process, which load() sets and loaded() only reads.
 */
#include "platform/webmodule.h"

#include "platform/logging.h"
#include "platform/webmoduleinterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace WebModule {

namespace {

WebEngineModule* module = nullptr;
// Tells a failed attempt from none at all, since module is null in both cases.
bool tried = false;

// "A", "A or B", "A, B or C".
QString eitherOf(const QStringList& files)
{
    if (files.size() < 2)
        return files.value(0);
    // With A, B and C, mid(0, 2) joins to "A, B" and " or C" follows.
    return files.mid(0, files.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + files.constLast();
}

// Where the module is looked for, in order (see fileName()).
QStringList candidates()
{
    const QString named = qEnvironmentVariable("VELMORA_WEB_MODULE");
    // A named file replaces the whole list, so nothing else is tried if it does not exist.
    if (!named.isEmpty())
        return {named};
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList files = {
        QDir::cleanPath(programFolder + QStringLiteral("/" VELMORA_WEB_MODULE_FILE_NAME)),
        QDir::cleanPath(programFolder + QStringLiteral("/" VELMORA_WEB_MODULE_FROM_BINDIR)),
        QStringLiteral(VELMORA_WEB_MODULE_INSTALLED),
    };
    // Compares plain text, so equal paths must be spelled alike; a repeat would appear twice in
    // the warning.
    files.removeDuplicates();
    return files;
}

} // namespace

QString fileName()
{
    const QStringList files = candidates();
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            return file;
    }
    return QString();
}

WebEngineModule* load()
{
    if (tried)
        return module;
    tried = true;
    const QString file = fileName();
    if (file.isEmpty()) {
        qCWarning(webLog).noquote().nospace() << "No web page can be loaded: the web module is missing (there is no "
                                              << eitherOf(candidates()) << ").";
        return nullptr;
    }
    // Kept for the whole run: the engine's objects live in the library.
    static QPluginLoader loader;
    loader.setFileName(file);
    QString failure;
    if (!loader.load()) {
        failure = loader.errorString();
    } else {
        // The cast compares interface identifiers, so a library that loads can still give null
        // here.
        module = qobject_cast<WebEngineModule*>(loader.instance());
        if (!module)
            failure = QStringLiteral("it is not Velmora's web module, or one of another version");
    }
    if (!module)
        qCWarning(webLog).noquote().nospace() << "No web page can be loaded: the web module " << file
                                              << " is unusable (" << failure << ").";
    return module;
}

WebEngineModule* loaded()
{
    return module;
}

} // namespace WebModule
