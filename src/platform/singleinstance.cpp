#include "platform/singleinstance.h"

#include "platform/logging.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
const QString Path = QStringLiteral("/prod/corvalis/Velmora");
const QString Interface = QStringLiteral("prod.corvalis.Velmora.Instance");
} // namespace

SingleInstance::SingleInstance(const QString& files, int answerTimeoutMs, QObject* parent)
    : QObject(parent)
    , bus(QDBusConnection::sessionBus())
    , files(files)
    // A bus name's parts are letters, digits and "_" and may not start with a digit.
    , service(QStringLiteral("prod.corvalis.Velmora.i")
              + QString::fromLatin1(QCryptographicHash::hash(files.toUtf8(), QCryptographicHash::Sha256).toHex().left(24)))
    , answerTimeoutMs(answerTimeoutMs)
{
}

SingleInstance::~SingleInstance()
{
    if (!registered)
        return;
    // Also leaves the bus's queue for the name.
    bus.interface()->unregisterService(service);
    bus.unregisterObject(Path);
}

QString SingleInstance::serviceName() const
{
    return service;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!bus.isConnected() || !bus.interface()) {
        qCDebug(instanceLog, "no session bus: another start of Velmora will not find this one");
        return NoBus;
    }
    // The object is there before the name: a start that finds the name finds the object too,
    // including once the name comes to this program from the queue.
    bus.registerObject(Path, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(service, QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(Path);
        qCDebug(instanceLog).noquote() << "the session bus refused the instance's name:" << reply.error().name();
        return NoBus;
    }
    registered = true;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claimed : HeldByAnother;
}

bool SingleInstance::activateRunning()
{
    return askRunning(QStringLiteral("Activate"));
}

bool SingleInstance::identifyRunning()
{
    return askRunning(QStringLiteral("Identify"));
}

bool SingleInstance::askRunning(const QString& method)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(service, Path, Interface, method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCDebug(instanceLog).noquote() << "the holder of the instance's name did not answer"
                                       << method + QLatin1Char(':') << reply.errorName();
        return false;
    }
    // Any process can answer a call; only a Velmora on the same files answers with them.
    const QList<QVariant> arguments = reply.arguments();
    if (reply.signature() != QLatin1String("s") || arguments.constFirst().toString() != files) {
        qCDebug(instanceLog).noquote() << "the holder of the instance's name answered" << method
                                       << "as no Velmora does";
        return false;
    }
    return true;
}

QString SingleInstance::broughtUpText()
{
    return tr("Velmora is already running: its window was brought up.");
}

QString SingleInstance::notVelmoraText()
{
    return tr("another process holds the instance's name on the session bus and does not answer as Velmora; "
              "running on its own");
}

QString SingleInstance::Activate()
{
    qCDebug(instanceLog, "brought up by another start");
    emit activated();
    return files;
}

QString SingleInstance::Identify()
{
    return files;
}
