#include "schedule/removals.h"

#include "platform/wholefile.h"
#include "schedule/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <optional>

namespace {
const QString RemovedField = QStringLiteral("removed");
const QString NameField = QStringLiteral("name");
const QString TypeField = QStringLiteral("type");
const QString StartField = QStringLiteral("start");

// The start as the timetable's file counts it: an event that went through the file compares
// equal to the one just imported.
qint64 startOf(const Event& event)
{
    return Event::toSeconds(event.start);
}

// The type its untranslated name stands for; nothing for a name no type has.
std::optional<Event::Type> typeNamed(const QString& name)
{
    for (const Event::Type type : {Event::Course, Event::Exercice, Event::Practical, Event::Other}) {
        if (Event::typeName(type, false) == name)
            return type;
    }
    return std::nullopt;
}
} // namespace

void Removals::setFileName(const QString& name)
{
    file = name;
}

QString Removals::fileName() const
{
    return file;
}

void Removals::load()
{
    removed.clear();
    keys.clear();
    movedTo.clear();
    damagedInPlace = false;
    // Only a regular file can hold removals; anything else at the name (a FIFO would block the
    // start) holds none, and the next save puts a file in its place.
    if (file.isEmpty() || !WholeFile::isRegular(file))
        return;

    const std::optional<QByteArray> content = WholeFile::read(file, MaxFileSize);
    const std::optional<QVector<Removed>> read = content ? parse(*content) : std::nullopt;
    if (!read) {
        // What the user removed must not go quietly: the file is kept under another name, and
        // the next import brings back what it held until the user removes it again.
        const bool moved = moveDamagedAside();
        qCDebug(scheduleLog).noquote()
            << (moved ? QStringLiteral("%1 could not be read: ignored, and kept as %2").arg(file, movedTo)
                      : QStringLiteral("%1 could not be read: ignored, and left in place").arg(file));
        return;
    }
    for (const Removed& item : *read)
        add(item);
}

std::optional<QVector<Removals::Removed>> Removals::parse(const QByteArray& content)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(RemovedField).isArray())
        return std::nullopt;
    QVector<Removed> read;
    for (const QJsonValue& value : document.object().value(RemovedField).toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<Event::Type> type = typeNamed(entry.value(TypeField).toString());
        if (!type || !entry.value(NameField).isString())
            return std::nullopt;
        Removed item{entry.value(NameField).toString(), *type, -1};
        if (entry.contains(StartField)) {
            const QDateTime start = QDateTime::fromString(entry.value(StartField).toString(), Qt::ISODate);
            if (!start.isValid())
                return std::nullopt;
            item.start = start.toSecsSinceEpoch();
        }
        read.append(item);
    }
    return read;
}

bool Removals::moveDamagedAside()
{
    for (int n = 0;; ++n) {
        QString copy = file + QStringLiteral(".damaged");
        if (n > 0)
            copy += QLatin1Char('.') + QString::number(n);
        const QFileInfo taken(copy);
        if (taken.exists() || taken.isSymLink())
            continue;
        damagedInPlace = !QFile::rename(file, copy);
        if (!damagedInPlace)
            movedTo = copy;
        return !damagedInPlace;
    }
}

bool Removals::save()
{
    if (file.isEmpty())
        return false;
    if (damagedInPlace && !moveDamagedAside()) {
        qCDebug(scheduleLog).noquote() << QStringLiteral("%1 is not replaced: it could not be kept aside").arg(file);
        return false;
    }
    // The newest first, so that the removals left out of a file that would grow past what is
    // read back are the oldest.
    QJsonArray newestFirst;
    qint64 size = QByteArray("{\"removed\":[]}").size();
    int kept = 0;
    for (auto it = removed.crbegin(); it != removed.crend(); ++it) {
        QJsonObject entry{{NameField, it->name}, {TypeField, Event::typeName(it->type, false)}};
        if (it->start >= 0)
            entry.insert(StartField, QDateTime::fromSecsSinceEpoch(it->start, Qt::UTC).toString(Qt::ISODate));
        size += QJsonDocument(entry).toJson(QJsonDocument::Compact).size() + 1;
        if (size > MaxFileSize)
            break;
        newestFirst.append(entry);
        ++kept;
    }
    if (kept < removed.size()) {
        removed.remove(0, removed.size() - kept);
        keys.clear();
        for (const Removed& item : qAsConst(removed))
            keys.insert(key(item.name, item.type, item.start));
    }
    QJsonArray oldestFirst;
    for (qsizetype i = newestFirst.size() - 1; i >= 0; --i)
        oldestFirst.append(newestFirst.at(i));

    // A removal may come before anything else made the data folder.
    QDir().mkpath(QFileInfo(file).path());
    const QByteArray content = QJsonDocument(QJsonObject{{RemovedField, oldestFirst}}).toJson(QJsonDocument::Compact);
    if (!WholeFile::write(file, content)) {
        qCDebug(scheduleLog).noquote() << QStringLiteral("the removed events could not be written to %1").arg(file);
        return false;
    }
    return true;
}

void Removals::addEvent(const Event& event)
{
    add({event.name, event.type, startOf(event)});
}

void Removals::addCourse(const QString& name, Event::Type type)
{
    add({name, type, -1});
}

void Removals::add(const Removed& item)
{
    const QString itemKey = key(item.name, item.type, item.start);
    if (keys.contains(itemKey))
        return;
    keys.insert(itemKey);
    removed.append(item);
}

void Removals::clear()
{
    removed.clear();
    keys.clear();
}

bool Removals::isEmpty() const
{
    return removed.isEmpty();
}

bool Removals::removes(const Event& event) const
{
    return keys.contains(key(event.name, event.type, -1)) || keys.contains(key(event.name, event.type, startOf(event)));
}

QVector<Event> Removals::applyTo(const QVector<Event>& events) const
{
    if (removed.isEmpty())
        return events;
    QVector<Event> kept;
    kept.reserve(events.size());
    std::copy_if(events.cbegin(), events.cend(), std::back_inserter(kept),
                 [this](const Event& event) { return !removes(event); });
    return kept;
}

QString Removals::damagedCopy() const
{
    return movedTo;
}

QString Removals::key(const QString& name, Event::Type type, qint64 start)
{
    // The numbers first: no name can make two removals share a key.
    return QString::number(int(type)) + QLatin1Char(':') + QString::number(start) + QLatin1Char(':') + name;
}
