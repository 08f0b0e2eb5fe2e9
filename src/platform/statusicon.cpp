#include "platform/statusicon.h"

#include "platform/images.h"

#include <QEvent>
#include <QMovie>
#include <QTimer>

namespace {
constexpr int IconSize = 40;
// From the card's right edge to the icon's left edge, and from its top edge.
constexpr int RightOffset = 50;
constexpr int TopOffset = 5;
} // namespace

StatusIcon::StatusIcon(QWidget* card, int errorDisplayMs)
    : QLabel(card)
    , warningPixmap(Images::pixmap(QStringLiteral(":/images/warning.png")))
    , loadingMovie(new QMovie(this))
    , errorTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("statusicon"));
    Images::setMovie(loadingMovie, QStringLiteral(":/images/loading.gif"));
    setScaledContents(true);
    setFixedSize(IconSize, IconSize);
    errorTimer->setSingleShot(true);
    errorTimer->setInterval(errorDisplayMs);
    connect(errorTimer, &QTimer::timeout, this, &StatusIcon::errorDisplayEnded);
    hide();
    // The card's layout knows nothing of the icon: it follows the card's size itself.
    if (card)
        card->installEventFilter(this);
}

int StatusIcon::errorDisplayMs() const
{
    return errorTimer->interval();
}

bool StatusIcon::errorDisplayPending() const
{
    return errorTimer->isActive();
}

bool StatusIcon::isLoading() const
{
    return !isHidden() && movie() == loadingMovie;
}

void StatusIcon::showLoading()
{
    stopAnimationAndReturn();
    setMovie(loadingMovie);
    // The movie runs only while it is shown: a hidden animation still costs a phone its battery.
    loadingMovie->start();
    show();
}

void StatusIcon::showWarning()
{
    stopAnimationAndReturn();
    setPixmap(warningPixmap);
    show();
}

void StatusIcon::showError()
{
    showWarning();
    errorTimer->start();
}

void StatusIcon::hideStatus()
{
    stopAnimationAndReturn();
    hide();
}

bool StatusIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        move(parentWidget()->width() - RightOffset, TopOffset);
    return QLabel::eventFilter(watched, event);
}

void StatusIcon::stopAnimationAndReturn()
{
    errorTimer->stop();
    loadingMovie->stop();
}
