/*
 * An unstarted timer counts as due; each refreshed() restarts the count that due() compares with
 * the interval.
 */
#include "platform/refreshspacing.h"

RefreshSpacing::RefreshSpacing(int intervalMs)
    : intervalMs(intervalMs)
{
}

void RefreshSpacing::setInterval(int ms)
{
    intervalMs = ms;
}

void RefreshSpacing::refreshed()
{
    sinceRefresh.start();
}

bool RefreshSpacing::due() const
{
    return !sinceRefresh.isValid() || sinceRefresh.elapsed() >= intervalMs;
}
