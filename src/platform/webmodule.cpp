/*
 * Resolves a plugin path, loads the library and keeps its root object, cast to the interface, in a
 * variable that load() fills and loaded() only reads. A flag beside it tells a failed attempt from
 * none, since the pointer is null in both cases. The path is worked out once, inside that first
 * attempt.
 */
#include "platform/webmodule.h"

#include "platform/webmoduleinterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace WebModule {

namespace {

WebEngineModule* module = nullptr;
bool tried = false;

bool insideBuildTree(const QString& folder)
{
    // Empty when the folder does not exist; unchecked, the prefix would shrink to "/" and match
    // every absolute path.
    const QString root = QFileInfo(QStringLiteral(VELMORA_BUILD_ROOT)).canonicalFilePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps siblings out: with root /a/build, /a/build/bin matches but /a/build2
    // does not.
    return !root.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/')));
}

} // namespace

QString fileName()
{
    const QString named = qEnvironmentVariable("VELMORA_WEB_MODULE");
    if (!named.isEmpty())
        return named;
    const QString programFolder = QCoreApplication::applicationDirPath();
    // An installed program never looks into a build tree, which may be anybody's.
    if (insideBuildTree(programFolder))
        return QStringLiteral(VELMORA_WEB_MODULE_BUILT);
    return QDir::cleanPath(programFolder + QLatin1Char('/') + QStringLiteral(VELMORA_WEB_MODULE_INSTALLED));
}

WebEngineModule* load()
{
    if (tried)
        return module;
    // Set before the attempt, so a failure counts too.
    tried = true;
    const QString file = fileName();
    // Kept for the whole run: the engine's objects live in the library.
    static QPluginLoader loader;
    loader.setFileName(file);
    QString failure;
    if (!loader.load()) {
        failure = loader.errorString();
    } else {
        // Null as well when the root object declares a different interface id.
        module = qobject_cast<WebEngineModule*>(loader.instance());
        if (!module)
            failure = QStringLiteral("it is not Velmora's web module, or one of another version");
    }
    if (!module)
        qWarning().noquote().nospace() << "No web page can be loaded: the web module " << file
                                       << " is unusable (" << failure << ").";
    return module;
}

WebEngineModule* loaded()
{
    return module;
}

} // namespace WebModule
