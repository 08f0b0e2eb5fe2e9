/*
 * Compares what each host was last told as with what the reachability says now. A loss is told at
 * once; a return waits in a set until the shared settle timer runs out, and is dropped if the host
 * goes away meanwhile.
 */
#include "platform/networkwatcher.h"

#include "platform/reachability.h"

#include <QStringList>

#include <utility>

NetworkWatcher::NetworkWatcher(Reachability* reachability, QObject* parent, int settleMs)
    : QObject(parent)
    , reachability(reachability)
{
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(settleMs);
    connect(&settleTimer, &QTimer::timeout, this, &NetworkWatcher::tellReturns);
    if (reachability)
        connect(reachability, &Reachability::changed, this, &NetworkWatcher::onChanged);
}

void NetworkWatcher::setSettleMs(int ms)
{
    settleTimer.setInterval(ms);
}

int NetworkWatcher::settleMs() const
{
    return settleTimer.interval();
}

bool NetworkWatcher::reaches(const QString& host)
{
    const bool inReach = !reachability || reachability->reaches(host);
    // Only the first answer is stored. Overwriting it later would hide a change from onChanged(),
    // and its signal would never be sent.
    if (!told.contains(host))
        told.insert(host, inReach);
    return inReach;
}

void NetworkWatcher::onChanged()
{
    QStringList offline;
    bool newReturn = false;
    for (auto it = told.begin(); it != told.end(); ++it) {
        if (!reachability->reaches(it.key())) {
            returning.remove(it.key());
            if (it.value())
                offline.append(it.key());
            it.value() = false;
        } else if (!it.value() && !returning.contains(it.key())) {
            // With 5000 ms, a host back at 0 s and another at 3 s are both told at 8 s, since they
            // share one timer.
            returning.insert(it.key());
            newReturn = true;
        }
    }
    // Each return starts the wait anew: the host just back has to stay for the whole of it.
    if (returning.isEmpty())
        settleTimer.stop();
    else if (newReturn && settleTimer.interval() > 0)
        settleTimer.start();
    // Told once the bookkeeping is done: a card may ask again from its slot.
    for (const QString& host : offline)
        emit wentOffline(host);
    if (newReturn && settleTimer.interval() == 0)
        tellReturns();
}

void NetworkWatcher::tellReturns()
{
    QStringList back;
    for (const QString& host : std::as_const(returning)) {
        if (reachability->reaches(host)) {
            told[host] = true;
            back.append(host);
        }
    }
    // Emptied before the signals, so that a slot that leads back here finds no return to tell
    // twice.
    returning.clear();
    for (const QString& host : back)
        emit cameBack(host);
}
