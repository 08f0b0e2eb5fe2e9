#include "app/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.app.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(appLog, "velmora.app", QtInfoMsg)
