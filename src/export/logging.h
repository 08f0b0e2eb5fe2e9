#pragma once

#include <QLoggingCategory>

// The calendar export's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(exportLog)
