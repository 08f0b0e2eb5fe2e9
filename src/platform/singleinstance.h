#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One running program per user session and set of files (settings and data folder): the first
// start holds a name on the session bus, which a later start asks to bring up its window before
// it ends. Programs with other files (a demo, a test) run side by side. Any process of the user
// may hold the name, so a later start believes only an answer that a Velmora gives.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "prod.corvalis.Velmora.Instance")

public:
    enum Claim { Claimed, HeldByAnother, NoBus };

    // A running program answers at once, from its event loop; one that does not within this is
    // stuck, or no Velmora, and the new start goes on instead of waiting with it.
    static constexpr int DefaultAnswerTimeoutMs = 10000;

    // `files` names what the instance works on; the bus name is made from it.
    explicit SingleInstance(const QString& files, int answerTimeoutMs = DefaultAnswerTimeoutMs,
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    QString serviceName() const;

    // Takes the name. When another process holds it, this start waits in the bus's queue for it:
    // should the holder let it go, this program holds it from then on, and later starts find it.
    Claim claim();
    // Asks the holder of the name to bring up its window; true when it answered as Velmora.
    bool activateRunning();
    // Asks the holder of the name whether it is a Velmora, without bringing anything up.
    bool identifyRunning();

    // The line a start prints when it brought up the running program instead of running itself.
    static QString broughtUpText();
    // The line a start prints when the name's holder gave no answer of a Velmora.
    static QString notVelmoraText();

public slots:
    // Called over the bus by a later start; both answer with the files the instance works on.
    Q_SCRIPTABLE QString Activate();
    Q_SCRIPTABLE QString Identify();

signals:
    void activated();

private:
    bool askRunning(const QString& method);

    QDBusConnection bus;
    QString files;
    QString service;
    int answerTimeoutMs;
    bool registered = false;
};
