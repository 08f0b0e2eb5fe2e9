#include "import/importchoices.h"

#include "platform/settings.h"

bool ImportChoices::isComplete() const
{
    return sectionValue != 0 && !className.isEmpty() && weeks != 0 && weeks >= FewestWeeks && weeks <= MostWeeks;
}

bool ImportChoices::sameClass(const ImportChoices& other) const
{
    return sectionValue == other.sectionValue && className == other.className;
}

bool ImportChoices::operator==(const ImportChoices& other) const
{
    return sameClass(other) && weeks == other.weeks;
}

ImportChoices ImportChoices::remembered()
{
    ImportChoices choices;
    choices.sectionValue = Settings::value(Settings::TimetableSection);
    choices.className = Settings::value(Settings::TimetableClass);
    choices.weeks = Settings::value(Settings::TimetableWeeks);
    return choices;
}

void ImportChoices::remember() const
{
    Settings::setValue(Settings::TimetableSection, sectionValue);
    Settings::setValue(Settings::TimetableClass, className);
    Settings::setValue(Settings::TimetableWeeks, weeks);
}

QDateTime ImportChoices::lastImport()
{
    const QDateTime when = QDateTime::fromString(Settings::value(Settings::TimetableLastImport), Qt::ISODate);
    return when.isValid() ? when.toUTC() : QDateTime();
}

void ImportChoices::setLastImport(const QDateTime& when)
{
    Settings::setValue(Settings::TimetableLastImport, when.toUTC().toString(Qt::ISODate));
}
