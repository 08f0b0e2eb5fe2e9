#include "widgets/statusicon.h"

#include "widgets/images.h"

#include <QEvent>
#include <QMovie>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int IconSize = 40;
// From the card's right edge to the icon's left edge, and from its top edge.
constexpr int RightOffset = 50;
constexpr int TopOffset = 5;
constexpr qreal LargestScale = 2.0;

const QString WarningPicture = QStringLiteral(":/images/warning.png");
const QString LoadingAnimation = QStringLiteral(":/images/loading.gif");
} // namespace

StatusIcon::StatusIcon(QWidget* card, int errorDisplayMs)
    : QLabel(card)
    , loadingMovie(new QMovie(this))
    , errorTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("statusicon"));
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
    choosePictures();
    setMovie(loadingMovie);
    // The movie runs only while it is shown: a hidden animation still costs a phone its battery.
    loadingMovie->start();
    show();
}

void StatusIcon::showWarning()
{
    stopAnimationAndReturn();
    choosePictures();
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

void StatusIcon::setScale(qreal scale)
{
    iconScale = qBound(1.0, scale, LargestScale);
    const int side = qRound(IconSize * iconScale);
    setFixedSize(side, side);
    placeInCorner();
    // Nothing shown yet: the pictures are chosen when they are first shown.
    if (qFuzzyIsNull(picturesDensity))
        return;
    const bool running = loadingMovie->state() == QMovie::Running;
    loadingMovie->stop();
    choosePictures();
    if (!movie() && !pixmap().isNull())
        setPixmap(warningPixmap);
    if (running)
        loadingMovie->start();
}

bool StatusIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeInCorner();
    return QLabel::eventFilter(watched, event);
}

void StatusIcon::paintEvent(QPaintEvent* event)
{
    // QLabel squeezes a movie's frame into the icon's size counted in device-independent pixels,
    // which on a dense screen or in a grown icon draws a blurred frame. The frames arrive at the
    // icon's size in device pixels (see choosePictures()) and are drawn as they are.
    if (!movie() || qFuzzyCompare(picturesDensity, 1.0)) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(contentsRect(), movie()->currentPixmap());
}

void StatusIcon::stopAnimationAndReturn()
{
    errorTimer->stop();
    loadingMovie->stop();
}

void StatusIcon::placeInCorner()
{
    if (parentWidget())
        move(parentWidget()->width() - qRound(RightOffset * iconScale), qRound(TopOffset * iconScale));
}

void StatusIcon::choosePictures()
{
    const qreal screenRatio = devicePixelRatioF();
    const qreal density = screenRatio * iconScale;
    if (!qFuzzyCompare(density, picturesDensity)) {
        picturesDensity = density;
        // The label stretches the warning over the whole icon, from the copy that suits it.
        warningPixmap = Images::pixmap(WarningPicture, density);
        Images::setMovie(loadingMovie, LoadingAnimation, density);
    }
    // At the designed density the label draws the frames itself, as it always has.
    loadingMovie->setScaledSize(qFuzzyCompare(density, 1.0) ? QSize() : size() * screenRatio);
}
