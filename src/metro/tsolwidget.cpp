#include "metro/tsolwidget.h"

#include "metro/departuresfile.h"
#include "metro/logging.h"
#include "metro/stationdialog.h"
#include "metro/stations.h"
#include "metro/tsolinternetloader.h"
#include "platform/locations.h"
#include "platform/networkwatcher.h"
#include "platform/settings.h"
#include "widgets/images.h"
#include "widgets/statusicon.h"
#include "widgets/style.h"

#include <QDebug>
#include <QEasingCurve>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

constexpr int MsPerMinute = 60 * 1000;
// The strip's right end stays at this x whatever the card's width.
constexpr int StripRightEnd = 400;
constexpr int TimeLabelWidth = 140;
constexpr int StationButtonWidth = 180;
const QMargins CardMargins(9, 4, 9, 6);
constexpr int CardSpacing = 2;
// Below this width the caption, the status icon and the station button at its designed width
// no longer fit the card's top row.
constexpr int NarrowWidth = 400;

void showPicture(QLabel* label, const QPixmap& pixmap)
{
    label->setPixmap(pixmap);
    // In pixels of the layout: a picture for a high-density screen has more pixels of its own.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
}

QLabel* pictureLabel(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    showPicture(label, pixmap);
    return label;
}

QLabel* timeLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(TimeLabelWidth);
    return label;
}

} // namespace

TsolWidget::TsolWidget(QWidget* parent, bool startAtCampus, bool autoUpdate, NetworkWatcher* network)
    : QFrame(parent)
    , station(CAMPUS_STATION)
    , network(network)
    , autoUpdating(autoUpdate)
{
    station = startAtCampus ? CAMPUS_STATION : favorites.favorite();

    setObjectName(QStringLiteral("tsolwidget"));
    Style::apply(this, QStringLiteral(":/style/tsolwidget.css"));
    auto* grid = new QGridLayout(this);
    // The dashboard gives the card its rectangle. A layout that raised the card's minimum size
    // would resize it whenever a label is shown or hidden, and every resize slides the strip in
    // anew; tight spacing lets everything fit the 236 px the card has at 800 x 480.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    grid->setContentsMargins(CardMargins);
    grid->setVerticalSpacing(CardSpacing);
    buildPictures(grid);
    buildTexts(grid);
    buildTimes(grid);
    setAccessibleName(tr("Metro departures"));
    buildLoader();

    // Before the first paint: a start shows what the last good refresh brought, whether or not
    // the network answers.
    kept = DeparturesFile::read(DeparturesFile::path()).value_or(Departures());
    startUpdating();
    showAt(QDateTime::currentDateTime());

    countdownTimer.setSingleShot(true);
    // A coarse timer may fire a little early, in the minute before the one it was set for.
    countdownTimer.setTimerType(Qt::PreciseTimer);
    connect(&countdownTimer, &QTimer::timeout, this, &TsolWidget::countDown);
    countdownTimer.start(msToNextMinute(QTime::currentTime()));
}

// The strip of the line, the marker, the arrows of the two ends and the status icon.
void TsolWidget::buildPictures(QGridLayout* grid)
{
    // The strip is created first, so that everything after it is drawn over it.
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
    grid->addWidget(renensArrow, 2, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(lausanneArrow, 2, 2, 1, 2, Qt::AlignHCenter);
}

void TsolWidget::buildTexts(QGridLayout* grid)
{
    caption = new QLabel(tr("M1 metro"), this);
    caption->setObjectName(QStringLiteral("caption"));
    errorLabel = new QLabel(tr("Download failed. Please check your connection and retry."), this);
    errorLabel->setObjectName(QStringLiteral("errorlabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setAlignment(Qt::AlignCenter);
    ageLabel = new QLabel(this);
    ageLabel->setObjectName(QStringLiteral("agelabel"));
    ageLabel->setTextFormat(Qt::PlainText);
    ageLabel->setAlignment(Qt::AlignCenter);
    stationButton = new QPushButton(TsolInternetLoader::stationName(station).toUpper(), this);
    stationButton->setObjectName(QStringLiteral("bluebutton"));
    stationButton->setFixedWidth(StationButtonWidth);
    stationButton->setAccessibleName(tr("Choose the station"));
    connect(stationButton, &QPushButton::clicked, this, &TsolWidget::changeStation);

    grid->addWidget(caption, 0, 0, 1, 2);
    grid->addWidget(errorLabel, 3, 1, 2, 2, Qt::AlignCenter);
    errorLabel->hide();
    grid->addWidget(stationButton, 0, 2, 1, 2);
    // Between the two arrows, right over the times it speaks of.
    grid->addWidget(ageLabel, 2, 1, 1, 2, Qt::AlignCenter);
    ageLabel->hide();
}

void TsolWidget::buildTimes(QGridLayout* grid)
{
    bigTimeRenens = timeLabel(tr("---"), QStringLiteral("bigtime"), this);
    bigTimeLausanne = timeLabel(tr("---"), QStringLiteral("bigtime"), this);
    smallTimeRenens = timeLabel(tr("---"), QStringLiteral("smalltime"), this);
    smallTimeLausanne = timeLabel(tr("---"), QStringLiteral("smalltime"), this);
    grid->addWidget(bigTimeRenens, 3, 0, 2, 2, Qt::AlignHCenter);
    grid->addWidget(smallTimeRenens, 5, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(bigTimeLausanne, 3, 2, 2, 2, Qt::AlignHCenter);
    grid->addWidget(smallTimeLausanne, 5, 2, 1, 2, Qt::AlignHCenter);
}

void TsolWidget::buildLoader()
{
    loader = new TsolInternetLoader(this);
    loader->setStation(station);
    connect(loader, &TsolInternetLoader::loadFinished, this, &TsolWidget::onResult);

    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(false);
    refreshTimer->setInterval(RefreshIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, &TsolWidget::reloadData);
    if (network) {
        connect(network, &NetworkWatcher::wentOffline, this, &TsolWidget::onWentOffline);
        connect(network, &NetworkWatcher::cameBack, this, &TsolWidget::onCameBack);
    }
}

void TsolWidget::startUpdating()
{
    // Asked only of a card that refreshes by itself: the first question loads the system's
    // reachability backend, which a start without automatic updates does without. A press asks
    // again.
    if (!autoUpdating || !inReach())
        return;
    state = FetchState::Fetching;
    returns.refreshed();
    // From the event loop: the window is built and shown before the web engine starts, which
    // costs about as much as the rest of the start-up.
    QTimer::singleShot(0, loader, &TsolInternetLoader::load);
    refreshTimer->start();
}

void TsolWidget::setScale(qreal newScale)
{
    scale = newScale;
    Style::apply(this, QStringLiteral(":/style/tsolwidget.css"), scale);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(CardMargins * scale);
    grid->setVerticalSpacing(qRound(CardSpacing * scale));
    const qreal ratio = devicePixelRatioF();
    showPicture(strip, Images::pixmap(QStringLiteral(":/images/dot.png"), ratio, scale));
    stripBand->setFixedHeight(strip->height());
    statusIcon->setScale(scale);
    showPicture(marker, Images::pixmap(QStringLiteral(":/images/singledot.png"), ratio, scale));
    showPicture(renensArrow, Images::pixmap(QStringLiteral(":/images/renensLabel.png"), ratio, scale));
    showPicture(lausanneArrow, Images::pixmap(QStringLiteral(":/images/lausanneLabel.png"), ratio, scale));
    for (QLabel* time : {bigTimeRenens, bigTimeLausanne, smallTimeRenens, smallTimeLausanne})
        time->setFixedWidth(qRound(TimeLabelWidth * scale));
    fitStationButton();
}

int TsolWidget::currentStation() const
{
    return station;
}

TsolInternetLoader* TsolWidget::internetLoader() const
{
    return loader;
}

const Departures& TsolWidget::departures() const
{
    return kept;
}

void TsolWidget::setAutoUpdate(bool on)
{
    autoUpdating = on;
    // Out of reach, the refreshes wait for the service to come back.
    if (on && inReach())
        refreshTimer->start();
    else
        refreshTimer->stop();
}

bool TsolWidget::autoUpdate() const
{
    return autoUpdating;
}

void TsolWidget::setReturnInterval(int ms)
{
    returns.setInterval(ms);
}

bool TsolWidget::inReach() const
{
    return !network || network->reaches(Locations::host(Settings::TransitHost));
}

bool TsolWidget::fetchRunning() const
{
    return state == FetchState::Fetching || state == FetchState::Refreshing || state == FetchState::Retrying;
}

void TsolWidget::onWentOffline(const QString& host)
{
    if (host != Locations::host(Settings::TransitHost))
        return;
    refreshTimer->stop();
    // What the last refresh brought is no longer what the service says now.
    if (state == FetchState::Fresh)
        state = FetchState::Earlier;
    else if (state == FetchState::Refreshing)
        state = FetchState::Fetching;
    showAt(QDateTime::currentDateTime());
}

void TsolWidget::onCameBack(const QString& host)
{
    if (host != Locations::host(Settings::TransitHost))
        return;
    if (state == FetchState::Offline)
        state = FetchState::Earlier;
    if (!autoUpdating) {
        showAt(QDateTime::currentDateTime());
        return;
    }
    refreshTimer->start();
    if (returns.due())
        reloadData();
    else
        showAt(QDateTime::currentDateTime());
}

void TsolWidget::onResult(bool ok)
{
    state = ok ? FetchState::Fresh : FetchState::Failed;
    if (!ok || !loader->readAt().isValid()) {
        showAt(QDateTime::currentDateTime());
        return;
    }
    // A good refresh replaces what was known whole, even with no departure at all.
    kept = Departures{loader->currentStation(), loader->readAt(), loader->towardsRenens(), loader->towardsFlon()};
    if (!DeparturesFile::write(DeparturesFile::path(), kept))
        qCDebug(metroLog, "The departures could not be kept for the next start.");
    // As the pages showed them when they were read; when that was in the minute before this
    // one, the count moves on at once.
    showAt(kept.fetched);
    const qint64 toNextMinute = msToNextMinute(kept.fetched.time()) - kept.fetched.msecsTo(QDateTime::currentDateTime());
    countdownTimer.start(int(qMax<qint64>(toNextMinute, 0)));
}

void TsolWidget::showAt(const QDateTime& now)
{
    const bool known = kept.showableAt(station, now);
    const bool failed = state == FetchState::Failed || state == FetchState::Retrying || state == FetchState::Offline;
    if (failed && !known) {
        showError();
    } else {
        showTimesDisplay();
        const bool shown = fillSides(known ? kept : Departures(), now);
        // Departures that no refresh just brought say when they were fetched; once none is
        // left, there is nothing for the age to speak of.
        const bool aged = state != FetchState::Fresh && state != FetchState::Refreshing;
        showAge(shown && aged ? kept.fetched : QDateTime());
    }
    showStatus();
    describe();
}

void TsolWidget::showTimes(const QVector<QTime>& towardsRenens, const QVector<QTime>& towardsFlon,
                           const QTime& now)
{
    const QDateTime at(QDate::currentDate(), now);
    fillSides(Departures{station, at, towardsRenens, towardsFlon}, at);
    showAge(QDateTime());
    describe();
}

bool TsolWidget::fillSides(const Departures& shown, const QDateTime& now)
{
    const QVector<int> towardsRenens = shown.minutesLeft(shown.towardsRenens, now);
    const QVector<int> towardsFlon = shown.minutesLeft(shown.towardsFlon, now);
    const QString renens = fillSide(bigTimeRenens, smallTimeRenens, towardsRenens);
    const QString flon = fillSide(bigTimeLausanne, smallTimeLausanne, towardsFlon);
    // The arrows that tell the two sides apart are pictures: the description names the ends.
    timesDescription = tr("Towards %1: %2.").arg(TsolInternetLoader::stationName(0), renens) + QLatin1Char(' ')
            + tr("Towards %1: %2.").arg(TsolInternetLoader::stationName(STATION_COUNT - 1), flon);
    return !towardsRenens.isEmpty() || !towardsFlon.isEmpty();
}

void TsolWidget::showAge(const QDateTime& fetched)
{
    if (!fetched.isValid()) {
        ageLabel->clear();
        ageLabel->hide();
        ageDescription.clear();
        return;
    }
    const QString time = QLocale().toString(fetched.toLocalTime().time(), QStringLiteral("HH:mm"));
    const bool offline = state == FetchState::Offline;
    ageLabel->setText(offline ? tr("Offline, as of %1").arg(time) : tr("as of %1").arg(time));
    ageDescription = (offline ? tr("Offline.") + QLatin1Char(' ') : QString()) + tr("Departures as of %1.").arg(time);
    ageLabel->show();
}

QString TsolWidget::fillSide(QLabel* big, QLabel* small, const QVector<int>& minutes)
{
    const auto text = [](int left) { return QString::number(left) + QStringLiteral(" min"); };
    big->setText(minutes.isEmpty() ? tr("---") : text(minutes.at(0)));
    small->setText(minutes.size() < 2 ? tr("---") : text(minutes.at(1)));
    if (minutes.isEmpty())
        return tr("no departure known");
    if (minutes.size() < 2)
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
    if (!ageLabel->isHidden())
        text += QLatin1Char(' ') + ageDescription;
    setAccessibleDescription(text);
}

int TsolWidget::msToNextMinute(const QTime& now)
{
    return MsPerMinute - now.msecsSinceStartOfDay() % MsPerMinute;
}

void TsolWidget::countDown()
{
    showAt(QDateTime::currentDateTime());
    countdownTimer.start(msToNextMinute(QTime::currentTime()));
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
    fitStationButton();
    describe();
    loader->setStation(station);
    Settings::setValue(Settings::MetroStation, station);
    reloadData();
}

void TsolWidget::reloadData()
{
    if (!inReach()) {
        state = FetchState::Offline;
        showAt(QDateTime::currentDateTime());
        return;
    }
    if (state == FetchState::Fresh)
        state = FetchState::Refreshing;
    else if (state == FetchState::Failed)
        state = FetchState::Retrying;
    else if (!fetchRunning())
        state = FetchState::Fetching;
    returns.refreshed();
    showLoading();
    loader->load();
}

void TsolWidget::showDepartures()
{
    showTimesDisplay();
    statusIcon->hideStatus();
    describe();
}

void TsolWidget::showTimesDisplay()
{
    for (QWidget* widget : {static_cast<QWidget*>(bigTimeRenens), static_cast<QWidget*>(smallTimeRenens),
                            static_cast<QWidget*>(bigTimeLausanne), static_cast<QWidget*>(smallTimeLausanne),
                            static_cast<QWidget*>(renensArrow), static_cast<QWidget*>(lausanneArrow)})
        widget->show();
    errorLabel->hide();
}

void TsolWidget::showError()
{
    fillSides(Departures(), QDateTime());
    showAge(QDateTime());
    for (QLabel* label : {bigTimeRenens, smallTimeRenens, bigTimeLausanne, smallTimeLausanne})
        label->hide();
    renensArrow->hide();
    lausanneArrow->hide();
    errorLabel->setText(state == FetchState::Offline ? tr("Offline")
                                                     : tr("Download failed. Please check your connection and retry."));
    errorLabel->show();
    describe();
}

void TsolWidget::showLoading()
{
    statusIcon->showLoading();
    describe();
}

void TsolWidget::showStatus()
{
    // The loading animation stays until the fetch ends; the warning tells that the last refresh
    // failed, over the departures of an earlier one as well.
    if (fetchRunning()) {
        if (!statusIcon->isLoading())
            statusIcon->showLoading();
    } else if (state == FetchState::Failed || state == FetchState::Offline) {
        statusIcon->showWarning();
    } else {
        statusIcon->hideStatus();
    }
}

void TsolWidget::animateStrip()
{
    stripAnimation->stop();
    stripAnimation->setDuration(StripAnimationMs);
    stripAnimation->setStartValue(QPoint(strip->x(), marker->y()));
    stripAnimation->setEndValue(QPoint(marker->x() - qRound(DotSpacing * scale * station), marker->y()));
    stripAnimation->setEasingCurve(QEasingCurve::InOutQuart);
    stripAnimation->start();
}

void TsolWidget::fitStationButton()
{
    const int designed = qRound(StationButtonWidth * scale);
    const bool narrow = width() < qRound(NarrowWidth * scale);
    stationButton->setFixedWidth(narrow ? qMin(designed, stationButton->sizeHint().width()) : designed);
}

void TsolWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // On a card narrower than designed (a phone held upright) the caption, the station button
    // and the status icon in the corner do not fit one row at their designed sizes: the button
    // takes only what its station's name needs, and the icon (placed in the corner by itself,
    // just before) goes to the button's left when the button still reaches into the corner.
    fitStationButton();
    const QRect button(stationButton->pos(), QSize(stationButton->maximumWidth(), stationButton->height()));
    if (statusIcon->geometry().intersects(button))
        statusIcon->move(button.x() - statusIcon->width() - CardSpacing, statusIcon->y());
    marker->move(button.x() + button.width() / 2 - marker->width() / 2, height() / 4);
    strip->move(qRound(StripRightEnd * scale) - strip->width(), marker->y());
    animateStrip();
    stationButton->setFixedHeight(height() / 4);
}
