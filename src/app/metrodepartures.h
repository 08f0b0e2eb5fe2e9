#pragma once

#include "reminders/departuresource.h"

#include <memory>

class TsolInternetLoader;

// The leave-now reminders' way to the campus: from the metro card's favourite station to the
// campus station, with the departure pages of the metro card's loader.
class MetroDepartures : public DepartureSource
{
    Q_OBJECT

public:
    explicit MetroDepartures(QObject* parent = nullptr);
    ~MetroDepartures() override;

    LeaveNow::Commute commute() const override;
    void fetch() override;

    static LeaveNow::Commute commuteFrom(int station);
    // The loader's direction from `station` towards the campus station.
    static int directionTowardsCampus(int station);

private:
    void onLoadFinished(bool ok);

    std::unique_ptr<TsolInternetLoader> loader;
};
