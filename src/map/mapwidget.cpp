#include "map/mapwidget.h"

#include "map/mapsearch.h"
#include "platform/locations.h"
#include "platform/webpage.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVBoxLayout>

MapWidget::MapWidget(const QString& room, QWidget* parent)
    : QWidget(parent)
    , room(room)
    , pageUrl(Locations::serviceUrl(Settings::MapHost, QStringLiteral("http"), QStringLiteral("/mobile.php")))
    , state(LoadingPage)
    , statusLabel(nullptr)
    , page(nullptr)
    , webView(nullptr)
    , networkManager(nullptr)
    , reply(nullptr)
{
    setObjectName(QStringLiteral("mapwidget"));
    auto* layout = new QVBoxLayout(this);
    // The map page fills the window edge to edge, as it would on the service's own site.
    layout->setContentsMargins(0, 0, 0, 0);

    page = new WebPage(this);
    // The answer links to the institution's portal, unless the clean-up took the link away.
    page->allowHosts({Locations::host(Settings::InstitutionHost)});
    webView = page->view(this);
    layout->addWidget(webView);
    connect(page, &WebPage::loadFinished, this, &MapWidget::pageLoaded);
    page->load(pageUrl);
    networkManager = page->networkAccessManager();
    webView->hide();

    statusLabel = new QLabel(tr("Please wait..."), this);
    statusLabel->setObjectName(QStringLiteral("white"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(true);
    layout->addWidget(statusLabel);
}

MapWidget::~MapWidget()
{
    // A search or a load may still be running: neither may report to a widget half destroyed.
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
    disconnect(page, nullptr, this, nullptr);
    delete page;
}

QString MapWidget::currentRoom() const
{
    return room;
}

void MapWidget::cleanMapPage(QString& html)
{
    MapSearch::cleanMapPage(html, Locations::host(Settings::InstitutionHost));
}

void MapWidget::pageLoaded(bool ok)
{
    switch (state) {
    case LoadingPage:
        if (!ok) {
            state = Unreachable;
            statusLabel->setText(tr("%1/mobile is unreachable.").arg(serviceName()));
            return;
        }
        setWindowTitle(tr("page loaded"));
        sendSearch();
        break;
    case ShowingAnswer:
        // The engine refuses some documents (one of several megabytes, one whose renderer dies):
        // an empty view would say nothing, so the answer counts as a bad reply.
        if (ok)
            state = Showing;
        else
            showReplyError();
        break;
    default:
        break;
    }
}

void MapWidget::requestFinished()
{
    QNetworkReply* finished = reply;
    reply = nullptr;
    finished->deleteLater();
    setWindowTitle(tr("request finished"));

    if (finished->error() != QNetworkReply::NoError) {
        showReplyError();
        return;
    }
    QString html = MapSearch::answerText(finished->readAll());
    cleanMapPage(html);
    if (html.trimmed().isEmpty()) {
        showReplyError();
        return;
    }
    MapSearch::fitToWidth(html);
    state = ShowingAnswer;
    page->setHtml(html, pageUrl);
    webView->show();
    statusLabel->hide();
}

void MapWidget::sendSearch()
{
    state = Searching;
    QNetworkRequest request(pageUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    reply = networkManager->post(request, MapSearch::requestBody(room));
    connect(reply, &QNetworkReply::finished, this, &MapWidget::requestFinished);
}

void MapWidget::showReplyError()
{
    state = ReplyError;
    webView->hide();
    statusLabel->setText(tr("Reply error with %1/mobile").arg(serviceName()));
    statusLabel->show();
}

QString MapWidget::serviceName() const
{
    return pageUrl.authority();
}
