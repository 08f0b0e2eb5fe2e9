#include "metro/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.metro.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(metroLog, "velmora.metro", QtInfoMsg)
