/*
 * Finds, creates and deletes calendars stored as one iCalendar file per name in a folder, and
 * gives each name a lasting number through an index file beside them. Finding and creating go from
 * name to path to number, adding the name to the index when it is new; deleting goes from number
 * to name to path. The index is read afresh each time, so separate objects on the same folder
 * share their state through its files. Status starts as failed, so a plain early return reports
 * failure.
 */
#include "platform/cmulticalendar.h"

#include "platform/ccalendar.h"
#include "platform/locations.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <libical/ical.h>

#include <utility>

namespace {

constexpr int StatusFailed = 0;
constexpr int StatusDone = 1;

// Lies in the calendars' own folder; no calendar can take its name, since their files end in
// ".ics".
const char* const INDEX_FILE = "calendars.index";
const char* const PRODUCT_ID = "-//Velmora//Velmora//EN";

// The parts are joined as they are, so the folder must end with a slash: "/a/" and "b" give
// "/a/b.ics".
QString calendarFile(const QString& folder, const QString& name)
{
    return folder + name + QLatin1String(".ics");
}

// A slash would lead out of the folder, and a tab or line break would split the name's line in the
// index.
bool isValidName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Lines "<id>\t<name>"; a name keeps its id after its calendar is deleted, so ids are never
// given to another calendar.
class CalendarIndex
{
public:
    explicit CalendarIndex(const QString& folder)
        : path(folder + QLatin1String(INDEX_FILE))
    {
    }

    // False when the index exists but cannot be read: handing out ids then could reuse one.
    bool read()
    {
        entries.clear();
        QFile file(path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (file.error() != QFileDevice::NoError)
            return false;
        for (const QByteArray& line : lines) {
            // Names hold no tab, so the first one ends the id; the empty piece after the last line
            // break has none and is skipped.
            const int tab = line.indexOf('\t');
            if (tab <= 0)
                continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            const QString name = QString::fromUtf8(line.mid(tab + 1));
            // The first line wins when an id or a name comes twice, which keeps the lookups
            // unambiguous in both directions.
            if (ok && id > 0 && isValidName(name) && idOf(name) == 0 && nameOf(id).isEmpty())
                entries.append({id, name});
        }
        return true;
    }

    int idOf(const QString& name) const
    {
        for (const auto& entry : entries) {
            if (entry.second == name)
                return entry.first;
        }
        // 0 can mean "none" because read() takes only ids above 0 and new ones start at 1.
        return 0;
    }

    QString nameOf(int id) const
    {
        for (const auto& entry : entries) {
            if (entry.first == id)
                return entry.second;
        }
        return QString();
    }

    // The id of the name, written into the index first when the name is new; 0 on failure.
    int idFor(const QString& name)
    {
        if (!read())
            return 0;
        if (const int id = idOf(name))
            return id;
        int next = 1;
        // One above the highest id, not the first gap: with 1 and 4 in the index, the next is 5.
        for (const auto& entry : entries)
            next = qMax(next, entry.first + 1);
        entries.append({next, name});
        return write() ? next : 0;
    }

private:
    bool write() const
    {
        QByteArray text;
        for (const auto& entry : entries)
            text += QByteArray::number(entry.first) + '\t' + entry.second.toUtf8() + '\n';
        return WholeFile::write(path, text);
    }

    QString path;
    QVector<QPair<int, QString>> entries;
};

} // namespace

CMulticalendar::CMulticalendar(const QString& folder)
    : folder(folder)
{
}

CMulticalendar::~CMulticalendar() = default;

CMulticalendar* CMulticalendar::MCInstance()
{
    return new CMulticalendar(Locations::calendarFolder());
}

// Null with status done means that there is no such calendar; null with status failed means that
// the name, the file or the index could not be used.
CCalendar* CMulticalendar::getCalendarByName(std::string name, int& error)
{
    error = StatusFailed;
    const QString calendarName = QString::fromStdString(name);
    if (!isValidName(calendarName))
        return nullptr;
    const QString path = calendarFile(folder, calendarName);
    const QFileInfo info(path);
    // exists() follows links, so a dangling one is tested for separately and ends as a failure
    // below, not as a missing calendar.
    if (!info.exists() && !info.isSymLink()) {
        error = StatusDone;
        return nullptr;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    // A file that was put in the folder by other means gets its id here, so even a lookup may
    // write the index.
    const int id = CalendarIndex(folder).idFor(calendarName);
    if (id == 0)
        return nullptr;

    // A file that is not one calendar is still found, so that it can be deleted, but it takes
    // no events: writing them would replace what it held.
    icalcomponent* root = icalparser_parse_string(content.constData());
    // libical wraps several top-level components in one of another kind, so a file with two
    // calendars is refused here too.
    if (root && icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        icalcomponent_free(root);
        root = nullptr;
    }
    error = StatusDone;
    // The constructor frees root. Unlike a calendar from addCalendar, this one is not kept in
    // created.
    return new CCalendar(id, calendarName, path, root);
}

void CMulticalendar::deleteCalendar(int id, int& error)
{
    error = StatusFailed;
    CalendarIndex index(folder);
    if (!index.read())
        return;
    const QString calendarName = index.nameOf(id);
    if (calendarName.isEmpty())
        return;
    const QString path = calendarFile(folder, calendarName);
    if (!QFileInfo(path).isFile() || !QFile::remove(path))
        return;
    // The index is left as it was, so a calendar created later under this name gets the same id
    // again.
    error = StatusDone;
}

CCalendar* CMulticalendar::addCalendar(std::string name, CalendarColour, int, int, CalendarType,
                                       std::string, std::string, int& error)
{
    error = StatusFailed;
    const QString calendarName = QString::fromStdString(name);
    if (!isValidName(calendarName))
        return nullptr;
    const QString path = calendarFile(folder, calendarName);
    const QFileInfo info(path);
    // The folder has to exist before the index can be written into it.
    if (info.exists() || info.isSymLink() || !QDir().mkpath(folder))
        return nullptr;
    // The id is stored before the calendar's file; if saving then fails, the name keeps it and a
    // new try gets the same one.
    const int id = CalendarIndex(folder).idFor(calendarName);
    if (id == 0)
        return nullptr;

    icalcomponent* root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(root, icalproperty_new_prodid(PRODUCT_ID));
    icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    // The name calendar programs show for a subscribed file.
    icalproperty* displayName = icalproperty_new_x(calendarName.toUtf8().constData());
    icalproperty_set_x_name(displayName, "X-WR-CALNAME");
    icalcomponent_add_property(root, displayName);

    std::unique_ptr<CCalendar> calendar(new CCalendar(id, calendarName, path, root));
    // Saving at once makes the empty calendar exist on disk, where getCalendarByName looks; on
    // failure the object is freed on return.
    if (!calendar->save())
        return nullptr;
    created.push_back(std::move(calendar));
    error = StatusDone;
    // The calendar stays owned by created, so the caller must not delete it.
    return created.back().get();
}
