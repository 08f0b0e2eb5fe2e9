#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

// The one way the program reads web pages: an off-screen page that loads a URL and reports
// "finished, ok, html" together, where html is the document as the engine serialises it after
// the page's own scripts ran. The engine is created on the first load, not before.
class WebPage : public QObject
{
    Q_OBJECT

public:
    explicit WebPage(QObject* parent = nullptr);
    ~WebPage() override;

    // Starts loading; replaces (and silences) any load in progress.
    void load(const QUrl& url);
    // Shows the given document with `baseUrl` for its relative links; reported like a load.
    void setHtml(const QString& html, const QUrl& baseUrl);
    // Stops the load in progress; it then ends as a failed load, reported once.
    void stop();
    // Runs a script in the current document; scripts run in the order sent.
    void runJavaScript(const QString& script);

    QUrl url() const;
    bool isLoading() const;

    // A network manager whose cookies mirror the page's, so a request sent beside the page
    // carries the page's session; it trusts the same extra certificates as the page.
    QNetworkAccessManager* networkAccessManager();

    // A view that shows this page (for the few readers that also display it); created on demand,
    // owned by `parent`.
    QWebEngineView* view(QWidget* parent);

    // Whether any WebPage of this process has created the engine yet.
    static bool engineCreated();

    // Quotes a text as a JavaScript string literal, so that no value can end the literal.
    static QString scriptString(const QString& text);

signals:
    // Exactly once per load(), setHtml() or stopped load: ok false on a failed, stopped or
    // timed-out load or an HTTP error status (html is then empty).
    void loadFinished(bool ok, const QString& html);

private:
    class Private;
    Private* d;
};
