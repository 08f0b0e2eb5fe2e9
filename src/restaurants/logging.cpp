#include "restaurants/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.restaurants.debug=true"); warnings always shown.
Q_LOGGING_CATEGORY(restaurantsLog, "velmora.restaurants", QtInfoMsg)
