#include "reminders/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.reminders.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(remindersLog, "velmora.reminders", QtInfoMsg)
