#include "restaurants/favouritesearch.h"

FavouriteSearch::FavouriteSearch(const QStringList& dishes)
    : dishes(dishes)
{
    patterns.reserve(dishes.size());
    for (const QString& dish : dishes) {
        QRegularExpression pattern(dish, QRegularExpression::CaseInsensitiveOption);
        // Compiled once here, not again for every feed.
        pattern.optimize();
        patterns.append(pattern);
    }
}

QStringList FavouriteSearch::matchesIn(const QString& text) const
{
    QStringList found;
    for (int i = 0; i < patterns.size(); ++i) {
        // An invalid pattern never matches; neither does a search that PCRE abandons at its
        // match limit, so a pathological pattern costs a bounded time and finds nothing.
        if (patterns.at(i).isValid() && patterns.at(i).match(text).hasMatch())
            found.append(dishes.at(i));
    }
    return found;
}

int FavouriteSearch::best(const QVector<std::optional<QString>>& feeds, QStringList* found) const
{
    int bestIndex = -1;
    qsizetype bestCount = 0;
    for (int n = 0; n < feeds.size(); ++n) {
        if (!feeds.at(n))
            continue;
        const QStringList matches = matchesIn(*feeds.at(n));
        if (matches.size() > bestCount) {
            bestCount = matches.size();
            bestIndex = n;
            if (found)
                *found = matches;
        }
    }
    return bestIndex;
}
