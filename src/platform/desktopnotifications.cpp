#include "platform/desktopnotifications.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <algorithm>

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

// Control characters become spaces, but for the line breaks of a body that keeps them, and a
// text longer than `limit` is cut, the cut marked with an ellipsis that counts in the limit.
QString fitToShow(const QString& text, qsizetype limit, bool keepLineBreaks)
{
    QString shown = text;
    if (shown.size() > limit) {
        qsizetype kept = limit - 1;
        if (shown.at(kept - 1).isHighSurrogate())
            --kept;
        shown.truncate(kept);
        shown.append(QChar(0x2026));
    }
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control && !(keepLineBreaks && c == QLatin1Char('\n')))
            c = QLatin1Char(' ');
    }
    return shown;
}

// Whether an icon theme installed under the XDG data folders has an application icon `name`,
// as the installation puts it: icons/hicolor/<size>/apps/<name>.png or .svg.
bool iconInstalled(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QString& dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QDir hicolor(dataFolder + QStringLiteral("/icons/hicolor"));
        for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& suffix : {QStringLiteral(".png"), QStringLiteral(".svg")}) {
                if (QFileInfo::exists(hicolor.filePath(size + QStringLiteral("/apps/") + name + suffix)))
                    return true;
            }
        }
    }
    return false;
}

// The program's own icon as a file the service can read, for a program that runs without its
// installed icon (from a build tree): the copy inside the program, written to the cache folder
// when the file there is missing or different. Empty when it cannot be written.
QString writtenIconFile()
{
    QFile icon(QStringLiteral(":/images/appicon/128.png"));
    if (!icon.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray image = icon.readAll();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString path = folder + QStringLiteral("/notification-icon.png");
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == image)
        return path;
    QSaveFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(image) != image.size()
        || !file.commit())
        return QString();
    return path;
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
    // Bound to the name: only the process that owns it can say a notification was pressed or
    // closed.
    this->bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
    this->bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    auto* watcher = new QDBusServiceWatcher(Service, this->bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { onOwnerChanged(newOwner); });
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &DesktopNotifications::withdrawAtQuit);

    if (iconInstalled(QGuiApplication::desktopFileName()))
        installedIcon = QGuiApplication::desktopFileName();
    else
        iconPath = writtenIconFile();
}

void DesktopNotifications::notify(const QString& key, const QString& summary, const QString& body)
{
    queue.enqueue({key, fitToShow(summary, SummaryLimit, false), fitToShow(body, BodyLimit, true)});
    sendNext();
}

void DesktopNotifications::setCallTimeout(int milliseconds)
{
    callTimeout = milliseconds;
}

void DesktopNotifications::sendNext()
{
    if (calling || queue.isEmpty())
        return;
    calling = true;
    const int owner = ownerCount;
    if (!capabilitiesKnown) {
        const QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                                 QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, owner](QDBusPendingCallWatcher* call) { onCapabilities(call, owner); });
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
    if (installedIcon.isEmpty() && !iconPath.isEmpty())
        hints.insert(QStringLiteral("image-path"), iconPath);
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << QGuiApplication::applicationDisplayName() << ids.value(next.key, 0u) << installedIcon << next.summary
         << body << QStringList({DefaultAction, tr("Open Velmora")}) << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, owner](QDBusPendingCallWatcher* call) { onNotified(call, owner); });
}

void DesktopNotifications::onCapabilities(QDBusPendingCallWatcher* call, int owner)
{
    call->deleteLater();
    const QDBusPendingReply<QStringList> reply = *call;
    calling = false;
    if (owner != ownerCount) {
        // The answer of a service that has gone since: the new one is asked.
        sendNext();
        return;
    }
    if (reply.isError()) {
        fail(reply.error().name());
        return;
    }
    capabilitiesKnown = true;
    markupInBody = reply.value().contains(QStringLiteral("body-markup"));
    sendNext();
}

void DesktopNotifications::onNotified(QDBusPendingCallWatcher* call, int owner)
{
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    calling = false;
    if (reply.isError()) {
        fail(reply.error().name());
        return;
    }
    toldUnavailable = false;
    const QString key = queue.dequeue().key;
    // An id of a service that has gone since names nothing the current one shows.
    if (owner == ownerCount)
        ids.insert(key, reply.value());
    emit shown(key);
    sendNext();
}

void DesktopNotifications::fail(const QString& error)
{
    if (!toldUnavailable)
        qCDebug(notificationsLog).noquote() << "no notification service on the session bus:" << error;
    toldUnavailable = true;
    // A service that answers later may be another one: its capabilities are asked again.
    capabilitiesKnown = false;
    emit failed(queue.dequeue().key);
    sendNext();
}

void DesktopNotifications::onOwnerChanged(const QString& newOwner)
{
    ++ownerCount;
    capabilitiesKnown = false;
    // The ids were the previous owner's: the new one knows none of them.
    ids.clear();
    if (!newOwner.isEmpty())
        emit serviceAppeared();
}

void DesktopNotifications::withdrawAll()
{
    closeAll(callTimeout);
}

QList<QDBusPendingCall> DesktopNotifications::closeAll(int timeout)
{
    QList<QDBusPendingCall> calls;
    for (const uint id : std::as_const(ids)) {
        QDBusMessage close = QDBusMessage::createMethodCall(Service, Path, Interface,
                                                            QStringLiteral("CloseNotification"));
        close << id;
        // With the service gone, its notifications have gone with it: nothing to start for them.
        close.setAutoStartService(false);
        calls.append(bus.asyncCall(close, timeout));
    }
    ids.clear();
    return calls;
}

void DesktopNotifications::withdrawAtQuit()
{
    // Waited for, so that the calls leave before the process ends, but briefly: a stuck service
    // does not hold up the quit. They all travel at once, so the wait is one timeout at most.
    for (QDBusPendingCall& call : closeAll(std::min(callTimeout, QuitWaitMs)))
        call.waitForFinished();
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    if (action != DefaultAction)
        return;
    // An id not kept here belongs to no key and emits nothing.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.value() == id) {
            emit activated(it.key());
            return;
        }
    }
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    for (auto it = ids.begin(); it != ids.end();) {
        if (it.value() == id)
            it = ids.erase(it);
        else
            ++it;
    }
}
