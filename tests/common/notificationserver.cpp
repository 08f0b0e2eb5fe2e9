/*
 * Stands in for the desktop's notification service on the session bus. The constructor exports the
 * object and takes the service name, after which calls from the bus land in the public slots.
 * Notify records a call before it signals it, so a test can wait for the signal and then read the
 * list.
 */
#include "notificationserver.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// Numbers the connection names, because connectToBus returns the existing connection when a name
// is already in use.
int connections = 0;
} // namespace

NotificationServer::NotificationServer(const QStringList& capabilities)
    // A connection apart from the program's own: calls travel through the bus as from another
    // process.
    : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                               QStringLiteral("notification-server-%1").arg(++connections)))
    , capabilities(capabilities)
{
    // The object is exported before the name is taken, so whoever sees the name finds the object
    // behind it.
    registered = connection.isConnected()
        && connection.registerObject(Path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && connection.registerService(Service);
}

NotificationServer::~NotificationServer()
{
    connection.unregisterService(Service);
    connection.unregisterObject(Path);
    QDBusConnection::disconnectFromBus(connection.name());
}

bool NotificationServer::isRegistered() const
{
    return registered;
}

const QList<NotificationServer::Call>& NotificationServer::calls() const
{
    return received;
}

void NotificationServer::invoke(uint id, const QString& action)
{
    emit ActionInvoked(id, action);
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expireTimeout)
{
    // A replacing call keeps its id; new ids count from 1, as 0 means no replacement. Calls with
    // 0, 1 and 0 get 1, 1 and 2.
    const uint id = replacesId != 0 ? replacesId : ++lastId;
    received.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    emit notified();
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    emit NotificationClosed(id, 3);
}

QStringList NotificationServer::GetCapabilities()
{
    return capabilities;
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Velmora tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test notifications");
}
