#pragma once

#include "metro/departures.h"
#include "reminders/departuresource.h"
#include "reminders/remindersdialog.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TsolInternetLoader;

// The leave-now reminders' way to the campus: from the home station (the one chosen in the
// reminders dialog, else the metro card's favourite) to the campus station, with the departure pages of the metro card's loader, counted as the card
// counts them. When a fetch fails, the departures the card keeps stand in while the card would
// show them.
class MetroDepartures : public DepartureSource
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `keptFile`: the metro card's kept departures.
    explicit MetroDepartures(QObject* parent = nullptr, const QString& keptFile = QString());
    ~MetroDepartures() override;

    // Where "now" comes from when a fetch ends; the wall clock unless a test fixes it.
    void setClock(Clock clock);

    LeaveNow::Commute commute() const override;
    void fetch() override;
    std::optional<LeaveNow::Board> board(const QDateTime& now) const override;

    // The station the reminders start from: "reminders/home_station", or when that names no
    // station, the metro card's most picked one.
    static int homeStation();
    // The stations as the reminders dialog offers them, with the metro card's picker.
    static HomeStations homeStations();

    // The departures towards the campus from the station of `departures`, as the metro card
    // counts them at `now`.
    static LeaveNow::Board boardOf(const Departures& departures, const QDateTime& now);

private:
    void onLoadFinished(bool ok);

    std::unique_ptr<TsolInternetLoader> loader;
    QString keptFile;
    Clock clock;
    // The last fetch's departures, or those kept by the card when it failed.
    std::optional<Departures> last;
    bool lastFromFetch = false;
};
