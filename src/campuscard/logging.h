#pragma once

#include <QLoggingCategory>

// The campus card's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(campusCardLog)
