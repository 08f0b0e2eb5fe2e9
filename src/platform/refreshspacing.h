#pragma once

#include <QElapsedTimer>

// How often a home card may refresh when the network comes back: at most once in its interval,
// counted from its last refresh of any kind (a press, its timer, a return), so that a network
// that keeps coming back does not make it fetch, or log in, again and again.
class RefreshSpacing
{
public:
    explicit RefreshSpacing(int intervalMs);

    void setInterval(int ms);
    // A refresh starts now.
    void refreshed();
    // Whether a return may refresh: none yet, or the last one is an interval old.
    bool due() const;

private:
    int intervalMs;
    QElapsedTimer sinceRefresh;
};
