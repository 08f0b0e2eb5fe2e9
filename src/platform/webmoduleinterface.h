#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QNetworkAccessManager;
class QVariant;
class QWidget;

// What the program asks of the web module, the one library that links the web engine. The
// module is loaded on the first page that needs the engine, so that a start that shows no page
// never pays for the engine's libraries. Only virtual calls cross the boundary: the module needs
// no symbol of the program.
class WebEngineModule
{
public:
    // The engine side of one WebPage, with the same behaviour as WebPage documents, except that
    // it always has the engine at hand and keeps no time: the WebPage counts the bounded wait of
    // every load and calls giveUp() when it runs out.
    class Page
    {
    public:
        virtual ~Page() = default;

        virtual void load(const QUrl& url) = 0;
        virtual void setHtml(const QString& html, const QUrl& baseUrl) = 0;
        virtual void stop() = 0;
        virtual void close() = 0;
        // The load in progress has run out of time: it ends as a failed load, and the page that
        // ran it makes way for a fresh one. Does nothing when no load is in progress.
        virtual void giveUp() = 0;
        virtual void allowHosts(const QStringList& hosts) = 0;
        virtual void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result) = 0;
        virtual QUrl url() const = 0;
        virtual QNetworkAccessManager* networkAccessManager() = 0;
        virtual QWidget* view(QWidget* parent) = 0;
    };

    virtual ~WebEngineModule() = default;

    // A page that reports the end of each load through `finished` (as WebPage::loadFinished does),
    // and through `startedByItself` the start of each load it begins unasked (a submitted form, a
    // script changing the location, a refused navigation). A load is in progress from load(),
    // setHtml() or `startedByItself` until `finished` or close(). The caller deletes the page.
    virtual Page* createPage(const std::function<void()>& startedByItself,
                             const std::function<void(bool ok, const QString& html)>& finished) = 0;

    // Starts the engine without loading anything, so that the next page does not wait for it.
    virtual void startEngine() = 0;

    // Whether the engine has been started in this process.
    virtual bool engineCreated() const = 0;
};

#define WebEngineModule_iid "ch.corvalis.Velmora.WebEngineModule/3"
Q_DECLARE_INTERFACE(WebEngineModule, WebEngineModule_iid)
