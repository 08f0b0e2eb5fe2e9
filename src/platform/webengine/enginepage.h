#pragma once

#include "platform/webmoduleinterface.h"

#include <QObject>

class QWebEngineView;

// The engine behind one WebPage: an off-screen QWebEnginePage created on the first load, whose
// loads are reported as "finished, ok, html" together (see WebPage for the whole contract).
class EnginePage : public QObject, public WebEngineModule::Page
{
public:
    EnginePage(const std::function<void()>& startedByItself,
               const std::function<void(bool ok, const QString& html)>& finished);
    ~EnginePage() override;

    void load(const QUrl& url) override;
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    void stop() override;
    void close() override;
    void giveUp() override;
    void allowHosts(const QStringList& hosts) override;
    void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result) override;
    QUrl url() const override;
    QNetworkAccessManager* networkAccessManager() override;
    QWidget* view(QWidget* parent) override;

    static void startEngine();
    static bool engineCreated();

private:
    class Private;
    Private* d;
};
