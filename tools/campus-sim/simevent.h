#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace CampusSim {

// One row of a simulated weekly report, as the report states it: what an import must find.
struct SimEvent
{
    QString name;
    QStringList rooms;
    QString kind;           // "C" course, "E" exercises, "T" practical work
    bool optional = false;  // "OPT" rather than "OBL"
    QString lecturer;
    QStringList remarks;    // the lines under the title, in order
    int dayIndex = 0;       // 0 Monday ... 4 Friday
    QTime start;
    QTime end;

    bool operator==(const SimEvent& other) const;
    bool operator!=(const SimEvent& other) const { return !(*this == other); }
};

} // namespace CampusSim
