#include "platform/systemreachability.h"

#include "platform/logging.h"

#include <QNetworkInformation>

namespace {

bool loadBackend()
{
    static const bool loaded = [] {
        if (QNetworkInformation::loadDefaultBackend()
            || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return true;
        qCDebug(reachabilityLog, "No network reachability backend; the network is taken as there.");
        return false;
    }();
    return loaded && QNetworkInformation::instance();
}

} // namespace

SystemReachability::SystemReachability(QObject* parent)
    : Reachability(parent)
{
}

// Loaded at the first question rather than at construction: the backend costs a start a few
// milliseconds, and a start without automatic updates asks nothing until the user presses a card.
bool SystemReachability::hasBackend() const
{
    if (!loadBackend())
        return false;
    if (!watching) {
        watching = true;
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &Reachability::changed);
    }
    return true;
}

bool SystemReachability::reaches(const QString& host) const
{
    if (isThisMachine(host) || !hasBackend())
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}
