#pragma once

#include <QLoggingCategory>

// The timetable import's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(importLog)
