#include "campuscard/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.campuscard.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(campusCardLog, "velmora.campuscard", QtInfoMsg)
