#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// One running program per user session and set of files (settings and data folder): the first
// start holds a name on the session bus, which a later start asks to bring up its window before
// it ends. Programs with other files (a demo, a test) run side by side.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "prod.corvalis.Velmora.Instance")

public:
    enum Claim { Claimed, HeldByAnother, NoBus };

    // `files` names what the instance works on; the bus name is made from it.
    explicit SingleInstance(const QString& files, QObject* parent = nullptr);

    Claim claim();
    // Asks the holder of the name to bring up its window; false when it did not answer.
    bool activateRunning();

public slots:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

signals:
    void activated();

private:
    QDBusConnection bus;
    QString service;
};
