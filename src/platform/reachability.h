#pragma once

#include <QObject>
#include <QString>

// Whether the services can be reached over the network, as far as this machine knows. The
// home cards hear of it through NetworkWatcher.
class Reachability : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the service at `host` ("host" or "host:port", as the settings hold it) is in reach.
    virtual bool reaches(const QString& host) const = 0;

    // The system's own, for the whole run (see SystemReachability).
    static Reachability* system();

    // Whether `host` is this machine itself (localhost, 127.0.0.0/8, ::1), which no network is
    // needed to reach.
    static bool isThisMachine(const QString& host);

signals:
    // What reaches() says may have changed.
    void changed();
};
