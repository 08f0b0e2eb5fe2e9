#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Every key of the settings store, with its default, in one table, and typed access to it. The
// store is the per-user one that the application's organisation and name select (main sets them
// before anything reads a setting). A value of another kind than its key's, written by hand,
// reads as the key's default. Rules beyond the kind (a timeout must be positive, minutes in a
// range) belong to whoever reads the key.
namespace Settings {

template <typename T>
struct Key
{
    QString name;
    T byDefault;
};

// The outside services, each "host" or "host:port"; empty when not set.
inline const Key<QString> TimetableHost{QStringLiteral("hosts/timetable"), QString()};
inline const Key<QString> TransitHost{QStringLiteral("hosts/transit"), QString()};
inline const Key<QString> CampusCardHost{QStringLiteral("hosts/campuscard"), QString()};
inline const Key<QString> RestaurantsHost{QStringLiteral("hosts/restaurants"), QString()};
inline const Key<QString> MapHost{QStringLiteral("hosts/map"), QString()};
inline const Key<QString> InstitutionHost{QStringLiteral("hosts/institution"), QString()};

inline const Key<int> NetworkTimeoutMs{QStringLiteral("network/timeout_ms"), 30000};
inline const Key<int> KeyringTimeoutMs{QStringLiteral("keyring/timeout_ms"), 15000};
inline const Key<QString> TrustedCertificates{QStringLiteral("tls/trusted_certificates"), QString()};
// Empty: the data folder's "calendars/".
inline const Key<QString> CalendarFolder{QStringLiteral("calendar/folder"), QString()};

inline const Key<bool> AutoUpdate{QStringLiteral("auto_update"), false};
// "true" until the first start has asked about automatic updates, then "false".
inline const Key<QString> FirstUse{QStringLiteral("first_use"), QStringLiteral("true")};
// "de", "en" or "fr"; empty for the system's language.
inline const Key<QString> Language{QStringLiteral("ui/language"), QString()};

inline const Key<bool> LeaveNowReminders{QStringLiteral("reminders/leave_now"), true};
inline const Key<int> MinutesBefore{QStringLiteral("reminders/minutes_before"), 10};
inline const Key<int> MinutesPerStop{QStringLiteral("reminders/minutes_per_stop"), 2};
inline const Key<int> WalkMinutes{QStringLiteral("reminders/walk_minutes"), 5};
inline const Key<bool> DishNotice{QStringLiteral("reminders/dish_notice"), false};
// "HH:mm"
inline const Key<QString> DishTime{QStringLiteral("reminders/dish_time"), QStringLiteral("11:00")};
inline const Key<bool> StartAtLogin{QStringLiteral("reminders/start_at_login"), false};
// A station's name; empty for the metro card's most picked.
inline const Key<QString> HomeStation{QStringLiteral("reminders/home_station"), QString()};

// The metro card's station, written at each choice and read by nobody: the card starts on the
// favourite.
inline const Key<int> MetroStation{QStringLiteral("tsol_station"), -1};
// One byte per station of the line: how often the picker chose it. Empty: none chosen yet.
inline const Key<QByteArray> StationChoices{QStringLiteral("favoriteList"), QByteArray()};

inline const Key<QString> Username{QStringLiteral("username"), QString()};
inline const Key<bool> RememberPassword{QStringLiteral("remember_password"), false};
// Written empty, always: a password stored there by an earlier version is still read once, and
// moved to the secure store.
inline const Key<QString> LegacyPassword{QStringLiteral("password"), QString()};
// Hundredths of a franc; -1 for none read yet.
inline const Key<int> CampusCardBalance{QStringLiteral("camipro_balance"), -1};
inline const Key<QDateTime> CampusCardDate{QStringLiteral("camipro_date"), QDateTime()};

// What the timetable import was last asked for, so that the timetable is imported again by itself:
// the section's value on the report's filter page, the class's name as the class list gives it,
// the number of weeks; and when it last succeeded (UTC, ISO 8601).
inline const Key<int> TimetableSection{QStringLiteral("timetable/section"), 0};
inline const Key<QString> TimetableClass{QStringLiteral("timetable/class"), QString()};
inline const Key<int> TimetableWeeks{QStringLiteral("timetable/weeks"), 0};
inline const Key<QString> TimetableLastImport{QStringLiteral("timetable/last_import"), QString()};
// Notifications of what an import changed in the coming days.
inline const Key<bool> TimetableChangeNotices{QStringLiteral("reminders/timetable_changes"), true};
// Set by the first export: from then on every import writes the calendar file again.
inline const Key<bool> CalendarExported{QStringLiteral("calendar/exported"), false};

// Each a case-insensitive regular expression.
inline const Key<QStringList> FavouriteDishes{QStringLiteral("fav_dishes"), QStringList()};
// The day restaurant `n`'s menu feed was last fetched.
Key<QDate> restaurantFeedDate(int n);

bool contains(const QString& name);
void remove(const QString& name);

QVariant variant(const QString& name);
void setVariant(const QString& name, const QVariant& value);

template <typename T>
T value(const Key<T>& key)
{
    const QVariant stored = variant(key.name);
    if (!stored.isValid() || !stored.canConvert<T>())
        return key.byDefault;
    return stored.value<T>();
}

// A number written by hand that is no number reads as the default, not as 0.
template <>
int value(const Key<int>& key);

template <typename T>
void setValue(const Key<T>& key, const T& value)
{
    setVariant(key.name, QVariant::fromValue(value));
}

template <typename T>
bool contains(const Key<T>& key)
{
    return contains(key.name);
}

template <typename T>
void remove(const Key<T>& key)
{
    remove(key.name);
}

} // namespace Settings
