#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

// Which reminders were made, in a file of the data folder written whole at each change, so that
// neither a restart nor a new plan makes one twice. Each is kept until a day after the moment
// it stops being able to come (its event's start); a file that cannot be read counts as empty,
// and the file is never written larger than what is read back.
class ReminderLog
{
public:
    // Larger than a few reminders a day for a day or two could ever make it: a larger file is
    // no log of ours, and is not read.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // DATA_DIR + "reminders.json"
    static QString defaultPath();

    explicit ReminderLog(const QString& path = defaultPath());

    QSet<QString> keys() const;
    bool contains(const QString& key) const;

    // Records a reminder made and writes the file, leaving out what is older than a day at
    // `now`. False when the file could not be written (one debug line says so): the reminder
    // counts as made for this run, and retrySave() tries the write again.
    bool add(const QString& key, const QDateTime& until, const QDateTime& now);
    // Writes what a failed write left unsaved; true when nothing is left unsaved.
    bool retrySave(const QDateTime& now);

private:
    bool save(const QDateTime& now);

    QString path;
    QHash<QString, QDateTime> entries;
    bool unsaved = false;
};
