#include "reminders/timetablenotice.h"

#include "platform/desktopnotifications.h"
#include "reminders/logging.h"
#include "reminders/remindersettings.h"
#include "schedule/schedule.h"
#include "schedule/timetablechange.h"

#include <QLocale>
#include <QStringList>

#include <utility>

namespace {

const QString KeyPrefix = QStringLiteral("timetable-changes|");

// A weekday names the day within the coming week only: further on, or earlier, it would be
// taken for the nearest day of that name.
QString dayOf(const QDate& day, const QDate& today)
{
    const qint64 ahead = today.daysTo(day);
    if (ahead >= 0 && ahead < 7)
        return QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat);
    //: How a day further than a week away reads in a change of the timetable (QLocale's date
    //: pattern): "Tuesday 19 March" in English.
    return QLocale().toString(day, TimetableNotice::tr("dddd d MMMM"));
}

QString timeOf(const QTime& time)
{
    return QLocale().toString(time, QLocale::ShortFormat);
}

QString when(const QDateTime& moment, const QDate& today)
{
    //: A day and a time of day, as a change of the timetable names them: "Tuesday 10:15".
    return TimetableNotice::tr("%1 %2").arg(dayOf(moment.date(), today), timeOf(moment.time()));
}

QString rooms(const QStringList& locations)
{
    QStringList named;
    for (const QString& location : locations) {
        if (!location.trimmed().isEmpty())
            named.append(location);
    }
    return named.join(QStringLiteral(", "));
}

QString roomChange(const TimetableChange& change)
{
    const QString was = rooms(change.before.locations);
    const QString is = rooms(change.after.locations);
    if (is.isEmpty())
        return TimetableNotice::tr("no room given any more (was %1)").arg(was);
    if (was.isEmpty())
        return TimetableNotice::tr("now in %1").arg(is);
    return TimetableNotice::tr("now in %1 (was %2)").arg(is, was);
}

QString move(const TimetableChange& change, const QDate& today)
{
    const Event& was = change.before;
    const Event& is = change.after;
    if (was.start.date() != is.start.date())
        return TimetableNotice::tr("moved to %1", "another day and time").arg(when(is.start, today));
    if (was.start.time() != is.start.time())
        return TimetableNotice::tr("moved to %1", "another time of the same day").arg(timeOf(is.start.time()));
    return TimetableNotice::tr("now ends at %1").arg(timeOf(is.end.time()));
}

QString what(const TimetableChange& change, const QDate& today)
{
    switch (change.kind) {
    case TimetableChange::RoomChanged:
        return roomChange(change);
    case TimetableChange::Moved:
        if (!change.roomsChanged())
            return move(change, today);
        //: A move, then a change of room: "moved to 14:15, now in CO 2 (was CO 1)".
        return TimetableNotice::tr("%1, %2").arg(move(change, today), roomChange(change));
    case TimetableChange::Cancelled:
        return TimetableNotice::tr("cancelled");
    case TimetableChange::Added:
        break;
    }
    const QString in = rooms(change.after.locations);
    return in.isEmpty() ? TimetableNotice::tr("new") : TimetableNotice::tr("new, in %1").arg(in);
}

} // namespace

TimetableNotice::TimetableNotice(const Schedule* schedule, DesktopNotifications* notifications, QObject* parent)
    : QObject(parent)
    , schedule(schedule)
    , notifications(notifications)
    , clock(&QDateTime::currentDateTime)
{
    connect(schedule, &Schedule::replaced, this, &TimetableNotice::onReplaced);
    connect(notifications, &DesktopNotifications::shown, this, &TimetableNotice::onShown);
    connect(notifications, &DesktopNotifications::failed, this, &TimetableNotice::onFailed);
    connect(notifications, &DesktopNotifications::serviceAppeared, this, &TimetableNotice::onServiceAppeared);
}

void TimetableNotice::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

QString TimetableNotice::line(const TimetableChange& change, const QDate& today)
{
    const Event& event = change.event();
    //: One change of the timetable: the event's name, its day and time, what changed.
    return tr("%1, %2: %3").arg(event.name, when(event.start, today), what(change, today));
}

TimetableNotice::Text TimetableNotice::compose(const QVector<TimetableChange>& changes, const QDateTime& now)
{
    const QDate today = now.date();
    if (changes.size() == 1)
        return {line(changes.first(), today), QString()};
    QStringList lines;
    for (int i = 0; i < changes.size() && i < MostLines; ++i)
        lines.append(line(changes.at(i), today));
    if (changes.size() > MostLines)
        lines.append(tr("and %n more", nullptr, int(changes.size()) - MostLines));
    return {tr("%n changes in your timetable", nullptr, int(changes.size())), lines.join(QLatin1Char('\n'))};
}

bool TimetableNotice::isNotificationKey(const QString& key)
{
    return key.startsWith(KeyPrefix);
}

QDate TimetableNotice::firstDay(const QString& key) const
{
    return firstDays.value(key);
}

void TimetableNotice::onReplaced(const QVector<Event>& before)
{
    if (before.isEmpty() || !ReminderSettings::read().timetableChanges)
        return;
    const QDateTime now = clock();
    const QVector<TimetableChange> changes = TimetableChange::find(before, *schedule->getEvents(), now);
    qCDebug(remindersLog).noquote() << QStringLiteral("the import changed %1 event(s) of the coming days").arg(changes.size());
    if (changes.isEmpty())
        return;
    const TimetableChange& first = changes.first();
    const QString key = KeyPrefix + QString::number(++sent);
    // The week where the first change is to be seen: a moved event where it went.
    firstDays.insert(key, (first.kind == TimetableChange::Cancelled ? first.before : first.after).start.date());
    const Text text = compose(changes, now);
    sending.insert(key, {text, now.date()});
    notifications->notify(key, text.summary, text.body);
}

void TimetableNotice::onShown(const QString& key)
{
    sending.remove(key);
}

void TimetableNotice::onFailed(const QString& key)
{
    if (sending.contains(key))
        failed.insert(key, sending.take(key));
}

void TimetableNotice::onServiceAppeared()
{
    // What changed is news on the day it was found; later, the timetable itself shows it.
    const QDate today = clock().date();
    const QHash<QString, Unsent> again = std::exchange(failed, {});
    for (auto it = again.cbegin(); it != again.cend(); ++it) {
        if (it.value().day != today)
            continue;
        sending.insert(it.key(), it.value());
        notifications->notify(it.key(), it.value().text.summary, it.value().text.body);
    }
}
