#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A notification service of the test's own: it takes org.freedesktop.Notifications on the
// session bus, through a connection of its own, records every call it answers, and can say that
// the user pressed a notification.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint id = 0;  // the id it was given
    };

    // The capabilities it announces; "body-markup" makes it a service that reads markup.
    explicit NotificationServer(const QStringList& capabilities = {QStringLiteral("actions")});
    ~NotificationServer() override;

    // Whether it holds the name on the bus.
    bool isRegistered() const;
    const QList<Call>& calls() const;

    // The user presses notification `id`: ActionInvoked(id, action).
    void invoke(uint id, const QString& action = QStringLiteral("default"));

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
    // For the test: a call was recorded.
    void notified();

private:
    QDBusConnection connection;
    QStringList capabilities;
    QList<Call> received;
    uint lastId = 0;
    bool registered = false;
};
