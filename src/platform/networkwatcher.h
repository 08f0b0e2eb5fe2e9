#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class Reachability;

// The home cards' one watch over the network. For each service host a card has asked about, it
// tells at once when the host goes out of reach, and tells its return only once the host has
// stayed in reach for a while: a network that flaps comes back once, not at every flap.
class NetworkWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int SettleMs = 5000;

    // Without `reachability` every host is always in reach.
    explicit NetworkWatcher(Reachability* reachability, QObject* parent = nullptr, int settleMs = SettleMs);

    // How long a host must stay in reach before its return is told; 0 tells it at once.
    void setSettleMs(int ms);
    int settleMs() const;

    // Whether the service at `host` ("host" or "host:port", as the settings hold it) can be
    // reached now. The first question about a host starts watching it; the first question of
    // all may load the system's reachability backend, which is why a card asks only when it has
    // something to fetch.
    bool reaches(const QString& host);

signals:
    void wentOffline(const QString& host);
    // `host` is back in reach, and has stayed so for settleMs().
    void cameBack(const QString& host);

private:
    void onChanged();
    void tellReturns();

    Reachability* reachability;
    // Every host asked about, with whether it was last told as in reach.
    QHash<QString, bool> told;
    // The hosts back in reach whose return is not told yet: it is, once settleTimer runs out.
    QSet<QString> returning;
    QTimer settleTimer;
};
