#pragma once

#include <QLoggingCategory>

// The reminders' output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(remindersLog)
