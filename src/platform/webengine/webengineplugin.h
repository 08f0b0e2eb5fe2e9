#pragma once

#include "platform/webmoduleinterface.h"

#include <QObject>

// The root object of the web module, found by the program's loader through its interface. Made
// when the first page needs the engine, it makes the OpenGL context that the engine shares with
// the windows first.
class WebEnginePlugin : public QObject, public WebEngineModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)

public:
    WebEnginePlugin();

    Page* createPage(const std::function<void()>& startedByItself,
                     const std::function<void(bool ok, const QString& html)>& finished) override;
    void startEngine() override;
    bool engineCreated() const override;
};
