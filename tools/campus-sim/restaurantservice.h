#pragma once

#include "service.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace CampusSim {

// The campus restaurants' menu feeds: one RSS 2.0 document per restaurant at
// "/Restauration/IntExt/Rest/rss_display.php?restoname=<feed name>" (plain HTTP), written like a
// canteen's export, with today's menus. Some feeds are double-encoded (UTF-8 read as Latin-1 and
// written again), one writes "B\u0153uf" with the ligature, one has a date after each item's
// description. Switches: "http500", "garbage" and "huge" take a feed name (empty clears) whose
// feed then answers 500, random bytes, or a well-formed feed of 20 MB.
class RestaurantService : public Service
{
public:
    static constexpr int FeedCount = 12;

    struct Menu
    {
        QString title;
        QStringList dishes;  // including the price line, as a reader should show them
    };

    // The twelve names the service knows, in the program's restaurant order.
    static QStringList feedNames();
    // Path and query of a feed as the program asks for it (the space percent-encoded).
    static QString feedPath(const QString& feedName);
    // The menus restaurant `index` serves on `day` (correct text, before any encoding).
    static QVector<Menu> menus(int index, QDate day);
    // The document restaurant `index` serves on `day`.
    static QByteArray feed(int index, QDate day);
    // The same padded with further menus to at least `size` bytes.
    static QByteArray paddedFeed(int index, QDate day, qsizetype size);
    static bool isDoubleEncoded(int index);

    QString name() const override;
    bool handles(const Request& request) const override;
    Response respond(const Request& request) override;
    bool setOption(const QString& key, const QString& value) override;

private:
    QString failingFeed;
    QString garbageFeed;
    QString hugeFeed;
};

} // namespace CampusSim
