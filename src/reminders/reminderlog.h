#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

// Which reminders were made, in a file of the data folder written whole at each change, so that
// neither a restart nor a new plan makes one twice. Each is kept until a day after the moment
// it stops being able to come (its event's start); a file that cannot be read counts as empty.
class ReminderLog
{
public:
    // DATA_DIR + "reminders.json"
    static QString defaultPath();

    explicit ReminderLog(const QString& path = defaultPath());

    QSet<QString> keys() const;
    bool contains(const QString& key) const;

    // Records a reminder made and writes the file, leaving out what is older than a day at
    // `now`. False when the file could not be written: the reminder then counts as made for
    // this run only.
    bool add(const QString& key, const QDateTime& until, const QDateTime& now);

private:
    QString path;
    QHash<QString, QDateTime> entries;
};
