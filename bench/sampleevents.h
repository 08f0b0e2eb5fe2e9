#pragma once

#include "schedule/event.h"

#include <QVector>

// A timetable of `count` hourly events with the names, notes and rooms of a real week, for the
// benchmarks that write or export one.
QVector<Event> makeSampleEvents(int count);
