// The best-restaurant search over twelve 1 MB feeds with 30 favourite dishes, against a lower
// bound measured in the same run: one read of the twelve files plus one case-insensitive
// QString::indexOf pass per dish and file over the same texts. Prints the ratio and its goal.
#include "benchsetup.h"

#include "restaurants/restaurants.h"
#include "restaurants/restodownloader.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {

// A feed picks from these sixteen names by index. The accented ones are UTF-8 bytes, which is why
// feed() reads them with fromUtf8.
const char* const DISHES[] = {
    "Salade verte", "Potage de l\u00e9gumes", "Steak de boeuf", "Filet de perche", "Lasagne bolognaise",
    "Poulet r\u00f4ti", "Saucisse de veau", "Cordon bleu", "Curry de l\u00e9gumes", "Chili con carne",
    "Frites", "Riz cr\u00e9ole", "Pommes vapeur", "Haricots verts", "Tiramisu", "Mousse au chocolat",
};

// A feed in the canteens' shape, as the downloader stores it, of about `bytes` bytes.
QByteArray feed(int resto, qsizetype bytes)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n"
                                 "<title>Menus du jour</title>\n");
    // The size counts UTF-16 units, not bytes, and is checked before each item, so the text runs
    // past the limit by up to one item and the closing tags.
    for (int item = 0; xml.size() < bytes; ++item) {
        xml += QStringLiteral("<item>\n<title>Menu ") + QString::number(item) + QStringLiteral("</title>\n<description>");
        // Steps of 5 modulo 16 give an item four different dishes: item 0 of restaurant 0 takes
        // indices 0, 5, 10 and 15, so it serves Salade verte, Poulet rôti, Frites and Mousse au
        // chocolat.
        for (int d = 0; d < 4; ++d)
            xml += QString::fromUtf8(DISHES[(item * 3 + d * 5 + resto) % std::size(DISHES)]) + QStringLiteral("&lt;br&gt;\n");
        xml += QStringLiteral("\tCHF ") + QString::number(7 + item % 6) + QStringLiteral(".50</description>\n</item>\n");
    }
    xml += QStringLiteral("</channel>\n</rss>\n");
    // The UTF-8 bytes are read as Latin-1 and encoded again, so an é, two bytes in plain UTF-8, is
    // stored as four.
    return QString::fromLatin1(xml.toUtf8()).toUtf8();
}

// Thirty favourites: a few the feeds serve, most they never do (so every byte is searched),
// some written as patterns.
QStringList favourites()
{
    // The plain indexOf of the lower bound takes "|" and "." literally, so it finds neither
    // pattern and reads each text to its end for them.
    QStringList dishes{"frites", "TIRAMISU", "poulet|dinde", "cordon.bleu"};
    const char* const absent[] = {"fondue", "raclette", "papet vaudois", "malakoff", "tartare", "moules",
                                  "paella", "couscous", "sushi", "burger", "pizza", "gnocchi", "ramen",
                                  "tajine", "risotto", "quiche", "croque", "kebab", "falafel", "tofu",
                                  "polenta", "schnitzel", "goulash", "bortsch", "pho", "dahl"};
    for (const char* dish : absent)
        dishes << QLatin1String(dish);
    return dishes;
}

// Writes to a volatile must be carried out, so the compiler cannot drop the searches whose results
// end up here.
volatile qsizetype sink = 0;

qint64 timeLowerBound(const RestoDownloader& downloader, const QStringList& dishes)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype found = 0;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        QFile file(downloader.restoFilePath(n));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // Each dish adds 0 or 1 per file, and a match at position 0 counts too. A served dish
        // stops at its first hit, while an absent one scans the whole text.
        for (const QString& dish : dishes)
            found += text.indexOf(dish, 0, Qt::CaseInsensitive) >= 0;
    }
    const qint64 elapsed = timer.nsecsElapsed();
    sink = found;
    return elapsed;
}

qint64 timeSearch(RestoDownloader& downloader, const QDate& today)
{
    QElapsedTimer timer;
    timer.start();
    QString name;
    QStringList dishes;
    const bool found = downloader.findBestResto(name, dishes, today);
    // The clock is read before the results go into sink, so only the search itself is timed.
    const qint64 elapsed = timer.nsecsElapsed();
    sink = found + dishes.size();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QTemporaryDir data;
    BenchSetup::useFolder(data);

    const QDate today = QDate::currentDate();
    RestoDownloader downloader;
    qsizetype total = 0;
    for (int n = 0; n < RESTO_COUNT; ++n) {
        QFile file(downloader.restoFilePath(n));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        total += file.write(feed(n, 1024 * 1024));
        QSettings().setValue(RestoDownloader::updateKey(n), today);
    }
    const QStringList dishes = favourites();
    downloader.storeFavDishes(dishes);

    // Interleaved rounds, best of each: both measures see the same machine and a warm cache.
    qint64 boundTime = std::numeric_limits<qint64>::max();
    qint64 searchTime = boundTime;
    for (int round = 0; round < 10; ++round) {
        boundTime = std::min(boundTime, timeLowerBound(downloader, dishes));
        searchTime = std::min(searchTime, timeSearch(downloader, today));
    }
    QString name;
    QStringList found;
    downloader.findBestResto(name, found, today);

    QTextStream out(stdout);
    out << "feeds: " << RESTO_COUNT << " files, " << total << " bytes; " << dishes.size() << " favourite dishes; best: "
        << name << " (" << found.join(QStringLiteral(", ")) << ")\n";
    out << "read + indexOf per dish and file: " << boundTime / 1000 << " us\n";
    out << "findBestResto:                    " << searchTime / 1000 << " us\n";
    const double ratio = double(searchTime) / double(boundTime);
    out << "search / read and plain search: " << QString::number(ratio, 'f', 2) << "x (goal <= 2x) "
        << (ratio <= 2.0 ? "met" : "NOT MET") << '\n';
    return 0;
}
