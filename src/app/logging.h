#pragma once

#include <QLoggingCategory>

// The start-up's and the main window's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(appLog)
