#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QVariant;
class QWidget;

// The one way the program reads web pages: an off-screen page that loads a URL and reports
// "finished, ok, html" together, where html is the document as the engine serialises it after
// the page's own scripts ran. The engine is created on the first load, not before: it lives in
// a module of its own (velmora-webengine.so) that is loaded then, so that a start that shows no
// page never maps the engine's libraries. $VELMORA_WEB_MODULE names another module file. When
// the module cannot be loaded, one message says why on the debug output and every load fails.
//
// All pages of the process share one off-the-record profile: cookies live as long as the process
// and are seen by every page and by every page's networkAccessManager().
//
// Where a page may go: only to http and https URLs on the host of the URL it was last sent to
// (by load(), or setHtml()'s base URL) and on the hosts of allowHosts(). A host written without
// a port stands for the default port of the URL's scheme. Every other navigation is refused,
// whoever starts it (a script, a link, a form, a redirect), in the main frame and in sub-frames
// alike: file:, qrc:, data:, another host or another port. A load whose main frame was refused,
// or whose document ends up anywhere else, is reported as failed; so is a refused navigation the
// page starts by itself while no load is in progress. A refused sub-frame stays empty and is not
// reported. Pictures, style sheets and scripts are not navigations: they may come from any web
// host, but no document reads local files or the program's resources. Each refusal writes one
// debug line naming the scheme and host.
class WebPage : public QObject
{
    Q_OBJECT

public:
    explicit WebPage(QObject* parent = nullptr);
    ~WebPage() override;

    // Starts loading; replaces (and silences) any load in progress. A URL the page may not go to
    // ends as a failed load.
    void load(const QUrl& url);
    // Shows the given document with `baseUrl` for its relative links; reported like a load.
    // The engine takes at most about 2 MB this way; a larger document ends as a failed load.
    void setHtml(const QString& html, const QUrl& baseUrl);
    // Stops the load in progress; it ends as a failed load, reported before stop() returns.
    // Does nothing when no load is in progress.
    void stop();
    // Lets go of the document shown: its scripts, timers and workers stop. A page nobody sees is
    // frozen, and the next load wakes it (its renderer is kept for it); a page that is loading
    // or shown goes, renderer and all. A load in progress ends unreported, as a replaced one
    // does. Until the next load() or setHtml() there is no document: url() is empty and scripts
    // are dropped (cookies stay: they live in the shared profile). Readers call it once they
    // have what they need from a page.
    void close();
    // Lets the page go to these hosts too ("host" or "host:port", as the settings write them),
    // besides the one it was sent to (see "Where a page may go").
    void allowHosts(const QStringList& hosts);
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
    // size limits. Creates the engine at once, like a load that is not held (see holdEngine());
    // without the module it is a NetworkAccess alone, since no page has cookies to share.
    // Requests that need no page's cookies go through a NetworkAccess of their own.
    QNetworkAccessManager* networkAccessManager();

    // A view that shows this page (for the few readers that also display it), owned by
    // `parent`. A page has one view at a time: while it exists it is returned again. Without the
    // module it is an empty widget.
    QWidget* view(QWidget* parent);

    // Whether any WebPage of this process has created the engine yet.
    static bool engineCreated();

    // From holdEngine() to releaseEngine(), a load or setHtml() of a page that has no engine yet
    // waits without starting it: it is loading, can be stopped or replaced, and fails when the
    // bounded wait runs out; releaseEngine() starts the loads still waiting, in what is left of
    // their wait. The start-up holds the engine until the main window has been painted once.
    static void holdEngine();
    static void releaseEngine();

    // Loads the module and starts the engine now, without a page, so that the next load does
    // not wait for it. Does nothing once the engine runs or when the module cannot be loaded.
    static void startEngine();

    // Quotes a text as a JavaScript string literal, so that no value can end the literal (nor the
    // script element it may be written into).
    static QString scriptString(const QString& text);

signals:
    // Exactly once per load(), setHtml() or navigation the page starts by itself (a submitted
    // form, a script changing the location): ok false on a failed, stopped or timed-out load, an
    // HTTP error status, a rejected certificate or a refused navigation (html is then empty).
    // Every load ends within the bounded wait ("network/timeout_ms"), counted from its start,
    // whether it was held (see holdEngine()) or not. A load replaced by another reports nothing.
    // A navigation the page starts by itself while the html of a load is read is reported after
    // that load, unless the load fails meanwhile (stopped, out of time, a refused navigation):
    // the navigation then ends with it.
    void loadFinished(bool ok, const QString& html);

private:
    class Private;
    Private* d;
};
