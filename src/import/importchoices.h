#pragma once

#include <QDateTime>
#include <QString>

// What an import of the timetable is asked for: the section's value on the report's filter page,
// the class's name as the class list gives it, and the number of weeks (counted back from the
// current week when negative). Those of the last successful import are remembered in the
// settings, so that the timetable can be imported again without a question.
struct ImportChoices
{
    // The range the week question offers.
    static constexpr int FewestWeeks = -7;
    static constexpr int MostWeeks = 20;

    int sectionValue = 0;
    QString className;
    int weeks = 0;

    // Enough to walk the report pages without asking: a section, a class and a number of weeks
    // the question could have given.
    bool isComplete() const;
    // Whether both name the same class of the same section, whatever their weeks.
    bool sameClass(const ImportChoices& other) const;
    bool operator==(const ImportChoices& other) const;
    bool operator!=(const ImportChoices& other) const { return !(*this == other); }

    // The choices of the last successful import, as the settings hold them.
    static ImportChoices remembered();
    void remember() const;

    // When the last import succeeded (UTC); null when the settings do not hold a readable time.
    static QDateTime lastImport();
    static void setLastImport(const QDateTime& when);
};
