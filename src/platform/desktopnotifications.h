#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

// The desktop's notification service, org.freedesktop.Notifications on the session bus. Each
// notification goes under a key of the caller's: a new one under a key replaces what the desktop
// shows under it instead of piling up, and the user's press on a notification comes back as
// activated(key). Every notify() ends in shown(key) or failed(key); nothing is retried here.
// Summary and body are plain text, whatever they hold, cut to a length a desktop can show.
// While no service answers, one debug line says so. What this run showed is withdrawn when the
// application quits.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // The name of a D-Bus address to use instead of the session bus: a program whose session
    // bus is a private one (the demo's, for its keyring) still reaches the desktop's service.
    static constexpr const char* BusVariable = "VELMORA_NOTIFICATION_BUS";

    // The longest summary and body sent, in UTF-16 units, the ellipsis of a cut included.
    static constexpr int SummaryLimit = 200;
    static constexpr int BodyLimit = 1000;

    static constexpr int DefaultCallTimeoutMs = 10000;
    // The longest a quit waits for the service to take the withdrawals.
    static constexpr int QuitWaitMs = 1000;

    // On the session bus, or on the bus named by $VELMORA_NOTIFICATION_BUS.
    explicit DesktopNotifications(QObject* parent = nullptr);
    DesktopNotifications(const QDBusConnection& bus, QObject* parent);

    void notify(const QString& key, const QString& summary, const QString& body);
    // Closes every notification of this run the desktop still shows.
    void withdrawAll();

    // How long a call may wait for the service's answer before it counts as failed.
    void setCallTimeout(int milliseconds);

signals:
    // The service took the notify() under `key`. Like failed(), it comes from the event loop,
    // never from within notify().
    void shown(const QString& key);
    // The service did not take it: an error, no answer in time, or no service at all.
    void failed(const QString& key);
    // A notification service took its name on the bus: what failed can be tried again.
    void serviceAppeared();
    // The notification shown under `key` was pressed (its default action).
    void activated(const QString& key);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Pending
    {
        QString key;
        QString summary;
        QString body;
    };

    void sendNext();
    void onCapabilities(QDBusPendingCallWatcher* call, int owner);
    void onNotified(QDBusPendingCallWatcher* call, int owner);
    void fail(const QString& error);
    void onOwnerChanged(const QString& newOwner);
    QList<QDBusPendingCall> closeAll(int timeout);
    void withdrawAtQuit();

    QDBusConnection bus;
    QQueue<Pending> queue;
    int callTimeout = DefaultCallTimeoutMs;
    // One call at a time: the id of a notification is known before the next one under its key
    // goes out to replace it.
    bool calling = false;
    bool capabilitiesKnown = false;
    bool markupInBody = false;
    bool toldUnavailable = false;
    // Counts the service's owners, so that an answer of a previous one is not taken for the
    // current one's.
    int ownerCount = 0;
    // The desktop entry's name when an icon of that name is installed; else empty, and the
    // notifications point at the icon file instead (empty when none could be written).
    QString installedIcon;
    QString iconPath;
    QHash<QString, uint> ids;
};
