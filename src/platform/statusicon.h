#pragma once

#include <QLabel>
#include <QPixmap>

class QMovie;
class QTimer;

// The status corner of a home card: the loading animation while the card fetches, the warning
// picture after a failure. It floats 40 x 40 over the card's top right corner, outside the
// card's layout, and can bring the card back from its error display after a while.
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

signals:
    // The card goes back to its normal display.
    void errorDisplayEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopAnimationAndReturn();

    QPixmap warningPixmap;
    QMovie* loadingMovie;
    QTimer* errorTimer;
};
