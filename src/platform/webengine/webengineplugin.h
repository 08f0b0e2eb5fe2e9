#pragma once

#include "platform/webmoduleinterface.h"

#include <QObject>

// The root object of the web module, found by the program's loader through its interface.
class WebEnginePlugin : public QObject, public WebEngineModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)

public:
    Page* createPage(const std::function<void()>& startedByItself,
                     const std::function<void(bool ok, const QString& html)>& finished) override;
    void startEngine() override;
    bool engineCreated() const override;
};
