#pragma once

#include "metro/departures.h"
#include "metro/favoritestations.h"
#include "platform/refreshspacing.h"

#include <QDateTime>
#include <QFrame>
#include <QTime>
#include <QTimer>
#include <QVector>

class NetworkWatcher;
class QGridLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class StatusIcon;
class TsolInternetLoader;

// Home card of the M1 metro: the chosen station on a button, the line drawn as a strip of
// dots that slides the station under a fixed marker, and the minutes to the next two
// departures towards each end of the line. It counts down every minute from the departures of
// the last good refresh, which it keeps for the next start and shows with their age when they
// did not come from the refresh just made. With automatic updating it fetches every 30 s while
// the transit service is in reach, and when the service comes back, unless its last fetch is
// more recent than that.
class TsolWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 30000;
    static constexpr int StripAnimationMs = 1000;
    // Distance between two station dots of the strip picture.
    static constexpr int DotSpacing = 62;

    // With `autoUpdate` the card fetches at once and then periodically. Without `network` the
    // transit service is taken as always in reach.
    TsolWidget(QWidget* parent, bool startAtCampus, bool autoUpdate = false, NetworkWatcher* network = nullptr);

    // Draws the card's type and pictures `scale` times their designed size, for a dashboard
    // grown with a large window; 1 is the card as designed.
    void setScale(qreal scale);

    int currentStation() const;
    TsolInternetLoader* internetLoader() const;
    // The departures of the last good refresh, or those kept from an earlier run.
    const Departures& departures() const;

    // Starts or stops the periodic refresh; does not fetch at once.
    void setAutoUpdate(bool on);
    bool autoUpdate() const;
    // The least time from one fetch to the next that a return of the service brings,
    // RefreshIntervalMs unless a test shortens it: a network that keeps coming back brings no
    // more fetches than the periodic refresh.
    void setReturnInterval(int ms);

    // Fills both sides from departure times as the card shows them at `now`.
    void showTimes(const QVector<QTime>& towardsRenens, const QVector<QTime>& towardsFlon, const QTime& now);
    // Shows the departures as they stand at `now`: the minutes left, those that have passed
    // dropped, their age when they did not come from the refresh just made, and the failure
    // text only when no departure is known at all.
    void showAt(const QDateTime& now);

    // From `now` to the start of the next minute of the clock, 1 to 60000 ms.
    static int msToNextMinute(const QTime& now);

public slots:
    void onResult(bool ok);
    void changeStation();
    // A fetch at once; while the service is out of reach, the card says so instead.
    void reloadData();
    void showDepartures();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the departures shown are, and whether a fetch is on its way:
    //
    //   Earlier     -> Fetching    on a refresh; Earlier: kept from an earlier run, or fetched
    //                              before the service last went out of reach
    //   Fresh       -> Refreshing  on a refresh
    //   Failed      -> Retrying    on a refresh
    //   Fetching, Refreshing, Retrying (or Offline, asked for during a fetch)
    //               -> Fresh       on a fetch that succeeded
    //               -> Failed      on one that failed
    //   Fresh       -> Earlier     when the service goes out of reach (Refreshing -> Fetching)
    //   any         -> Offline     on a refresh asked for while the service is out of reach
    //   Offline     -> Earlier     when the service comes back; on a refresh, as Earlier does
    //
    // A refresh during a fetch replaces the fetch and keeps the state.
    enum class FetchState { Earlier, Fresh, Failed, Offline, Fetching, Refreshing, Retrying };

    // The constructor's parts, in the order the card is built.
    void buildPictures(QGridLayout* grid);
    void buildTexts(QGridLayout* grid);
    void buildTimes(QGridLayout* grid);
    void buildLoader();
    // With automatic updating, the first fetch and the periodic refresh, when the service is in
    // reach; else they wait for it to come back.
    void startUpdating();

    bool inReach() const;
    void onWentOffline(const QString& host);
    void onCameBack(const QString& host);
    bool fetchRunning() const;
    void countDown();
    void showError();
    void showLoading();
    void showStatus();
    void animateStrip();
    // The station button's width: as designed, or what its name needs on a narrow card.
    void fitStationButton();
    // Returns the side's departures as a screen reader says them.
    QString fillSide(QLabel* big, QLabel* small, const QVector<int>& minutes);
    // Whether a departure is left to show.
    bool fillSides(const Departures& shown, const QDateTime& now);
    // The line with the time the departures shown were fetched, hidden for an invalid time.
    void showAge(const QDateTime& fetched);
    void showTimesDisplay();
    // Tells assistive technology what the card shows now.
    void describe();

    int station;
    QPushButton* stationButton;
    QLabel* bigTimeRenens;
    QLabel* bigTimeLausanne;
    QLabel* smallTimeRenens;
    QLabel* smallTimeLausanne;
    QLabel* caption;
    QLabel* errorLabel;
    QLabel* ageLabel;
    QLabel* renensArrow;
    QLabel* lausanneArrow;
    QLabel* marker;
    StatusIcon* statusIcon;
    QLabel* stripBand;
    TsolInternetLoader* loader;
    FavoriteStations favorites;
    QTimer* refreshTimer;
    QLabel* strip;
    QPropertyAnimation* stripAnimation;
    qreal scale = 1.0;
    QString timesDescription;
    QString ageDescription;

    NetworkWatcher* network;
    bool autoUpdating;
    FetchState state = FetchState::Earlier;
    RefreshSpacing returns{RefreshIntervalMs};
    Departures kept;
    // Fires at the start of each minute of the clock, re-armed each time so that it never drifts.
    QTimer countdownTimer;
};
