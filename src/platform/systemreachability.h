#pragma once

#include "platform/reachability.h"

// The system's reachability through QNetworkInformation, with the backend the system offers
// (NetworkManager's, else any that tells reachability). Only "disconnected" counts as out of
// reach: without a backend, or when it is unsure, the network is taken as there, and a host of
// this machine (the campus simulator's) is always in reach.
class SystemReachability : public Reachability
{
    Q_OBJECT

public:
    explicit SystemReachability(QObject* parent = nullptr);

    bool reaches(const QString& host) const override;

    // Whether a backend was loaded; without one every host is in reach.
    bool hasBackend() const;

private:
    // Whether the backend's changes are passed on as changed().
    mutable bool watching = false;
};
