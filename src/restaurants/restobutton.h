#pragma once

#include <QFrame>

class QLabel;
class Reachability;
class RestoDownloader;

// Home card suggesting the restaurant whose menus of today hold the most favourite dishes;
// a tap asks for the menus. With automatic updating it fetches today's missing feeds at start,
// or as soon as the feed service is in reach when it was not, and whenever it comes back.
class RestoButton : public QFrame
{
    Q_OBJECT

public:
    // Without `reachability` the feed service is taken as always in reach.
    RestoButton(RestoDownloader* downloader, QWidget* parent, Reachability* reachability = nullptr);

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
    void onReachabilityChanged();
    void setPressedLook(bool pressed);
    void fitText();

    RestoDownloader* downloader;
    QLabel* captionLabel;
    QLabel* textLabel;
    Reachability* reachability;
    bool online = true;
    qreal scale = 1.0;
};
