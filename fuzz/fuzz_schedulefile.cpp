// Feeds arbitrary bytes to the timetable file reader, as the schedule.xml of a data folder, and
// writes back what it read.
#include "schedule/schedule.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        abort();
    return file.readAll();
}

// What an XML 1.0 attribute can hold: the writer leaves out the rest (control characters,
// U+FFFE and U+FFFF, lone surrogates).
QString storable(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.mid(i, 2);
            ++i;
        } else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)) {
            out += QChar(u);
        }
    }
    return out;
}

QStringList storable(const QStringList& texts)
{
    QStringList out;
    for (const QString& text : texts)
        out.append(storable(text));
    return out;
}

bool sameAfterSave(const Event& read, const Event& reread)
{
    return storable(read.name) == reread.name && storable(read.notes) == reread.notes
        && storable(read.locations) == reread.locations && read.type == reread.type
        && read.start == reread.start && read.end == reread.end;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // A zone with summer time, fixed so that a finding replays the same anywhere.
    qputenv("TZ", "Europe/Zurich");
    // Every save syncs its file to the disk: a folder in memory, where there is one, keeps the
    // runs quick.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dataDir(base + QStringLiteral("/velmora-fuzz-XXXXXX"));
    if (!dataDir.isValid())
        abort();
    qputenv("VELMORA_DATA_DIR", QFile::encodeName(dataDir.path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    Schedule schedule;
    const QString path = schedule.fileName();
    const QString damagedCopy = path + QStringLiteral(".damaged");
    QFile::remove(damagedCopy);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            abort();
    }

    const bool whole = schedule.load();
    const QVector<Event> read = *schedule.getEvents();

    // Whatever was read is written back, and a file read only in part is kept aside first,
    // byte for byte, so that the events after the damage are not lost.
    if (!schedule.save())
        abort();
    if (QFile::exists(damagedCopy) != (!whole && size > 0))
        abort();
    if (!whole && size > 0 && readAll(damagedCopy) != input)
        abort();

    // The saved file reads whole and gives the same events, but for what the format cannot hold.
    Schedule reread;
    if (!reread.load())
        abort();
    const QVector<Event>& events = *reread.getEvents();
    if (events.size() != read.size())
        abort();
    for (int i = 0; i < events.size(); ++i) {
        if (!sameAfterSave(read.at(i), events.at(i)))
            abort();
    }
    return 0;
}
