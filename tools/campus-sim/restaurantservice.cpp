/*
 * Serves each canteen's menus of the day as an RSS feed, generated from fixed lists of dishes. A
 * request names its restaurant, the name becomes an index, and that index decides both the menus
 * and the quirks of the feed: double encoding, a ligature, a late date or the way markup is
 * wrapped. Menus depend on nothing but index and day, so repeated requests on one day agree. Three
 * options can make a chosen feed fail, turn to garbage or grow huge.
 */
#include "restaurantservice.h"

#include "request.h"
#include "response.h"

#include <QLocale>
#include <QUrl>

#include <iterator>

namespace CampusSim {

namespace {

// A position here is the index used throughout, so ChannelTitles must keep the same order, and the
// index tests in doubleEncoded(), hasLigature() and dateAfterDescription() have to follow any
// reordering.
const char* const FeedNames[RestaurantService::FeedCount] = {
    "LE CORBUSIER", "PARMENTIER", "LE VINCI", "LE COPERNIC", "LA TABLE DE VALLOTTON",
    "CAFETERIA BC", "CAFETERIA MX", "ESPLANADE", "LE GIACOMETTI", "ATLANTIDE",
    "CAFETERIA HODLER", "ORNITHORYNQUE",
};

const char* const ChannelTitles[RestaurantService::FeedCount] = {
    "Restaurant Le Corbusier", "Restaurant Le Parmentier", "Restaurant Le Vinci", "Restaurant Le Copernic",
    "La Table de Vallotton", "Caf\u00e9t\u00e9ria BC", "Caf\u00e9t\u00e9ria MX", "Caf\u00e9t\u00e9ria L'Esplanade",
    "Caf\u00e9t\u00e9ria Giacometti", "Caf\u00e9t\u00e9ria Atlantide", "Caf\u00e9t\u00e9ria Hodler",
    "L'Ornithorynque",
};

const char* const PathPrefix = "/Restauration/IntExt/Rest/rss_display.php";

// Only letters whose double encoding the program knows how to repair appear in the dishes
// (no a or i with a circumflex, no a with a grave accent, no c cedilla), since any feed may be
// double-encoded.
const char* const Starters[] = {
    "Salade verte", "Potage de l\u00e9gumes", "Cr\u00e8me de courge", "Salade m\u00eal\u00e9e",
    "Salade de carottes", "Bouillon aux vermicelles", "Tomates mozzarella",
};
const char* const Mains[] = {
    "Steak de boeuf", "Filet de perche meuni\u00e8re", "Lasagne bolognaise", "Poulet r\u00f4ti",
    "Saucisse de veau", "R\u00f6sti au fromage", "Cordon bleu", "Pav\u00e9 de saumon",
    "Curry de l\u00e9gumes", "Escalope de dinde", "Chili con carne", "Raviolis ricotta \u00e9pinards",
};
const char* const Sides[] = {
    "Frites", "Riz cr\u00e9ole", "Nouilles saut\u00e9es", "Pommes vapeur", "Haricots verts", "Ma\u00efs grill\u00e9",
    "Pur\u00e9e de pommes de terre", "L\u00e9gumes du march\u00e9",
};
const char* const Veggies[] = {
    "Gratin de l\u00e9gumes", "Gratin d\u2019aubergines", "Tofu grill\u00e9", "Risotto aux champignons", "Falafels, sauce tahin\u00e9",
    "Quiche aux poireaux",
};
const char* const Desserts[] = {
    "Tiramisu", "Mousse au chocolat", "Salade de fruits", "Cr\u00e8me br\u00fbl\u00e9e", "Tarte aux pommes",
};

template <std::size_t N>
QString pick(const char* const (&pool)[N], qint64 seed)
{
    // The seed must not be negative, since a negative remainder would turn into a huge index. With
    // a pool of 7, seed 16 picks entry 2.
    return QString::fromUtf8(pool[std::size_t(seed % qint64(N))]);
}

bool doubleEncoded(int index)
{
    // These are "LE VINCI" and "ATLANTIDE".
    return index == 2 || index == 9;
}

bool hasLigature(int index)
{
    return index == 1;
}

bool dateAfterDescription(int index)
{
    return index == 4;
}

// How a description is written: the dishes joined by "<br>" and line feeds the way the
// canteens' export does it, an empty line ("<br>\n<br>") after the starter, a tab before the
// price.
QString description(const RestaurantService::Menu& menu)
{
    QString text = QStringLiteral("\n<br>");
    for (int i = 0; i < menu.dishes.size(); ++i) {
        const QString& dish = menu.dishes.at(i);
        // The price is known just by being the last entry, so menus() must append it after all the
        // dishes. For a starter, a main and a price, the starter is followed by an empty line, the
        // main by a single break, and the tab stands directly before the price.
        if (i == menu.dishes.size() - 1)
            text += QLatin1Char('\t');
        text += dish;
        if (i == 0)
            text += QStringLiteral("<br>\n<br>\n");
        else if (i < menu.dishes.size() - 1)
            text += QStringLiteral("<br>\n");
    }
    return text + QStringLiteral("\n<br>");
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QStringList RestaurantService::feedNames()
{
    QStringList names;
    for (const char* name : FeedNames)
        names << QLatin1String(name);
    return names;
}

QString RestaurantService::feedPath(const QString& feedName)
{
    // A space in the name becomes "%20", as in "LE%20VINCI"; respond() gets it back decoded
    // through queryValue().
    return QLatin1String(PathPrefix) + QStringLiteral("?restoname=")
           + QString::fromLatin1(QUrl::toPercentEncoding(feedName));
}

QVector<RestaurantService::Menu> RestaurantService::menus(int index, QDate day)
{
    QVector<Menu> result;
    if (index < 0 || index >= FeedCount)
        return result;
    // The same day always gives the same menus, and every restaurant its own.
    const qint64 seed = day.toJulianDay() * 7 + index * 5;
    // Between 2 and 4 menus, for example 3 for index 4. With at least two, the first is never the
    // vegetarian one, so its second dish is a main that the ligature step at the end can replace.
    const int count = 2 + index % 3;
    for (int m = 0; m < count; ++m) {
        Menu menu;
        const qint64 s = seed + m * 3;
        const bool vegetarian = m == count - 1;
        menu.title = vegetarian ? QStringLiteral("Menu v\u00e9g\u00e9tarien") : QStringLiteral("Menu %1").arg(m + 1);
        menu.dishes << pick(Starters, s);
        if (vegetarian) {
            menu.dishes << pick(Veggies, s) + QStringLiteral(" (V)");
        } else {
            // The seed for mains grows by 4 from menu to menu (3 from s, 1 from m). At most three
            // menus have meat or fish, giving offsets 0, 4 and 8 in a pool of 12, so no main
            // appears twice on one day.
            QString main = pick(Mains, s + m);
            if (hasLigature(index) && main.startsWith(QLatin1String("Steak de boeuf")))
                main = QStringLiteral("Steak de b\u0153uf");
            menu.dishes << main << pick(Sides, s + 1);
        }
        if (m == 0)
            menu.dishes << pick(Desserts, s);
        // Counted in hundredths of a franc, from 700 to 1100 in steps of 50, with the second price
        // 250 higher. A remainder of 3 gives 850, written "CHF 8.50 / 11.00".
        const int price = 700 + 50 * int((s + m) % 9);
        menu.dishes << QStringLiteral("CHF %1.%2 / %3.%4")
                               .arg(price / 100)
                               .arg(price % 100, 2, 10, QLatin1Char('0'))
                               .arg((price + 250) / 100)
                               .arg((price + 250) % 100, 2, 10, QLatin1Char('0'));
        result << menu;
    }
    // Every feed that has a ligature serves the dish it is known for.
    if (hasLigature(index))
        result.first().dishes[1] = QStringLiteral("B\u0153uf bourguignon");
    return result;
}

QByteArray RestaurantService::feed(int index, QDate day)
{
    // Unlike menus(), this reads the table without a range check, so callers must pass an index
    // from 0 to FeedCount - 1.
    const QString channel = QString::fromUtf8(ChannelTitles[index]);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n");
    xml += QStringLiteral("<title>") + escaped(channel) + QStringLiteral(" - Menus du jour</title>\n");
    xml += QStringLiteral("<link>http://restauration.campus.example/</link>\n");
    xml += QStringLiteral("<description>Les menus du ") + day.toString(QStringLiteral("dd.MM.yyyy"))
           + QStringLiteral("</description>\n<language>fr</language>\n");
    // The C locale gives the English day and month names that RSS dates use, whatever the system's
    // language.
    const QString pubDate = QLocale::c().toString(day, QStringLiteral("ddd, dd MMM yyyy")) + QStringLiteral(" 10:30:00 +0100");
    for (const Menu& menu : menus(index, day)) {
        xml += QStringLiteral("<item>\n<title>") + escaped(menu.title) + QStringLiteral("</title>\n");
        // Half of the feeds escape the markup of the description, the other half wrap it.
        if (index % 2 == 0)
            xml += QStringLiteral("<description>") + escaped(description(menu)) + QStringLiteral("</description>\n");
        else
            xml += QStringLiteral("<description><![CDATA[") + description(menu) + QStringLiteral("]]></description>\n");
        if (dateAfterDescription(index))
            xml += QStringLiteral("<pubDate>") + pubDate + QStringLiteral("</pubDate>\n");
        xml += QStringLiteral("</item>\n");
    }
    xml += QStringLiteral("</channel>\n</rss>\n");

    QByteArray bytes = xml.toUtf8();
    // Each UTF-8 byte is taken for a Latin-1 character and encoded once more: "é", the bytes C3
    // A9, becomes C3 83 C2 A9. ASCII text, including all the tags, stays the same.
    if (doubleEncoded(index))
        bytes = QString::fromLatin1(bytes).toUtf8();
    return bytes;
}

QByteArray RestaurantService::paddedFeed(int index, QDate day, qsizetype size)
{
    QByteArray bytes = feed(index, day);
    const QByteArray end = "</channel>\n</rss>\n";
    // This relies on feed() ending with exactly these bytes. Double encoding does not alter them,
    // so it holds for those feeds too.
    bytes.chop(end.size());
    const QByteArray item = "<item>\n<title>Menu du jour</title>\n<description>Salade&lt;br&gt;\nSteak&lt;br&gt;\n"
                            "Frites&lt;br&gt;\n\tCHF 8.50</description>\n</item>\n";
    bytes.reserve(size + item.size() + end.size());
    // Filler items are added whole, so the result ends somewhat above `size`; a feed that is
    // already long enough gets none. They are plain ASCII and need no double encoding.
    while (bytes.size() < size)
        bytes += item;
    return bytes + end;
}

bool RestaurantService::isDoubleEncoded(int index)
{
    return doubleEncoded(index);
}

QString RestaurantService::name() const
{
    return QStringLiteral("restaurants");
}

bool RestaurantService::handles(const Request& request) const
{
    // The decoded path is compared, so escaped spellings match as well, but requests arriving over
    // HTTPS are left alone.
    return !request.secure && request.decodedPath() == QLatin1String(PathPrefix);
}

Response RestaurantService::respond(const Request& request)
{
    if (request.method != "GET" && request.method != "HEAD")
        return Response::methodNotAllowed("GET, HEAD");
    const QString feedName = request.queryValue(QStringLiteral("restoname"));
    // A request without "restoname" gives a null string, which equals an unset option; the
    // emptiness test keeps such a request from failing. These checks come before the name is
    // looked up, so they also work for a name that is not in the table.
    if (!failingFeed.isEmpty() && feedName == failingFeed)
        return Response::serverError();
    if (!garbageFeed.isEmpty() && feedName == garbageFeed)
        return Response::garbage();
    const int index = feedNames().indexOf(feedName);
    // No emptiness test is needed here, because an index of 0 or more already means a real name.
    if (index >= 0 && feedName == hugeFeed)
        return Response::bytes(paddedFeed(index, QDate::currentDate(), 20 * 1024 * 1024), "application/rss+xml; charset=UTF-8");
    if (index < 0) {
        // The export answers an unknown restaurant with a channel that has no menu.
        return Response::bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n"
                               "<title>Menus du jour</title>\n</channel>\n</rss>\n",
                               "application/rss+xml; charset=UTF-8");
    }
    return Response::bytes(feed(index, QDate::currentDate()), "application/rss+xml; charset=UTF-8");
}

bool RestaurantService::setOption(const QString& key, const QString& value)
{
    // Each option holds one feed name, compared exactly. Setting another name replaces it, and an
    // empty value switches the behaviour off.
    if (key == QLatin1String("http500")) {
        failingFeed = value;
        return true;
    }
    if (key == QLatin1String("garbage")) {
        garbageFeed = value;
        return true;
    }
    if (key == QLatin1String("huge")) {
        hugeFeed = value;
        return true;
    }
    return false;
}

} // namespace CampusSim
