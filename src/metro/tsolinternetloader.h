#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVector>

class WebPage;

// Fetches the departure pages of one M1 station, towards Renens first and then towards
// Lausanne-Flon (a terminus has only the page away from itself), and keeps the next two
// departures of each. It only sequences the pages; DeparturePage reads them.
class TsolInternetLoader : public QObject
{
    Q_OBJECT

public:
    enum Direction { TowardsRenens = 0, TowardsFlon = 1 };

    explicit TsolInternetLoader(QObject* parent);

    // Takes effect at the next load().
    void setStation(int station);
    int currentStation() const;

    // Starts a fetch, replacing one in progress; its end is reported by loadFinished.
    void load();

    // The departures of the last fetch; emptied when the next one starts.
    QVector<QTime> towardsRenens() const;
    QVector<QTime> towardsFlon() const;
    // When the first page of the last fetch was read: the countdowns of both pages are taken
    // from then. Invalid until a page was read.
    QDateTime readAt() const;

    // "/htr.php?ligne=70&sens=..." for a station and a direction.
    static QString departurePath(int station, int direction);

    static QString stationName(int index);
    static QStringList stationList();
    static int stationIndex(const QString& name);

signals:
    // Once per fetch: true when every page of it was loaded and read.
    void loadFinished(bool ok);

private slots:
    void onPageLoadFinished(bool ok, const QString& html);

private:
    QUrl departureUrl() const;
    void endFetch(bool ok);

    int direction = TowardsFlon;
    int station = 0;
    WebPage* webView;
    QVector<QTime> renensDepartures;
    QVector<QTime> flonDepartures;
    QDateTime firstPageRead;
};
