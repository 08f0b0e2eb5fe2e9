#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class WebPage;

// Where a room is: opens the campus map service's mobile page, posts its room search, and shows
// the answer without the parts that make no sense here (language links, the form, the portal link).
class MapWidget : public QWidget
{
    Q_OBJECT

public:
    MapWidget(const QString& room, QWidget* parent);
    ~MapWidget() override;

    QString currentRoom() const;

    // The clean-up of an answer, with the institution's host from the settings.
    static void cleanMapPage(QString& html);

private slots:
    void pageLoaded(bool ok);
    void requestFinished();

private:
    // Stands for the first-load flag too: only the load in LoadingPage starts the search, and
    // the one in ShowingAnswer is the answer's; every other load is ignored.
    enum State { LoadingPage, Searching, ShowingAnswer, Showing, Unreachable, ReplyError };

    void sendSearch();
    void showReplyError();
    QString serviceName() const;

    QString room;
    QUrl pageUrl;
    State state;
    QLabel* statusLabel;
    WebPage* page;
    QWidget* webView;
    QNetworkAccessManager* networkManager;
    QNetworkReply* reply;
};
