#include "schedule/schedule.h"

#include "platform/locations.h"
#include "platform/wholefile.h"
#include "schedule/moment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace {
const QString ROOT = QStringLiteral("schedulerot");
const QString EVENT = QStringLiteral("event");
const QString NOTE = QStringLiteral("note");
const QString LOCATION = QStringLiteral("location");
const QString VALUE = QStringLiteral("value");
const QString REMOVALS = QStringLiteral("removals.json");

// XML 1.0 cannot hold control characters, non-characters or lone surrogates; Qt's writer would
// drop them and flag the whole document as failed. A title copied from a web page may carry
// one, which must not make the timetable unsavable.
bool isXmlChar(const QString& text, int i, int* width)
{
    const QChar c = text.at(i);
    *width = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *width = 2;
        return true;
    }
    const ushort u = c.unicode();
    if (u == 0x09 || u == 0x0A || u == 0x0D)
        return true;
    return u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF;
}

QString xmlText(const QString& text)
{
    QString out;
    bool changed = false;
    for (int i = 0, width = 1; i < text.size(); i += width) {
        if (isXmlChar(text, i, &width)) {
            if (changed)
                out += text.mid(i, width);
        } else if (!changed) {
            changed = true;
            out = text.left(i);
        }
    }
    return changed ? out : text;
}

} // namespace

Schedule::Schedule(QObject* parent)
    : QObject(parent)
    , file(DATA_DIR() + QStringLiteral("schedule.xml"))
{
    userRemovals.setFileName(DATA_DIR() + REMOVALS);
}

Schedule::Schedule(const QVector<Event>& events, QObject* parent)
    : QObject(parent)
    , events(events)
{
}

const QVector<Event>* Schedule::getEvents() const
{
    return &events;
}

int Schedule::size() const
{
    return events.size();
}

bool Schedule::getCurrentEvent(Event& out) const
{
    return getCurrentEvent(out, QDateTime::currentDateTime());
}

bool Schedule::getNextEvent(Event& out) const
{
    return getNextEvent(out, QDateTime::currentDateTime());
}

bool Schedule::getCurrentEvent(Event& out, const QDateTime& now) const
{
    const Moment moment(now);
    for (const Event& event : events) {
        if (event.start < moment.like(event.start) && moment.like(event.end) < event.end) {
            out = event;
            return true;
        }
    }
    return false;
}

bool Schedule::getNextEvent(Event& out, const QDateTime& now) const
{
    const Moment moment(now);
    for (const Event& event : events) {
        if (moment.like(event.start) < event.start) {
            out = event;
            return true;
        }
    }
    return false;
}

void Schedule::clear()
{
    events.clear();
    emit modified();
}

void Schedule::append(const Schedule& other)
{
    // A copy first, so that appending a store to itself doubles it instead of reading
    // a vector while it grows.
    const QVector<Event> added = other.events;
    events += added;
    emit modified();
}

void Schedule::replaceAll(const QVector<Event>& imported)
{
    // As a clear() then an append(), each told as it happens.
    const QVector<Event> before = std::exchange(events, {});
    emit modified();
    events = imported;
    emit modified();
    emit replaced(before);
}

void Schedule::removeEvent(const Event* event)
{
    for (int i = 0; i < events.size(); ++i) {
        if (&events.at(i) == event) {
            events.remove(i);
            break;
        }
    }
    emit modified();
}

void Schedule::removeCourse(const QString& name, Event::Type type)
{
    for (int i = events.size() - 1; i >= 0; --i) {
        if (events.at(i).name == name && events.at(i).type == type)
            events.remove(i);
    }
    emit modified();
}

QString Schedule::fileName() const
{
    return file.fileName();
}

void Schedule::setFileName(const QString& name)
{
    file.setFileName(name);
    userRemovals.setFileName(QFileInfo(name).dir().filePath(REMOVALS));
}

Removals* Schedule::removals()
{
    return &userRemovals;
}

bool Schedule::keepDamagedFile()
{
    const QString original = file.fileName();
    // Gone since, replaced by something that is no file, or empty: nothing of it to keep. A copy
    // "from" a device would be an empty file with the device's mode, open to everyone.
    if (!WholeFile::isRegular(original) || QFileInfo(original).size() == 0) {
        damaged = false;
        return true;
    }
    // Earlier copies are the user's to recover from: the first free name is taken.
    for (int n = 0;; ++n) {
        QString copy = original + QStringLiteral(".damaged");
        if (n > 0)
            copy += QLatin1Char('.') + QString::number(n);
        const QFileInfo taken(copy);
        if (taken.exists() || taken.isSymLink())
            continue;
        // The copy gets the original's mode: it is never open to more users than the file was.
        if (!QFile::copy(original, copy))
            return false;
        damaged = false;
        emit damagedFileKept(copy);
        return true;
    }
}

bool Schedule::save()
{
    // The events after the damage are only in the file: they must outlive this save.
    if (damaged && !keepDamagedFile())
        return false;

    // Written beside the old file and renamed over it, so a full disk or a missing folder
    // leaves the previous timetable whole instead of an empty or cut file.
    QSaveFile out(file.fileName());
    if (!WholeFile::open(&out))
        return false;

    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE schedulerot>"));
    writer.writeStartElement(ROOT);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    for (const Event& event : qAsConst(events)) {
        writer.writeStartElement(EVENT);
        writer.writeAttribute(QStringLiteral("name"), xmlText(event.name));
        writer.writeAttribute(QStringLiteral("startDate"), QString::number(Event::toSeconds(event.start)));
        writer.writeAttribute(QStringLiteral("endDate"), QString::number(Event::toSeconds(event.end)));
        writer.writeAttribute(QStringLiteral("type"), event.typeName(false));
        for (const QString& note : event.notes) {
            writer.writeEmptyElement(NOTE);
            writer.writeAttribute(VALUE, xmlText(note));
        }
        for (const QString& location : event.locations) {
            writer.writeEmptyElement(LOCATION);
            writer.writeAttribute(VALUE, xmlText(location));
        }
        writer.writeEndElement();
    }
    writer.writeEndDocument();
    return WholeFile::commit(&out, !writer.hasError());
}

bool Schedule::load()
{
    userRemovals.load();
    events.clear();
    damaged = false;
    // Only a regular file is read: a FIFO would block the start for ever and a device never
    // ends. Anything else reads as no timetable, and so as nothing to keep aside.
    if (!WholeFile::isRegular(file.fileName()) || !file.open(QIODevice::ReadOnly))
        return false;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && reader.name() != ROOT)
        reader.readNext();

    if (reader.name() != ROOT
        || reader.attributes().value(QStringLiteral("version")) != QLatin1String("1.0")) {
        reader.raiseError(QCoreApplication::translate("Schedule", "The file is not a valid schedule file."));
    } else {
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == EVENT) {
                Event event;
                event.name = attributes.value(QStringLiteral("name")).toString();
                event.setType(attributes.value(QStringLiteral("type")));
                event.start = Event::fromSeconds(attributes.value(QStringLiteral("startDate")));
                event.end = Event::fromSeconds(attributes.value(QStringLiteral("endDate")));
                events.append(std::move(event));
                // The saved layout puts whitespace or the empty element's end right after an
                // event's start tag; stepping over it is only safe when it is one of those, so a
                // hand-written child right after the tag is still read.
                if (reader.readNext() == QXmlStreamReader::StartElement) {
                    const QXmlStreamAttributes childAttributes = reader.attributes();
                    if (reader.name() == NOTE)
                        events.last().notes.append(childAttributes.value(VALUE).toString());
                    else if (reader.name() == LOCATION)
                        events.last().locations.append(childAttributes.value(VALUE).toString());
                }
            } else if (reader.name() == LOCATION) {
                if (!events.isEmpty())
                    events.last().locations.append(attributes.value(VALUE).toString());
            } else if (reader.name() == NOTE) {
                if (!events.isEmpty())
                    events.last().notes.append(attributes.value(VALUE).toString());
            }
        }
    }

    const bool ok = !reader.hasError();
    damaged = !ok;
    file.close();
    emit modified();
    return ok;
}
