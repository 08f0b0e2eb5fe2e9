#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QVariant;
class QWebEngineView;
class QWidget;

// The one way the program reads web pages: an off-screen page that loads a URL and reports
// "finished, ok, html" together, where html is the document as the engine serialises it after
// the page's own scripts ran. The engine is created on the first load, not before.
//
// All pages of the process share one off-the-record profile: cookies live as long as the process
// and are seen by every page and by every page's networkAccessManager().
class WebPage : public QObject
{
    Q_OBJECT

public:
    explicit WebPage(QObject* parent = nullptr);
    ~WebPage() override;

    // Starts loading; replaces (and silences) any load in progress.
    void load(const QUrl& url);
    // Shows the given document with `baseUrl` for its relative links; reported like a load.
    // The engine takes at most about 2 MB this way; a larger document ends as a failed load.
    void setHtml(const QString& html, const QUrl& baseUrl);
    // Stops the load in progress; it ends as a failed load, reported before stop() returns.
    // Does nothing when no load is in progress.
    void stop();
    // Runs a script in the document shown when the engine receives it; scripts run in the order
    // sent. Scripts are not held back during a load (the one in progress may or may not have
    // replaced the document yet), so send them after loadFinished. Before the engine exists (no
    // load, setHtml or view yet) there is no document and the script is dropped. `result` gets
    // the script's value (an invalid QVariant when the script failed, was dropped, or the page
    // went away).
    void runJavaScript(const QString& script, const std::function<void(const QVariant&)>& result = {});

    QUrl url() const;
    // Whether a load has started and its end is not reported yet.
    bool isLoading() const;

    // A network manager whose cookies mirror the page's, so a request sent beside the page
    // carries the page's session (and cookies it receives reach the page). Otherwise it is a
    // NetworkAccess: the same certificate rule as the page, the bounded wait, the redirect and
    // size limits. Creates the engine, like a load; requests that need no page's cookies go
    // through a NetworkAccess of their own.
    QNetworkAccessManager* networkAccessManager();

    // A view that shows this page (for the few readers that also display it), owned by
    // `parent`. A page has one view at a time: while it exists it is returned again.
    QWebEngineView* view(QWidget* parent);

    // Whether any WebPage of this process has created the engine yet.
    static bool engineCreated();

    // Quotes a text as a JavaScript string literal, so that no value can end the literal (nor the
    // script element it may be written into).
    static QString scriptString(const QString& text);

signals:
    // Exactly once per load(), setHtml() or navigation the page starts by itself (a submitted
    // form, a script changing the location): ok false on a failed, stopped or timed-out load, an
    // HTTP error status or a rejected certificate (html is then empty). Every load ends within
    // the bounded wait ("network/timeout_ms"). A load replaced by another reports nothing.
    void loadFinished(bool ok, const QString& html);

private:
    class Private;
    Private* d;
};
