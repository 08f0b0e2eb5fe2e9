#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class QDate;
class NetworkAccess;
class QNetworkReply;

// Keeps a copy of today's menu feed of each campus restaurant in the data folder, fetched one
// at a time in restaurant order, and holds the user's favourite dishes. The main window owns
// the one downloader of the program.
class RestoDownloader : public QObject
{
    Q_OBJECT

public:
    enum State { NeverStarted = 0, Running = 1, Finished = 2 };

    // A day's menus of one restaurant are a few kilobytes; anything past this is no feed, and is
    // refused before it fills the data folder or the search. It bounds the stored file as well
    // as the body received, so that every file written is one the readers take.
    static constexpr qint64 MaxFeedSize = 4 * 1024 * 1024;

    explicit RestoDownloader(QObject* parent = nullptr);
    ~RestoDownloader() override;

    // Starts a run: every restaurant from `first` on (all of them for -1) whose feed is not
    // today's is fetched. restoDlEnd() comes once restaurant `first` is handled (for -1, once
    // the last one is), and the run goes on to the end of the list. Ignored during a run.
    void downloadMenus(int first);

    int state() const;

    // DATA_DIR + "resto_" + n + "_rss.xml"
    QString restoFilePath(int n) const;
    // "last_resto_" + n + "_rss_update": the day that feed file was last written.
    static QString updateKey(int n);
    // Whether restaurant n has a feed of `today`: its file, a regular one (or a link to one)
    // within MaxFeedSize, was written on that day.
    bool isFresh(int n, const QDate& today) const;

    QStringList getFavDishes() const;
    // Replaces the favourite dishes, stores them in "fav_dishes", then favFoodListChanged().
    void storeFavDishes(const QStringList& dishes);

    // The restaurant whose feed of today serves the most favourite dishes: its display name
    // and the dishes found, in the order of the favourite list. False when none serves any.
    // The search reads every feed of the day, on the calling thread.
    bool findBestResto(QString& restoName, QStringList& dishes);
    bool findBestResto(QString& restoName, QStringList& dishes, const QDate& today);
    // The index of that restaurant, or -1.
    int bestRestoIndex();

    // The same search on a worker thread, over the favourite dishes and the feeds of today as
    // they are now; bestRestoFound() brings its result. Only the result of the newest search
    // comes, and none of a search made before the favourite dishes last changed.
    void searchBestResto();

signals:
    void restoDlEnd();
    void favFoodListChanged();
    // Restaurant n's feed has been handled by a run: stored, found fresh, or failed.
    void feedHandled(int n);
    // The run is over; a new one may start.
    void runFinished();
    // The result of searchBestResto(): the restaurant's index and the dishes found there, or
    // -1 and no dish.
    void bestRestoFound(int resto, const QStringList& dishes);

private slots:
    void downloadNextResto();
    void downloadFinished(QNetworkReply* reply);

private:
    // Stores the feed of the current restaurant, then onFeedStored().
    void storeFeed(const QByteArray& body);
    void onFeedStored(bool written);
    QStringList todaysFeedFiles(const QDate& today) const;

    NetworkAccess* network;
    QByteArray replyData;
    int current;
    int target;
    int runState;
    QStringList favDishes;
    // Counts the searches and the changes of the favourite dishes; a result carries the count
    // of its start and is sent only while that is still the count.
    quint64 searchCount = 0;
};
