#pragma once

#include "platform/refreshspacing.h"

#include <QFrame>

class NetworkWatcher;
class QLabel;
class RestoDownloader;

// Home card suggesting the restaurant whose menus of today hold the most favourite dishes;
// a tap asks for the menus. With automatic updating it fetches today's missing feeds at start,
// or as soon as the feed service is in reach when it was not, and when it comes back, at most
// once in ReturnIntervalMs.
class RestoButton : public QFrame
{
    Q_OBJECT

public:
    // A day's menus are set for the day: a feed that a drop of the network kept away can wait a
    // few minutes, while a network that flaps costs at most one run over the missing feeds in
    // this time.
    static constexpr int ReturnIntervalMs = 5 * 60 * 1000;

    // With `autoUpdate` the card fetches the missing feeds at start. Without `network` the feed
    // service is taken as always in reach.
    RestoButton(RestoDownloader* downloader, QWidget* parent, bool autoUpdate = false,
                NetworkWatcher* network = nullptr);

    // Whether the card fetches when the service comes back; does not fetch at once.
    void setAutoUpdate(bool on);
    bool autoUpdate() const;
    // The least time from one fetch of the card to the next that a return of the service
    // brings, ReturnIntervalMs unless a test shortens it.
    void setReturnInterval(int ms);

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);

    // The card's line for a restaurant and the dishes found there, as rich text in which the
    // name and the dishes show exactly as written.
    static QString suggestionText(const QString& restoName, const QStringList& dishes);

signals:
    void restoViewRequested();

protected slots:
    // Asks for the suggestion again; the text changes when the search brings it.
    void updateBestResto();
    void onBestRestoFound(int resto, const QStringList& dishes);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool inReach() const;
    void onCameBack(const QString& host);
    void fetchMissingFeeds();
    void setPressedLook(bool pressed);
    void fitText();

    RestoDownloader* downloader;
    QLabel* captionLabel;
    QLabel* textLabel;
    NetworkWatcher* network;
    bool autoUpdating;
    RefreshSpacing returns{ReturnIntervalMs};
    qreal scale = 1.0;
};
