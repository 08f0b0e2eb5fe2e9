#include "platform/logging.h"

// Debug lines off unless asked for (QT_LOGGING_RULES="velmora.platform.web.debug=true", or
// "velmora.platform.*.debug=true" for all of them); warnings always shown.
Q_LOGGING_CATEGORY(instanceLog, "velmora.platform.instance", QtInfoMsg)
Q_LOGGING_CATEGORY(notificationsLog, "velmora.platform.notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(reachabilityLog, "velmora.platform.reachability", QtInfoMsg)
Q_LOGGING_CATEGORY(webLog, "velmora.platform.web", QtInfoMsg)
