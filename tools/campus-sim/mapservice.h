#pragma once

#include "service.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace CampusSim {

// The campus map service (plain HTTP): the mobile page "/mobile.php" with its room-search form,
// which starts a session (cookie "PHPSESSID"); the form posted back with a room answers where the
// room is, with a map picture ("/plan.php?room=...") marking it. Pages are sent in Latin-1. A
// search without the page's session gets the room's text but no map.
//
// Switches: "answer" = "normal", "huge" (a result page of about 10 MB), "zeros" (a body of zero
// bytes), "nul" (a zero byte inside the result page, then more page) or "utf8" (the page sent in
// UTF-8); "sessions" = "forget" ends every session handed out so far.
class MapService : public Service
{
public:
    MapService();

    // The rooms the service knows, as it writes them ("CO1", "CE 1 4", "INM200", ...). A search
    // matches them without regard to case and spaces.
    static QStringList rooms();
    // "Bâtiment CO, 1er étage" (French) or "Building CO, 1st floor"; empty for an unknown room.
    static QString roomPlace(const QString& room, bool french = true);
    // The map picture of a known room (PNG), or an empty array.
    static QByteArray planImage(const QString& room);

    // search_input of every search received, in order.
    QStringList searches() const;
    void clearSearches();

    QString name() const override;
    bool handles(const Request& request) const override;
    Response respond(const Request& request) override;
    bool setOption(const QString& key, const QString& value) override;

private:
    enum class Answer { Normal, Huge, Zeros, Nul, Utf8 };

    // The session the request carries, or a new one when it carries none the service knows
    // (`isNew` then true).
    QByteArray session(const Request& request, bool* isNew);
    Response search(const Request& request);
    Response document(const QString& html) const;

    Answer answer = Answer::Normal;
    QHash<QByteArray, QString> sessions;  // session -> its page language, "fr" or "en"
    QStringList searched;
};

} // namespace CampusSim
