#pragma once

#include <QLoggingCategory>

// The platform's output, one category for each door, so that each can be turned on alone:
// traces are debug lines, off by default.
Q_DECLARE_LOGGING_CATEGORY(instanceLog)      // the one running instance on the session bus
Q_DECLARE_LOGGING_CATEGORY(notificationsLog) // the desktop's notification service
Q_DECLARE_LOGGING_CATEGORY(reachabilityLog)  // the network's reachability
Q_DECLARE_LOGGING_CATEGORY(webLog)           // the web module, its pages and the engine's own lines
