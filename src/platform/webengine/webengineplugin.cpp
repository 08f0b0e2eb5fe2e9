#include "platform/webengine/webengineplugin.h"

#include "platform/webengine/enginepage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt Gui's own, which Qt WebEngine declares the same way: no public header has it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {

QOpenGLContext* shareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete shareContext;
    shareContext = nullptr;
}

// The OpenGL context that the engine shares with the windows that show its pages, made as
// Qt WebEngine makes it when it is linked into a program, but only now that a page needs the
// engine: Startup::prepareProcess() leaves an empty one in its place so that the start loads no
// GL driver. Without it the engine would show nothing on a display with OpenGL (X11, Wayland).
// Where no context can be made (offscreen with no X server) the engine draws in software, as it
// would linked.
void makeShareContext()
{
    const QOpenGLContext* current = QOpenGLContext::globalShareContext();
    if ((current && current->isValid()) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    shareContext = new QOpenGLContext;
    shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!shareContext->create()) {
        deleteShareContext();
        return;
    }
    // After the engine's own clean-up, which is registered later and so runs first.
    qAddPostRoutine(deleteShareContext);
    qt_gl_set_global_share_context(shareContext);
}

} // namespace

WebEnginePlugin::WebEnginePlugin()
{
    makeShareContext();
}

WebEngineModule::Page* WebEnginePlugin::createPage(const std::function<void()>& startedByItself,
                                                   const std::function<void(bool ok, const QString& html)>& finished)
{
    return new EnginePage(startedByItself, finished);
}

void WebEnginePlugin::startEngine()
{
    EnginePage::startEngine();
}

bool WebEnginePlugin::engineCreated() const
{
    return EnginePage::engineCreated();
}
