#include "restaurants/restodownloader.h"

#include "platform/locations.h"
#include "platform/networkaccess.h"
#include "restaurants/favouritesearch.h"
#include "restaurants/menufeed.h"
#include "restaurants/restaurants.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>

namespace {
const QString FAV_DISHES_KEY = QStringLiteral("fav_dishes");
} // namespace

RestoDownloader::RestoDownloader(QObject* parent)
    : QObject(parent)
    , network(new NetworkAccess)
    , current(-1)
    , target(-1)
    , runState(NeverStarted)
    , favDishes(QSettings().value(FAV_DISHES_KEY).toStringList())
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
    return QStringLiteral("last_resto_") + QString::number(n) + QStringLiteral("_rss_update");
}

bool RestoDownloader::isFresh(int n, const QDate& today) const
{
    return QFile::exists(restoFilePath(n)) && QSettings().value(updateKey(n)).toDate() == today;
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
            if (target == -1)
                emit restoDlEnd();
            return;
        }
        if (!isFresh(current, QDate::currentDate()))
            break;
        qDebug("rss already downloaded");
    }
    qDebug("downloading rss");
    network->get(QNetworkRequest(QUrl(RESTO_FEED_URL() + QLatin1String(RESTO_FEED_NAMES[current]))));
}

void RestoDownloader::downloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug("RestoDownloader::downloadFinished() : reply error");
        downloadNextResto();
        return;
    }

    // Written aside and put in place whole: a failed write keeps the previous feed.
    QSaveFile file(restoFilePath(current));
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug("RestoDownloader::downloadFinished() : file write fail");
        qDebug().noquote() << "Path : " + file.fileName();
        abandonRun();
        return;
    }
    replyData = reply->readAll();
    // The feed's bytes are kept as Latin-1 characters written in UTF-8; the menu browser's
    // accent repair undoes exactly this, so the files read the same as they always have.
    file.write(QString::fromLatin1(replyData).toUtf8());
    if (!file.commit()) {
        qDebug("RestoDownloader::downloadFinished() : file write fail");
        qDebug().noquote() << "Path : " + file.fileName();
        abandonRun();
        return;
    }
    QSettings().setValue(updateKey(current), QDate::currentDate());
    downloadNextResto();
}

void RestoDownloader::abandonRun()
{
    // An unwritable data folder will not fix itself within the run; a later start tries again.
    runState = Finished;
    if (target == -1 || target == current)
        emit restoDlEnd();
}

QStringList RestoDownloader::getFavDishes() const
{
    return favDishes;
}

void RestoDownloader::storeFavDishes(const QStringList& dishes)
{
    favDishes = dishes;
    QSettings().setValue(FAV_DISHES_KEY, favDishes);
    emit favFoodListChanged();
}

bool RestoDownloader::findBestResto(QString& restoName, QStringList& dishes)
{
    return findBestResto(restoName, dishes, QDate::currentDate());
}

bool RestoDownloader::findBestResto(QString& restoName, QStringList& dishes, const QDate& today)
{
    if (favDishes.isEmpty())
        return false;
    QVector<std::optional<QString>> feeds(RESTO_COUNT);
    const QSettings settings;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        if (settings.value(updateKey(n)).toDate() != today)
            continue;
        QFile file(restoFilePath(n));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Searched as the menu browser shows it, accents repaired: the file keeps the feed's
        // bytes as Latin-1 characters, in which a dish typed with an accent never appears.
        QString text = QString::fromUtf8(file.readAll());
        MenuFeed::cleanMenuText(text);
        feeds[n] = text;
    }
    QStringList found;
    const int best = FavouriteSearch(favDishes).best(feeds, &found);
    if (best < 0)
        return false;
    restoName = QString::fromUtf8(RESTO_NAMES[best]);
    dishes = found;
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
