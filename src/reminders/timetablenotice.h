#pragma once

#include "schedule/event.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class DesktopNotifications;
class Schedule;
class TimetableChange;

// Says what an import changed in the coming days (see TimetableChange), once, as one
// notification: the change itself, or a count and a line for each of the first few. A first
// import, which replaces an empty timetable, says nothing; neither does one while the setting
// "reminders/timetable_changes" is off. A notification the service did not take is sent again
// when a service comes, on the same day only.
class TimetableNotice : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The most changes a notification names one by one; the rest are counted.
    static constexpr int MostLines = 5;

    struct Text
    {
        QString summary;
        QString body;
    };

    TimetableNotice(const Schedule* schedule, DesktopNotifications* notifications, QObject* parent);

    // Where "now" comes from; the wall clock unless a test fixes it.
    void setClock(Clock clock);

    // The notification of `changes` (at least one) found at `now`, in the program's language and
    // its locale's names of days and times.
    static Text compose(const QVector<TimetableChange>& changes, const QDateTime& now);
    // One change, as a line: "Analyse II, Tuesday 10:15: now in CO 2 (was CO 1)".
    static QString line(const TimetableChange& change, const QDate& today);

    // Each import's notification has its own key, so that a later one does not take an earlier
    // one off the screen.
    static bool isNotificationKey(const QString& key);
    // The day of the first change that the notification under `key` names; null for a key of
    // another notification.
    QDate firstDay(const QString& key) const;

private:
    void onReplaced(const QVector<Event>& before);
    void onShown(const QString& key);
    void onFailed(const QString& key);
    void onServiceAppeared();

    struct Unsent
    {
        Text text;
        QDate day;
    };

    const Schedule* schedule;
    DesktopNotifications* notifications;
    Clock clock;
    int sent = 0;
    QHash<QString, QDate> firstDays;
    // The notifications sent and not yet taken, and those the service failed to take.
    QHash<QString, Unsent> sending;
    QHash<QString, Unsent> failed;
};
