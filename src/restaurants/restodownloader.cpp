#include "restaurants/restodownloader.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "platform/settings.h"
#include "platform/wholefile.h"
#include "restaurants/favouritesearch.h"
#include "restaurants/logging.h"
#include "restaurants/menufeed.h"
#include "restaurants/restaurants.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>

namespace {


struct BestResto
{
    int resto = -1;
    QStringList dishes;
};

// The favourite search over the feed files named, an empty name standing for a restaurant
// without a feed of today. It touches nothing but its arguments and those files, so that it
// may run on any thread.
BestResto searchFeeds(const QStringList& favourites, const QStringList& feedFiles)
{
    BestResto best;
    if (favourites.isEmpty())
        return best;
    QVector<std::optional<QString>> feeds(feedFiles.size());
    for (qsizetype n = 0; n < feedFiles.size(); ++n) {
        if (feedFiles.at(n).isEmpty())
            continue;
        const std::optional<QByteArray> content = WholeFile::read(feedFiles.at(n), RestoDownloader::MaxFeedSize);
        if (!content)
            continue;
        // Searched as the menu browser shows it, accents repaired: the file keeps the feed's
        // bytes as Latin-1 characters, in which a dish typed with an accent never appears.
        QString text = QString::fromUtf8(*content);
        MenuFeed::cleanMenuText(text);
        feeds[n] = text;
    }
    best.resto = FavouriteSearch(favourites).best(feeds, &best.dishes);
    return best;
}

} // namespace

RestoDownloader::RestoDownloader(QObject* parent)
    : QObject(parent)
    , network(new NetworkAccess)
    , current(-1)
    , target(-1)
    , runState(NeverStarted)
    , favDishes(Settings::value(Settings::FavouriteDishes))
{
    network->setMaxBodySize(MaxFeedSize);
    connect(network, &QNetworkAccessManager::finished, this, &RestoDownloader::downloadFinished);
}

RestoDownloader::~RestoDownloader()
{
    // A reply aborted while the manager goes must not come back into a half-destroyed run.
    network->disconnect(this);
    delete network;
}

void RestoDownloader::downloadMenus(int first)
{
    if (runState == Running)
        return;
    target = first < 0 ? -1 : first;
    runState = Running;
    current = target < 0 ? -1 : target - 1;
    downloadNextResto();
}

int RestoDownloader::state() const
{
    return runState;
}

QString RestoDownloader::restoFilePath(int n) const
{
    return Locations::dataDir() + QStringLiteral("resto_") + QString::number(n) + QStringLiteral("_rss.xml");
}

QString RestoDownloader::updateKey(int n)
{
    return Settings::restaurantFeedDate(n).name;
}

bool RestoDownloader::isFresh(int n, const QDate& today) const
{
    // What the readers would refuse is no feed of today, and is fetched again.
    const QFileInfo file(restoFilePath(n));
    return file.isFile() && file.size() <= MaxFeedSize && Settings::value(Settings::restaurantFeedDate(n)) == today;
}

void RestoDownloader::downloadNextResto()
{
    // Each step either sends one request or moves on at once, so a whole run over fresh feeds
    // is a plain loop rather than a recursion twelve deep.
    for (;;) {
        if (target >= 0 && target == current)
            emit restoDlEnd();
        ++current;
        if (current >= RESTO_COUNT) {
            runState = Finished;
            // Nothing of the run is read after these: a listener may start the next run at once.
            if (target == -1)
                emit restoDlEnd();
            emit runFinished();
            return;
        }
        if (!isFresh(current, QDate::currentDate()))
            break;
        qCDebug(restaurantsLog, "rss already downloaded");
        emit feedHandled(current);
    }
    qCDebug(restaurantsLog, "downloading rss");
    network->get(QNetworkRequest(QUrl(RESTO_FEED_URL() + QLatin1String(RESTO_FEED_NAMES[current]))));
}

void RestoDownloader::downloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    // Either failure leaves the restaurant's file and date as they were, so that it is not taken
    // for today's; the run goes on, as the other feeds may still come and be stored.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(restaurantsLog, "RestoDownloader::downloadFinished() : reply error");
        emit feedHandled(current);
        downloadNextResto();
        return;
    }
    storeFeed(reply->readAll());
}

void RestoDownloader::storeFeed(const QByteArray& body)
{
    replyData = body;
    const QString path = restoFilePath(current);
    // A save writes through a link into whatever it names, and renames its file over a pipe or a
    // device as readily as over a file: only a regular file, a link to one, or nothing is replaced.
    const QFileInfo place(path);
    // The feed's bytes are kept as Latin-1 characters written in UTF-8; the menu browser's
    // accent repair undoes exactly this, so the files read the same as they always have. Each
    // byte above 0x7F takes two, hence the second look at the size.
    const QByteArray stored = QString::fromLatin1(replyData).toUtf8();
    if ((!place.isFile() && (place.exists() || place.isSymLink())) || stored.size() > MaxFeedSize) {
        onFeedStored(false);
        return;
    }
    // A save waits until its file is on the disk, which on a phone's storage, twelve times in a
    // run, is long enough to be felt: the write runs aside while the interface and the other
    // cards' pages go on. The run waits for it, one feed at a time as ever; should the
    // downloader be gone by then, the answer is dropped on the interface thread.
    const QPointer<RestoDownloader> self(this);
    QThreadPool::globalInstance()->start([self, path, stored] {
        const bool written = WholeFile::write(path, stored);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, written] {
                if (self)
                    self->onFeedStored(written);
            },
            Qt::QueuedConnection);
    });
}

void RestoDownloader::onFeedStored(bool written)
{
    if (written) {
        Settings::setValue(Settings::restaurantFeedDate(current), QDate::currentDate());
    } else {
        qCDebug(restaurantsLog, "RestoDownloader::downloadFinished() : file write fail");
        qCDebug(restaurantsLog).noquote() << "Path : " + restoFilePath(current);
    }
    emit feedHandled(current);
    downloadNextResto();
}

QStringList RestoDownloader::getFavDishes() const
{
    return favDishes;
}

void RestoDownloader::storeFavDishes(const QStringList& dishes)
{
    favDishes = dishes;
    // A search still going on looks for the dishes of before: its result is not sent.
    ++searchCount;
    Settings::setValue(Settings::FavouriteDishes, favDishes);
    emit favFoodListChanged();
}

QStringList RestoDownloader::todaysFeedFiles(const QDate& today) const
{
    QStringList files;
    for (int n = 0; n < RESTO_COUNT; ++n)
        files << (Settings::value(Settings::restaurantFeedDate(n)) == today ? restoFilePath(n) : QString());
    return files;
}

bool RestoDownloader::findBestResto(QString& restoName, QStringList& dishes)
{
    return findBestResto(restoName, dishes, QDate::currentDate());
}

bool RestoDownloader::findBestResto(QString& restoName, QStringList& dishes, const QDate& today)
{
    const BestResto best = searchFeeds(favDishes, todaysFeedFiles(today));
    if (best.resto < 0)
        return false;
    restoName = QString::fromUtf8(RESTO_NAMES[best.resto]);
    dishes = best.dishes;
    return true;
}

int RestoDownloader::bestRestoIndex()
{
    QString name;
    QStringList dishes;
    if (!findBestResto(name, dishes))
        return -1;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        if (name == QString::fromUtf8(RESTO_NAMES[n]))
            return n;
    }
    return -1;
}

void RestoDownloader::searchBestResto()
{
    const quint64 search = ++searchCount;
    // The settings and the dishes are read here, on the interface thread; the worker gets copies.
    const QStringList favourites = favDishes;
    const QStringList feedFiles = todaysFeedFiles(QDate::currentDate());
    // The downloader may be gone when the search ends: the result goes back through the
    // application, and the guarded pointer is looked at only there, on the interface thread.
    const QPointer<RestoDownloader> self(this);
    QThreadPool::globalInstance()->start([self, search, favourites, feedFiles] {
        qCDebug(restaurantsLog, "searching today's feeds for the favourite dishes");
        const BestResto best = searchFeeds(favourites, feedFiles);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, search, best] {
                if (self && self->searchCount == search)
                    emit self->bestRestoFound(best.resto, best.dishes);
            },
            Qt::QueuedConnection);
    });
}
