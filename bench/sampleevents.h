#pragma once

#include "schedule/event.h"

#include <QDateTime>
#include <QVector>

// A timetable of `count` hourly events from `first` on, with the names, notes and rooms of a
// real week, for the benchmarks that write, export or start with one.
QVector<Event> makeSampleEvents(int count, const QDateTime& first = QDateTime(QDate(2026, 9, 14), QTime(8, 15)));
