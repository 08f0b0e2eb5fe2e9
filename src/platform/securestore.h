#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The platform's secure credential store (the desktop keyring, through the Secret Service): one
// password per key under the service "Velmora". Every operation answers later, from the event
// loop, and within a bounded wait ("keyring/timeout_ms", default 15000).
//
// When no store answers (no D-Bus session, no keyring, a keyring that does not reply in time or
// refuses), the store counts as absent for the rest of the run: passwords are then kept in this
// process's memory only, and never written anywhere else.
class SecureStore : public QObject
{
    Q_OBJECT

public:
    // `persistent` tells whether the secure store itself answered (false: memory only).
    using ReadDone = std::function<void(const QString& password, bool persistent)>;
    using Done = std::function<void(bool persistent)>;

    explicit SecureStore(const QString& key, QObject* parent = nullptr);
    ~SecureStore() override;

    QString key() const;

    // The password stored under the key; empty when there is none.
    void readPassword(const ReadDone& done);
    void writePassword(const QString& password, const Done& done = {});
    void erasePassword(const Done& done = {});

    // Whether the store has been found absent in this run. Before the first answer it is not
    // known yet and this is false.
    static bool isAbsent();

    static int waitMs();

    // The key of the campus login's password.
    static QString campusLoginKey();

    // Overwrites the characters of `secret` with QChar(0) in place, keeping its length, when
    // `secret` alone holds them; returns whether it did. A buffer that other strings share is
    // theirs as well, and is left to the last of them; static data is never written.
    static bool overwrite(QString& secret);
    // overwrite(), then empties `secret`: how a password is let go.
    static void wipe(QString& secret);

private:
    class Operation;
    QString entryKey;
};
