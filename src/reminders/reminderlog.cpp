/*
 * Holds the made reminders in a hash from key to expiry moment and mirrors it to a JSON array of
 * objects. The constructor fills the hash from the file; add() changes it and leaves the rest to
 * save(), which prunes, sorts, bounds and rewrites everything. Lookups answer from memory alone,
 * so a failed write does not disturb them; it sets the flag on which retrySave() acts.
 */
#include "reminders/reminderlog.h"

#include "platform/locations.h"
#include "platform/wholefile.h"
#include "reminders/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString KeyField = QStringLiteral("key");
const QString UntilField = QStringLiteral("until");
} // namespace

QString ReminderLog::defaultPath()
{
    return DATA_DIR() + QStringLiteral("reminders.json");
}

ReminderLog::ReminderLog(const QString& path)
    : path(path)
{
    const std::optional<QByteArray> content = WholeFile::read(path, MaxFileSize);
    if (!content)
        return;
    // Content that is not JSON, or has no array at its top, gives an empty array here; a bad entry
    // inside a good array is skipped alone.
    const QJsonArray made = QJsonDocument::fromJson(*content).array();
    for (const QJsonValue& value : made) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(KeyField).toString();
        const QDateTime until = QDateTime::fromString(entry.value(UntilField).toString(), Qt::ISODate);
        if (!key.isEmpty() && until.isValid())
            entries.insert(key, until);
    }
}

QSet<QString> ReminderLog::keys() const
{
    QSet<QString> keys;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        keys.insert(it.key());
    return keys;
}

bool ReminderLog::contains(const QString& key) const
{
    return entries.contains(key);
}

bool ReminderLog::add(const QString& key, const QDateTime& until, const QDateTime& now)
{
    entries.insert(key, until);
    return save(now);
}

bool ReminderLog::retrySave(const QDateTime& now)
{
    return !unsaved || save(now);
}

bool ReminderLog::save(const QDateTime& now)
{
    // With `now` at noon on 10 March, an entry until 11:59 on 9 March goes and one until 12:00
    // stays.
    const QDateTime forgotten = now.addDays(-1);
    for (auto it = entries.begin(); it != entries.end();) {
        if (it.value() < forgotten)
            it = entries.erase(it);
        else
            ++it;
    }
    // Latest first, so that should the file grow past what is read back, the entries that go
    // are those whose reminders are the furthest past.
    QVector<QPair<QString, QDateTime>> kept;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        kept.append({it.key(), it.value()});
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QJsonArray made;
    // Two bytes for the array's brackets; each entry adds one more for a comma, so two entries of
    // 60 bytes count as 124 while the file takes 123.
    qint64 size = 2;
    for (const auto& [key, until] : qAsConst(kept)) {
        const QJsonObject entry{{KeyField, key}, {UntilField, until.toString(Qt::ISODate)}};
        size += QJsonDocument(entry).toJson(QJsonDocument::Compact).size() + 1;
        // The total never shrinks, so after the first entry that does not fit, all the older ones
        // go too. They leave the hash as well, which keeps memory and file alike; the loop walks a
        // copy.
        if (size > MaxFileSize) {
            entries.remove(key);
            continue;
        }
        made.append(entry);
    }
    // The first reminder of a first run may come before the data folder is made.
    QDir().mkpath(QFileInfo(path).path());
    unsaved = !WholeFile::write(path, QJsonDocument(made).toJson(QJsonDocument::Compact));
    if (unsaved)
        qCDebug(remindersLog).noquote()
            << QStringLiteral("the reminders made could not be written to %1: tried again at the next look").arg(path);
    return !unsaved;
}
