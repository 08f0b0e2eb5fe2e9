#pragma once

#include "metro/favoritestations.h"

#include <QFrame>
#include <QTime>
#include <QVector>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class StatusIcon;
class TsolInternetLoader;

// Home card of the M1 metro: the chosen station on a button, the line drawn as a strip of
// dots that slides the station under a fixed marker, and the minutes to the next two
// departures towards each end of the line. With automatic updating it fetches every 30 s.
class TsolWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 30000;
    static constexpr int StripAnimationMs = 1000;
    // Distance between two station dots of the strip picture.
    static constexpr int DotSpacing = 62;

    TsolWidget(QWidget* parent, bool startAtCampus);

    int currentStation() const;
    TsolInternetLoader* internetLoader() const;

    // Starts or stops the periodic refresh; does not fetch at once.
    void setAutoUpdate(bool on);
    bool autoUpdate() const;

    // Fills both sides from departure times as the card shows them at `now`.
    void showTimes(const QVector<QTime>& towardsRenens, const QVector<QTime>& towardsFlon, const QTime& now);

    // Whole minutes from `now` to a departure given as a time of day: one more than 12 hours
    // back is taken as tomorrow's, one more than 12 hours ahead as yesterday's; a departure
    // that has passed counts 0.
    static int minutesUntil(const QTime& departure, const QTime& now);

public slots:
    void onResult(bool ok);
    void changeStation();
    void reloadData();
    void showDepartures();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showError();
    void showLoading();
    void animateStrip();
    // Returns the side's departures as a screen reader says them.
    QString fillSide(QLabel* big, QLabel* small, const QVector<QTime>& departures, const QTime& now);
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
    QString timesDescription;
};
