#pragma once

#include "platform/reachability.h"

// The network as a test says it is. No backend of this machine can be switched off and on by a
// test, so the cards' door to the system's reachability is driven by hand instead.
class FakeReachability : public Reachability
{
public:
    explicit FakeReachability(bool online = true)
        : online(online)
    {
    }

    bool reaches(const QString&) const override { return online; }

    void setOnline(bool on)
    {
        if (on == online)
            return;
        online = on;
        emit changed();
    }

private:
    bool online;
};
