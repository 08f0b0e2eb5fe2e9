#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>

namespace {
const QString Path = QStringLiteral("/prod/corvalis/Velmora");
const QString Interface = QStringLiteral("prod.corvalis.Velmora.Instance");
// A running program answers at once, from its event loop; one that does not within this is
// stuck, and the new start goes on instead of waiting with it.
constexpr int ActivateTimeoutMs = 10000;
} // namespace

SingleInstance::SingleInstance(const QString& files, QObject* parent)
    : QObject(parent)
    , bus(QDBusConnection::sessionBus())
    // A bus name's parts are letters, digits and "_" and may not start with a digit.
    , service(QStringLiteral("prod.corvalis.Velmora.i")
              + QString::fromLatin1(QCryptographicHash::hash(files.toUtf8(), QCryptographicHash::Sha256).toHex().left(24)))
{
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!bus.isConnected() || !bus.interface()) {
        qDebug("no session bus: another start of Velmora will not find this one");
        return NoBus;
    }
    // The object is there before the name: a start that finds the name finds the object too.
    bus.registerObject(Path, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claimed;
    bus.unregisterObject(Path);
    if (!reply.isValid()) {
        qDebug().noquote() << "the session bus refused the instance's name:" << reply.error().name();
        return NoBus;
    }
    return HeldByAnother;
}

bool SingleInstance::activateRunning()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(service, Path, Interface, QStringLiteral("Activate"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, ActivateTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    qDebug().noquote() << "the running Velmora did not answer:" << reply.errorName();
    return false;
}

void SingleInstance::Activate()
{
    qDebug("brought up by another start");
    emit activated();
}
