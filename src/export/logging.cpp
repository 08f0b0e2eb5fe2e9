#include "export/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.export.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(exportLog, "velmora.export", QtInfoMsg)
