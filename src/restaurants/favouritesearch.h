#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Which of the user's favourite dishes a day's menu feed serves. A dish is the user's own
// regular expression, searched case-insensitively anywhere in the feed's text, markup
// included.
class FavouriteSearch
{
public:
    explicit FavouriteSearch(const QStringList& dishes);

    // The dishes found in the text, in the order of the favourite list. A dish that is not a
    // valid expression matches nothing; one whose search gives up (PCRE's match limit, hit by
    // catastrophic backtracking) counts as not found.
    QStringList matchesIn(const QString& text) const;

    // The restaurant whose feed holds the most dishes, or -1. A feed without a text is not
    // today's and is passed over. Ties go to the lower index; a feed with no match never
    // wins. `found` gets the winner's dishes.
    int best(const QVector<std::optional<QString>>& feeds, QStringList* found) const;

private:
    QStringList dishes;
    QVector<QRegularExpression> patterns;
};
