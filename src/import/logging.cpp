#include "import/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.import.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(importLog, "velmora.import", QtInfoMsg)
