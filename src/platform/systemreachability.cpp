#include "platform/systemreachability.h"

#include <QNetworkInformation>

namespace {

bool loadBackend()
{
    static const bool loaded = [] {
        if (QNetworkInformation::loadDefaultBackend()
            || QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return true;
        qDebug("No network reachability backend; the network is taken as there.");
        return false;
    }();
    return loaded && QNetworkInformation::instance();
}

} // namespace

SystemReachability::SystemReachability(QObject* parent)
    : Reachability(parent)
{
    if (loadBackend())
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &Reachability::changed);
}

bool SystemReachability::hasBackend() const
{
    return loadBackend();
}

bool SystemReachability::reaches(const QString& host) const
{
    if (isThisMachine(host) || !hasBackend())
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}
