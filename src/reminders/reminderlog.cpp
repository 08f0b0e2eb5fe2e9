/*
 * Keeps a table of reminder keys and their end times in memory, backed by a JSON array on disk.
 * The constructor loads the file once; keys() and contains() then answer from the table without
 * touching the disk. add() changes the table and rewrites the whole file in the same call,
 * dropping outdated entries on the way.
 */
#include "reminders/reminderlog.h"

#include "platform/locations.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A few reminders a day, kept for a day or two: anything this large is no file of ours.
constexpr qint64 MaxFileSize = 1024 * 1024;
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
    // With nothing read the table stays empty, and the next add() writes a new file at the same
    // path.
    const std::optional<QByteArray> content = WholeFile::read(path, MaxFileSize);
    if (!content)
        return;
    // Text that is not a JSON array gives an empty array here, so the loop below does not run.
    const QJsonArray made = QJsonDocument::fromJson(*content).array();
    for (const QJsonValue& value : made) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(KeyField).toString();
        const QDateTime until = QDateTime::fromString(entry.value(UntilField).toString(), Qt::ISODate);
        // An element that is no object yields an empty key and is skipped like one with an
        // unreadable time. Skipped entries are gone from the file after the next add().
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
    // A key already present gets the new time instead of a second entry.
    entries.insert(key, until);
    const QDateTime forgotten = now.addDays(-1);
    QJsonArray made;
    for (auto it = entries.begin(); it != entries.end();) {
        // With `now` at 10 March 09:00, an entry of 9 March 08:59 goes and one of 9 March 09:00
        // stays. The entry just inserted is judged too.
        if (it.value() < forgotten) {
            // erase() returns the entry after the removed one, so the loop must not advance again.
            it = entries.erase(it);
            continue;
        }
        made.append(QJsonObject{{KeyField, it.key()}, {UntilField, it.value().toString(Qt::ISODate)}});
        ++it;
    }
    // The first reminder of a first run may come before the data folder is made.
    QDir().mkpath(QFileInfo(path).path());
    return WholeFile::write(path, QJsonDocument(made).toJson(QJsonDocument::Compact));
}
