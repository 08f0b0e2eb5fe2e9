#pragma once

#include <QLabel>
#include <QPixmap>

class QMovie;
class QTimer;

// The status corner of a home card: the loading animation while the card fetches, the warning
// picture after a failure. It floats 40 x 40 over the card's top right corner, outside the
// card's layout, and can bring the card back from its error display after a while. Its pictures
// are drawn sharp at the screen's density and at the icon's scale.
class StatusIcon : public QLabel
{
    Q_OBJECT

public:
    // How long a card shows its error before its normal display returns.
    static constexpr int ErrorDisplayMs = 5000;

    // Placed on `card`, hidden; an error shown with showError() lasts `errorDisplayMs`.
    explicit StatusIcon(QWidget* card, int errorDisplayMs = ErrorDisplayMs);

    int errorDisplayMs() const;
    // Whether errorDisplayEnded() is still to come.
    bool errorDisplayPending() const;
    // Whether the loading animation is shown.
    bool isLoading() const;

    // Each of these replaces what the icon showed, and cancels the end of an error display
    // still to come: a card that moved on stays where it went.
    void showLoading();
    void showWarning();
    // The warning, and errorDisplayEnded() once the error display time has passed.
    void showError();
    void hideStatus();

    // The icon, its place in the corner and its pictures drawn `scale` times their designed size,
    // for a card grown with a large window: from 1 (40 x 40, 10 px from the card's right edge and
    // 5 px from its top) to 2; a scale outside is taken as the nearer of the two. What the icon
    // shows stays shown, and an error display keeps its time.
    void setScale(qreal scale);

signals:
    // The card goes back to its normal display.
    void errorDisplayEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stopAnimationAndReturn();
    void placeInCorner();
    // Takes the copies of the pictures for the screen's density and the icon's scale.
    void choosePictures();

    QPixmap warningPixmap;
    QMovie* loadingMovie;
    QTimer* errorTimer;
    qreal iconScale = 1.0;
    // Device pixels per pixel of the icon the pictures were chosen for; 0 before the first choice.
    qreal picturesDensity = 0.0;
};
