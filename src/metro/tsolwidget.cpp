#include "metro/tsolwidget.h"

#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "platform/images.h"
#include "platform/statusicon.h"
#include "platform/style.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int MsPerDay = 24 * 60 * 60 * 1000;
// The strip's right end stays at this x whatever the card's width.
constexpr int StripRightEnd = 400;

QLabel* pictureLabel(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    // In pixels of the layout: a picture for a high-density screen has more pixels of its own.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    return label;
}

QLabel* timeLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(140);
    return label;
}

} // namespace

TsolWidget::TsolWidget(QWidget* parent, bool startAtCampus)
    : QFrame(parent)
    , station(CAMPUS_STATION)
{
    station = startAtCampus ? CAMPUS_STATION : favorites.favorite();

    setObjectName(QStringLiteral("tsolwidget"));
    Style::apply(this, QStringLiteral(":/style/tsolwidget.css"));
    auto* grid = new QGridLayout(this);
    // The dashboard gives the card its rectangle. A layout that raised the card's minimum size
    // would resize it whenever a label is shown or hidden, and every resize slides the strip in
    // anew; tight spacing lets everything fit the 236 px the card has at 800 x 480.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(9, 4, 9, 6);
    grid->setVerticalSpacing(2);

    // Created first, so that everything after it is drawn over it.
    const QPixmap stripPicture = Images::pixmap(QStringLiteral(":/images/dot.png"));
    strip = pictureLabel(stripPicture, this);
    strip->setObjectName(QStringLiteral("strip"));
    stripAnimation = new QPropertyAnimation(strip, "pos", this);
    stripBand = new QLabel(this);
    stripBand->setFixedHeight(strip->height());
    grid->addWidget(stripBand, 1, 1, 1, 1);
    marker = pictureLabel(Images::pixmap(QStringLiteral(":/images/singledot.png")), this);
    marker->setObjectName(QStringLiteral("marker"));
    renensArrow = pictureLabel(Images::pixmap(QStringLiteral(":/images/renensLabel.png")), this);
    renensArrow->setObjectName(QStringLiteral("renensarrow"));
    lausanneArrow = pictureLabel(Images::pixmap(QStringLiteral(":/images/lausanneLabel.png")), this);
    lausanneArrow->setObjectName(QStringLiteral("lausannearrow"));
    // The metro's error stays until the next fetch: it shows the warning without a timed return.
    statusIcon = new StatusIcon(this);

    caption = new QLabel(tr("M1 metro"), this);
    caption->setObjectName(QStringLiteral("caption"));
    errorLabel = new QLabel(tr("Download failed. Please check your connection and retry."), this);
    errorLabel->setObjectName(QStringLiteral("errorlabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setAlignment(Qt::AlignCenter);
    stationButton = new QPushButton(TsolInternetLoader::stationName(station).toUpper(), this);
    stationButton->setObjectName(QStringLiteral("bluebutton"));
    stationButton->setFixedWidth(180);
    stationButton->setAccessibleName(tr("Choose the station"));
    connect(stationButton, &QPushButton::clicked, this, &TsolWidget::changeStation);
    bigTimeRenens = timeLabel(tr("---"), QStringLiteral("bigtime"), this);
    bigTimeLausanne = timeLabel(tr("---"), QStringLiteral("bigtime"), this);
    smallTimeRenens = timeLabel(tr("---"), QStringLiteral("smalltime"), this);
    smallTimeLausanne = timeLabel(tr("---"), QStringLiteral("smalltime"), this);

    grid->addWidget(caption, 0, 0, 1, 2);
    grid->addWidget(errorLabel, 3, 1, 2, 2, Qt::AlignCenter);
    errorLabel->hide();
    grid->addWidget(stationButton, 0, 2, 1, 2);
    grid->addWidget(renensArrow, 2, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(bigTimeRenens, 3, 0, 2, 2, Qt::AlignHCenter);
    grid->addWidget(smallTimeRenens, 5, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(lausanneArrow, 2, 2, 1, 2, Qt::AlignHCenter);
    grid->addWidget(bigTimeLausanne, 3, 2, 2, 2, Qt::AlignHCenter);
    grid->addWidget(smallTimeLausanne, 5, 2, 1, 2, Qt::AlignHCenter);
    setAccessibleName(tr("Metro departures"));

    loader = new TsolInternetLoader(this);
    loader->setStation(station);
    connect(loader, &TsolInternetLoader::loadFinished, this, &TsolWidget::onResult);

    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(false);
    refreshTimer->setInterval(RefreshIntervalMs);
    showTimes({}, {}, QTime());

    if (QSettings().value(QStringLiteral("auto_update"), false).toBool()) {
        showLoading();
        // From the event loop: the window is built and shown before the web engine starts,
        // which costs about as much as the rest of the start-up.
        QTimer::singleShot(0, loader, &TsolInternetLoader::load);
        refreshTimer->start();
    }
    connect(refreshTimer, &QTimer::timeout, this, &TsolWidget::reloadData);
}

int TsolWidget::currentStation() const
{
    return station;
}

TsolInternetLoader* TsolWidget::internetLoader() const
{
    return loader;
}

void TsolWidget::setAutoUpdate(bool on)
{
    if (on)
        refreshTimer->start();
    else
        refreshTimer->stop();
}

bool TsolWidget::autoUpdate() const
{
    return refreshTimer->isActive();
}

void TsolWidget::onResult(bool ok)
{
    statusIcon->hideStatus();
    if (!ok) {
        showError();
        return;
    }
    showDepartures();
    showTimes(loader->towardsRenens(), loader->towardsFlon(), QTime::currentTime());
}

void TsolWidget::showTimes(const QVector<QTime>& towardsRenens, const QVector<QTime>& towardsFlon,
                           const QTime& now)
{
    const QString renens = fillSide(bigTimeRenens, smallTimeRenens, towardsRenens, now);
    const QString flon = fillSide(bigTimeLausanne, smallTimeLausanne, towardsFlon, now);
    // The arrows that tell the two sides apart are pictures: the description names the ends.
    timesDescription = tr("Towards %1: %2.").arg(TsolInternetLoader::stationName(0), renens) + QLatin1Char(' ')
            + tr("Towards %1: %2.").arg(TsolInternetLoader::stationName(STATION_COUNT - 1), flon);
    describe();
}

QString TsolWidget::fillSide(QLabel* big, QLabel* small, const QVector<QTime>& departures, const QTime& now)
{
    const auto text = [&now](const QTime& departure) {
        return QString::number(minutesUntil(departure, now)) + QStringLiteral(" min");
    };
    big->setText(departures.isEmpty() ? tr("---") : text(departures.at(0)));
    small->setText(departures.size() < 2 ? tr("---") : text(departures.at(1)));
    if (departures.isEmpty())
        return tr("no departure known");
    if (departures.size() < 2)
        return big->text();
    return tr("%1, then %2").arg(big->text(), small->text());
}

void TsolWidget::describe()
{
    const QString name = TsolInternetLoader::stationName(station);
    stationButton->setAccessibleDescription(name);
    QString text = tr("Station %1.").arg(name);
    // A fetch started from the error display keeps the error text up until it ends.
    if (statusIcon->isLoading())
        text += QLatin1Char(' ') + tr("Updating...");
    text += QLatin1Char(' ') + (errorLabel->isHidden() ? timesDescription : errorLabel->text());
    setAccessibleDescription(text);
}

int TsolWidget::minutesUntil(const QTime& departure, const QTime& now)
{
    int ms = now.msecsTo(departure);
    if (ms < -MsPerDay / 2)
        ms += MsPerDay;
    else if (ms > MsPerDay / 2)
        ms -= MsPerDay;
    if (ms <= 0)
        return 0;
    // Rounded to the second first: a countdown read a few milliseconds before it is shown
    // must keep its minute.
    return (ms + 500) / 1000 / 60;
}

void TsolWidget::changeStation()
{
    // The picker runs a loop of its own, during which the card may go away (and the picker with
    // it, as the card's child).
    QPointer<TsolWidget> self(this);
    QPointer<StationDialog> picker = new StationDialog(&station, this, favorites.favorite());
    picker->exec();
    delete picker;
    if (!self)
        return;
    favorites.increment(TsolInternetLoader::stationIndex(TsolInternetLoader::stationName(station)));
    animateStrip();
    stationButton->setText(TsolInternetLoader::stationName(station).toUpper());
    describe();
    loader->setStation(station);
    QSettings().setValue(QStringLiteral("tsol_station"), station);
    reloadData();
}

void TsolWidget::reloadData()
{
    showLoading();
    loader->load();
}

void TsolWidget::showDepartures()
{
    for (QWidget* widget : {static_cast<QWidget*>(bigTimeRenens), static_cast<QWidget*>(smallTimeRenens),
                            static_cast<QWidget*>(bigTimeLausanne), static_cast<QWidget*>(smallTimeLausanne),
                            static_cast<QWidget*>(renensArrow), static_cast<QWidget*>(lausanneArrow)})
        widget->show();
    errorLabel->hide();
    statusIcon->hideStatus();
    describe();
}

void TsolWidget::showError()
{
    statusIcon->showWarning();
    showTimes({}, {}, QTime());
    for (QLabel* label : {bigTimeRenens, smallTimeRenens, bigTimeLausanne, smallTimeLausanne})
        label->hide();
    renensArrow->hide();
    lausanneArrow->hide();
    errorLabel->show();
    describe();
}

void TsolWidget::showLoading()
{
    statusIcon->showLoading();
    describe();
}

void TsolWidget::animateStrip()
{
    stripAnimation->stop();
    stripAnimation->setDuration(StripAnimationMs);
    stripAnimation->setStartValue(QPoint(strip->x(), marker->y()));
    stripAnimation->setEndValue(QPoint(marker->x() - DotSpacing * station, marker->y()));
    stripAnimation->setEasingCurve(QEasingCurve::InOutQuart);
    stripAnimation->start();
}

void TsolWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    marker->move(stationButton->x() + stationButton->width() / 2 - marker->width() / 2, height() / 4);
    strip->move(StripRightEnd - strip->width(), marker->y());
    animateStrip();
    stationButton->setFixedHeight(height() / 4);
}
