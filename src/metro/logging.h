#pragma once

#include <QLoggingCategory>

// The metro card's and its departure pages' output: traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(metroLog)
