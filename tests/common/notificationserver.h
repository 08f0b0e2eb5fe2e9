#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DesktopNotifications;

// A notification service of the test's own: it takes org.freedesktop.Notifications on the
// session bus, through a connection of its own, records every call it answers, and can say that
// the user pressed or closed a notification. Each method can be made to fail or to hang, and
// the name can be given up and taken again.
class NotificationServer : public QObject, protected QDBusContext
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

    // How a method answers.
    enum class Answer
    {
        Normally,
        WithError,  // org.freedesktop.DBus.Error.Failed
        Never,
    };

    // The capabilities it announces; "body-markup" makes it a service that reads markup.
    explicit NotificationServer(const QStringList& capabilities = {QStringLiteral("actions")});
    ~NotificationServer() override;

    // Whether it holds the name on the bus.
    bool isRegistered() const;
    // Gives the name up, or takes it again; true when it holds the name as asked.
    bool setRegistered(bool on);
    // How calls of `method` ("Notify", "GetCapabilities", "CloseNotification") are answered from
    // now on.
    void setAnswer(const QString& method, Answer answer);

    // The Notify calls answered with an id.
    const QList<Call>& calls() const;
    // Their summaries, in order.
    QStringList summaries() const;
    // What reached the service up to a last notification sent through `door` after everything
    // else: the door sends one call at a time, in order, so anything sent before it has arrived
    // once it has. "no sentinel" when it does not come within a bounded wait.
    QStringList summariesUpTo(DesktopNotifications* door) const;
    // The ids of every CloseNotification that arrived, answered or not.
    const QList<uint>& closed() const;
    // How many times GetCapabilities was called.
    int capabilityQueries() const;

    // The user presses notification `id`: ActionInvoked(id, action).
    void invoke(uint id, const QString& action = QStringLiteral("default"));
    // The user dismisses notification `id`: NotificationClosed(id, 2).
    void dismiss(uint id);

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
    // False when the call in progress is not to be answered normally; then it is answered
    // with an error or kept unanswered.
    bool answersNormally(const QString& method);

    QDBusConnection connection;
    QStringList capabilities;
    QHash<QString, Answer> answers;
    QList<Call> received;
    QList<uint> closings;
    // Held so that they stay unanswered while the server lives.
    QList<QDBusMessage> unanswered;
    int capabilityCalls = 0;
    uint lastId = 0;
    bool registered = false;
};
