#include "platform/webengine/webengineplugin.h"

#include "platform/webengine/enginepage.h"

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
