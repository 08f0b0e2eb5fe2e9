#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>

class QDBusPendingCallWatcher;

// The desktop's notification service, org.freedesktop.Notifications on the session bus. Each
// notification goes under a key of the caller's: a new one under a key replaces what the desktop
// shows under it instead of piling up, and the user's press on a notification comes back as
// activated(key). Summary and body are plain text, whatever they hold. With no service on the
// bus nothing is shown, and one debug line says so.
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    // The name of a D-Bus address to use instead of the session bus: a program whose session
    // bus is a private one (the demo's, for its keyring) still reaches the desktop's service.
    static constexpr const char* BusVariable = "VELMORA_NOTIFICATION_BUS";

    // On the session bus, or on the bus named by $VELMORA_NOTIFICATION_BUS.
    explicit DesktopNotifications(QObject* parent = nullptr);
    DesktopNotifications(const QDBusConnection& bus, QObject* parent);

    void notify(const QString& key, const QString& summary, const QString& body);

signals:
    // The notification shown under `key` was pressed (its default action).
    void activated(const QString& key);
    void shown(const QString& key);
    void failed(const QString& key);
    void serviceAppeared();

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    struct Pending
    {
        QString key;
        QString summary;
        QString body;
    };

    void sendNext();
    void onCapabilities(QDBusPendingCallWatcher* call);
    void onNotified(QDBusPendingCallWatcher* call);
    void giveUp(const QString& error);

    QDBusConnection bus;
    QQueue<Pending> queue;
    // One call at a time: the id of a notification is known before the next one under its key
    // goes out to replace it.
    bool calling = false;
    bool capabilitiesKnown = false;
    bool markupInBody = false;
    bool toldUnavailable = false;
    QHash<QString, uint> ids;
};
