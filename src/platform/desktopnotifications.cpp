#include "platform/desktopnotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QGuiApplication>
#include <QVariantMap>

#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");

QDBusConnection chosenBus()
{
    const QString address = qEnvironmentVariable(DesktopNotifications::BusVariable);
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("velmora-notifications"));
}

} // namespace

DesktopNotifications::DesktopNotifications(QObject* parent)
    : DesktopNotifications(chosenBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , bus(bus)
{
    // Bound to the name: only the process that owns it can say a notification was pressed.
    this->bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
}

void DesktopNotifications::notify(const QString& key, const QString& summary, const QString& body)
{
    queue.enqueue({key, summary, body});
    sendNext();
}

void DesktopNotifications::sendNext()
{
    if (calling || queue.isEmpty())
        return;
    calling = true;
    if (!capabilitiesKnown) {
        const QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                                 QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifications::onCapabilities);
        return;
    }
    const Pending& next = queue.head();
    // A service that reads markup in bodies would read it in the text too: there the text is
    // escaped, so that it shows as written. Summaries are never markup.
    const QString body = markupInBody ? next.body.toHtmlEscaped() : next.body;
    const QString desktopEntry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << QGuiApplication::applicationDisplayName() << ids.value(next.key, 0u)
         // The installed icon carries the desktop entry's name.
         << desktopEntry << next.summary << body
         << QStringList({DefaultAction, tr("Open Velmora")}) << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifications::onNotified);
}

void DesktopNotifications::onCapabilities(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QStringList> reply = *call;
    calling = false;
    if (reply.isError()) {
        giveUp(reply.error().name());
        return;
    }
    capabilitiesKnown = true;
    markupInBody = reply.value().contains(QStringLiteral("body-markup"));
    sendNext();
}

void DesktopNotifications::onNotified(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    calling = false;
    if (reply.isError()) {
        giveUp(reply.error().name());
        return;
    }
    toldUnavailable = false;
    const QString key = queue.dequeue().key;
    ids.insert(key, reply.value());
    emit shown(key);
    sendNext();
}

void DesktopNotifications::giveUp(const QString& error)
{
    if (!toldUnavailable)
        qDebug().noquote() << "no notification service on the session bus:" << error;
    toldUnavailable = true;
    const QQueue<Pending> failedOnes = std::exchange(queue, {});
    for (const Pending& pending : failedOnes)
        emit failed(pending.key);
    // A service that comes later may be another one: its capabilities are asked again.
    capabilitiesKnown = false;
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    if (action != DefaultAction)
        return;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.value() == id) {
            emit activated(it.key());
            return;
        }
    }
}
