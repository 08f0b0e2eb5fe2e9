#pragma once

#include "import/importchoices.h"
#include "import/scheduleinternetloader.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class DesktopNotifications;
class NetworkWatcher;
class Schedule;

// Imports the timetable again by itself, with "Auto update" on and the choices of the last
// import known: at start when the last import is older than StartAgeSecs (or its time is not
// known), then a day after the last import while the program runs. It walks the card's import with
// the remembered choices, no dialog, and replaces the timetable (less the user's removals) only
// after the whole walk. A failed one is tried again after the retry delay, and at once when the
// timetable's host comes back in reach. A section or class the report no longer lists stops it
// for the run, with one notice through the desktop's notifications.
class TimetableUpdater : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // At start (and until the start's import succeeded): how old the last import may be.
    static constexpr qint64 StartAgeSecs = 20 * 3600;
    // After that: the next one comes a day after the last.
    static constexpr qint64 DayAgeSecs = 24 * 3600;
    // A failed one is tried again within the hour.
    static constexpr int RetryMs = 30 * 60 * 1000;
    // The longest it waits before it looks at the wall clock again: a timer counts the time the
    // machine runs, not the time it sleeps.
    static constexpr int CheckIntervalMs = 15 * 60 * 1000;

    // The key of its notice, for DesktopNotifications.
    static QString noticeKey();

    // Whether an import is due at `now`: the last one is unknown, older than `maxAgeSecs`, or
    // later than `now` (a clock set back, a hand-written time).
    static bool isDue(const QDateTime& lastImport, const QDateTime& now, qint64 maxAgeSecs);

    // `loader` is the card's, so that the user's import and this one never walk at once.
    // `network` may be null: the host is then always in reach.
    TimetableUpdater(Schedule* schedule, ScheduleInternetLoader* loader, NetworkWatcher* network, bool autoUpdate,
                     QObject* parent);

    // Where the notice goes; without one it is a debug line only.
    void setNotifications(DesktopNotifications* notifications);
    // Where "now" comes from; the wall clock (UTC) unless a test fixes it.
    void setClock(Clock clock);
    void setRetryMs(int ms);

    // Turned on, it looks again as at start.
    void setAutoUpdate(bool on);

public slots:
    // The first look, from the event loop: the window is built and shown before the web engine
    // starts.
    void start();
    // Imports again now if it is due, and waits for the next moment to look.
    void check();

signals:
    // The notice that the class is no longer listed was pressed.
    void importRequested();

private:
    void onReimportFinished(ScheduleInternetLoader::Outcome outcome);
    void onCameBack(const QString& host);
    void onNoticeActivated(const QString& key);
    // Wakes at `when`, or after CheckIntervalMs at the latest.
    void wakeAt(const QDateTime& when);
    void tellNotListed(const QString& className);

    Schedule* schedule;
    ScheduleInternetLoader* loader;
    NetworkWatcher* network;
    QPointer<DesktopNotifications> notifications;
    Clock clock;
    int retryMs = RetryMs;
    bool autoUpdate;
    bool started = false;
    bool walking = false;
    qint64 maxAgeSecs = StartAgeSecs;
    // After a failure: the next try waits until then, unless the host comes back first.
    QDateTime retryAt;
    // The host was out of reach when an import was due.
    bool waitingForNetwork = false;
    // What the walk under way was asked for.
    ImportChoices walkingWith;
    // The choices the report no longer listed in this run: tried no more, until an import
    // succeeds after all (the last import's time moves on from notListedLastImport).
    ImportChoices notListed;
    QDateTime notListedLastImport;
    QTimer wake;
};
