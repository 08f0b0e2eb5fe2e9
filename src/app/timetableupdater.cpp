/*
 * Decides again and again, in check(), whether the timetable is to be imported now or when to look
 * next. A pass comes from the wake timer, the end of a walk, the network's return or a changed
 * setting, and it either starts the loader's walk or arms the timer. The walk's end comes back
 * through onReimportFinished(), which stores the result or notes why there is none, then runs
 * check() once more. What one pass leaves for the next lies in retryAt, maxAgeSecs and notListed.
 */
#include "app/timetableupdater.h"

#include "app/logging.h"
#include "platform/desktopnotifications.h"
#include "platform/locations.h"
#include "platform/networkwatcher.h"
#include "schedule/schedule.h"

#include <QtGlobal>

QString TimetableUpdater::noticeKey()
{
    return QStringLiteral("timetable-not-listed");
}

bool TimetableUpdater::isDue(const QDateTime& lastImport, const QDateTime& now, qint64 maxAgeSecs)
{
    // A last import later than now needs its own test: secsTo() would be negative, and nothing
    // would be due until the clock caught up. With a limit of 72000 s, an age of 71999 s is not
    // due and one of 72000 s is.
    return !lastImport.isValid() || lastImport > now || lastImport.secsTo(now) >= maxAgeSecs;
}

TimetableUpdater::TimetableUpdater(Schedule* schedule, ScheduleInternetLoader* loader, NetworkWatcher* network,
                                   bool autoUpdate, QObject* parent)
    : QObject(parent)
    , schedule(schedule)
    , loader(loader)
    , network(network)
    , clock([] { return QDateTime::currentDateTimeUtc(); })
    , autoUpdate(autoUpdate)
{
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, this, &TimetableUpdater::check);
    connect(loader, &ScheduleInternetLoader::reimportFinished, this, &TimetableUpdater::onReimportFinished);
    if (network)
        connect(network, &NetworkWatcher::cameBack, this, &TimetableUpdater::onCameBack);
}

void TimetableUpdater::setNotifications(DesktopNotifications* door)
{
    // Without this, a press on the former door's notice would still ask for an import, and the
    // same door set twice would answer twice.
    if (notifications)
        disconnect(notifications, nullptr, this, nullptr);
    notifications = door;
    if (door)
        connect(door, &DesktopNotifications::activated, this, &TimetableUpdater::onNoticeActivated);
}

void TimetableUpdater::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

void TimetableUpdater::setRetryMs(int ms)
{
    retryMs = ms;
}

void TimetableUpdater::setAutoUpdate(bool on)
{
    if (on == autoUpdate)
        return;
    autoUpdate = on;
    if (on) {
        // Back to the shorter limit: an import 21 hours old is due at once, where the limit of a
        // day would wait three hours more.
        maxAgeSecs = StartAgeSecs;
        retryAt = QDateTime();
    }
    if (started)
        check();
}

void TimetableUpdater::start()
{
    started = true;
    wake.start(0);
}

void TimetableUpdater::check()
{
    // The end of the walk calls check() itself, so no timer is needed meanwhile.
    if (walking)
        return;
    if (!started || !autoUpdate) {
        wake.stop();
        return;
    }
    const QDateTime now = clock();
    const ImportChoices choices = ImportChoices::remembered();
    const QDateTime last = ImportChoices::lastImport();
    // An import that succeeded since (the user's, of a class listed again) lifts the stop.
    if (notListed.isComplete() && last != notListedLastImport)
        notListed = ImportChoices();
    // An invalid time makes wakeAt() look again after CheckIntervalMs, so choices made in the
    // meantime are noticed.
    if (!choices.isComplete() || choices == notListed) {
        wakeAt(QDateTime());
        return;
    }
    if (!isDue(last, now, maxAgeSecs)) {
        // Not due at start, or imported by the user since a failure: the next comes a day after
        // the last, and nothing is to be tried again.
        maxAgeSecs = DayAgeSecs;
        retryAt = QDateTime();
        waitingForNetwork = false;
        // An import 19 hours old at start is not due by the 20-hour limit; the limit then becomes
        // a day, and the import comes five hours later.
        wakeAt(last.addSecs(maxAgeSecs));
        return;
    }
    if (retryAt.isValid() && now < retryAt) {
        wakeAt(retryAt);
        return;
    }
    if (network && !network->reaches(Locations::host(Settings::TimetableHost))) {
        waitingForNetwork = true;
        wakeAt(QDateTime());
        return;
    }
    if (!loader->startReimport(choices)) {
        // The user's own import walks the pages: it brings the timetable, or this one comes after
        // the retry delay.
        retryAt = now.addMSecs(retryMs);
        wakeAt(retryAt);
        return;
    }
    qCDebug(appLog, "Importing the timetable again.");
    walking = true;
    // Kept apart from the remembered choices, which may change before the walk ends: a stop must
    // name what was really asked for.
    walkingWith = choices;
    waitingForNetwork = false;
    wake.stop();
}

void TimetableUpdater::onReimportFinished(ScheduleInternetLoader::Outcome outcome)
{
    if (!walking)
        return;
    // Cleared before the check() at the end, which would otherwise return at once and leave no
    // timer running.
    walking = false;
    const QDateTime now = clock();
    switch (outcome) {
    case ScheduleInternetLoader::Imported:
        schedule->replaceAll(schedule->removals()->applyTo(loader->downloadedEvents()));
        if (schedule->save()) {
            ImportChoices::setLastImport(now);
            maxAgeSecs = DayAgeSecs;
            retryAt = QDateTime();
        } else {
            // The file keeps the timetable it had, and the last import's time is not moved on:
            // the import is made again, after the retry delay or at the next start.
            qCDebug(appLog).noquote()
                << QStringLiteral("The timetable imported again could not be written to %1.").arg(schedule->fileName());
            retryAt = now.addMSecs(retryMs);
        }
        break;
    case ScheduleInternetLoader::NotListed:
        notListed = walkingWith;
        notListedLastImport = ImportChoices::lastImport();
        tellNotListed(walkingWith.className);
        break;
    case ScheduleInternetLoader::Failed:
        qCDebug(appLog, "The timetable's import by itself failed: tried again later.");
        retryAt = now.addMSecs(retryMs);
        break;
    }
    check();
}

void TimetableUpdater::onCameBack(const QString& host)
{
    // A host's return matters only while a try is pending; otherwise the timer already set stands.
    if (host != Locations::host(Settings::TimetableHost) || (!retryAt.isValid() && !waitingForNetwork))
        return;
    retryAt = QDateTime();
    waitingForNetwork = false;
    check();
}

void TimetableUpdater::onNoticeActivated(const QString& key)
{
    if (key == noticeKey())
        emit importRequested();
}

void TimetableUpdater::wakeAt(const QDateTime& when)
{
    const qint64 wait = when.isValid() ? clock().msecsTo(when) : qint64(CheckIntervalMs);
    // Bounded before the cast, so a far moment cannot overflow an int: a day ahead gives 900000
    // ms, a moment already past gives 0.
    wake.start(int(qBound(qint64(0), wait, qint64(CheckIntervalMs))));
}

void TimetableUpdater::tellNotListed(const QString& className)
{
    qCDebug(appLog, "The report no longer lists the remembered section or class.");
    if (!notifications)
        return;
    notifications->notify(noticeKey(), tr("The timetable for %1 is no longer listed: import it again").arg(className),
                          tr("Velmora keeps the timetable it has until you import it again."));
}
