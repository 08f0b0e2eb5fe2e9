#pragma once

#include <QLoggingCategory>

// The timetable store's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(scheduleLog)
