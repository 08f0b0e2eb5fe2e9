#include "schedule/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.schedule.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(scheduleLog, "velmora.schedule", QtInfoMsg)
