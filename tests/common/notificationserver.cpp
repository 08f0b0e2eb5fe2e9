/*
 * Plays the desktop's notification service on the session bus for tests. Incoming D-Bus calls land
 * in the capitalised slots, which ask answersNormally() whether to reply, fail or hang, and leave
 * their traces in lists and a counter that the accessors read. In the other direction, invoke()
 * and dismiss() emit the signals a service sends when the user acts.
 */
#include "notificationserver.h"

#include "platform/desktopnotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTest>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// Makes every connection name new: connectToBus() with a name already in use would hand back the
// existing connection.
int connections = 0;
} // namespace

NotificationServer::NotificationServer(const QStringList& capabilities)
    // A connection apart from the program's own: calls travel through the bus as from another
    // process.
    : connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                               QStringLiteral("notification-server-%1").arg(++connections)))
    , capabilities(capabilities)
{
    // The object goes up before the name, so that whoever sees the name appear finds something
    // behind it. Stays false without a bus, or when another service owns the name.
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

bool NotificationServer::setRegistered(bool on)
{
    // unregisterService() returns true on success, hence the negation: a name given up leaves
    // `registered` false.
    if (on != registered)
        registered = on ? connection.registerService(Service) : !connection.unregisterService(Service);
    return registered == on;
}

void NotificationServer::setAnswer(const QString& method, Answer answer)
{
    answers.insert(method, answer);
}

const QList<NotificationServer::Call>& NotificationServer::calls() const
{
    return received;
}

QStringList NotificationServer::summaries() const
{
    QStringList texts;
    for (const Call& call : received)
        texts << call.summary;
    return texts;
}

QStringList NotificationServer::summariesUpTo(DesktopNotifications* door) const
{
    // Works only while Notify answers normally, since a refused or hanging call leaves no summary
    // to find.
    door->notify(QStringLiteral("sentinel"), QStringLiteral("sentinel"), QString());
    if (!QTest::qWaitFor([this] { return summaries().contains(QStringLiteral("sentinel")); }, 10000))
        return {QStringLiteral("no sentinel")};
    QStringList texts = summaries();
    texts.removeAll(QStringLiteral("sentinel"));
    return texts;
}

const QList<uint>& NotificationServer::closed() const
{
    return closings;
}

int NotificationServer::capabilityQueries() const
{
    return capabilityCalls;
}

void NotificationServer::invoke(uint id, const QString& action)
{
    emit ActionInvoked(id, action);
}

void NotificationServer::dismiss(uint id)
{
    emit NotificationClosed(id, 2);
}

bool NotificationServer::answersNormally(const QString& method)
{
    switch (answers.value(method, Answer::Normally)) {
    case Answer::Normally:
        return true;
    case Answer::WithError:
        sendErrorReply(QDBusError::Failed, QStringLiteral("%1 fails on purpose").arg(method));
        return false;
    case Answer::Never:
        // Without the delayed reply Qt would send the slot's return value as the answer, and the
        // caller would not hang.
        setDelayedReply(true);
        unanswered.append(message());
        return false;
    }
    return true;
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expireTimeout)
{
    if (!answersNormally(QStringLiteral("Notify")))
        return 0;
    // A replacement keeps its id and uses up no new one: calls replacing 0, 0, 1, 0 get ids 1, 2,
    // 1, 3.
    const uint id = replacesId != 0 ? replacesId : ++lastId;
    received.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    emit notified();
    return id;
}

void NotificationServer::CloseNotification(uint id)
{
    // Noted before the answer is chosen, so failing and hanging calls count too.
    closings.append(id);
    if (answersNormally(QStringLiteral("CloseNotification")))
        emit NotificationClosed(id, 3);
}

QStringList NotificationServer::GetCapabilities()
{
    ++capabilityCalls;
    if (!answersNormally(QStringLiteral("GetCapabilities")))
        return {};
    return capabilities;
}

// Qt D-Bus sends the reference parameters as further output values after the returned name.
QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Velmora tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test notifications");
}
