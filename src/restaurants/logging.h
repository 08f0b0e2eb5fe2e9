#pragma once

#include <QLoggingCategory>

// The menu feeds' and the restaurant card's output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(restaurantsLog)
