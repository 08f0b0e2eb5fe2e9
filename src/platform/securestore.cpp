#include "platform/securestore.h"

#include "platform/settings.h"

#include <QHash>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <string.h>

namespace {

const QString ServiceName = QStringLiteral("Velmora");

enum class State { Unknown, Present, Absent };
State storeState = State::Unknown;

// Where passwords live once the store is absent: this process only.
QHash<QString, QString>& memory()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

} // namespace

// One read, write or erase: it runs to its end even when the SecureStore that asked is gone, so
// that a password handed over just before a dialog closes is still stored; only the answer is
// then dropped.
class SecureStore::Operation : public QObject
{
public:
    enum Kind { Read, Write, Erase };

    Operation(Kind kind, SecureStore* store, const QString& password)
        : kind(kind)
        , store(store)
        , key(store->key())
        , password(password)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] { finish(false); });
    }

    ReadDone readDone;
    Done done;

    void start()
    {
        if (storeState == State::Absent) {
            // Answered from the event loop all the same, like the store would.
            QTimer::singleShot(0, this, [this] { finish(false); });
            return;
        }
        QKeychain::Job* job = nullptr;
        switch (kind) {
        case Read:
            job = new QKeychain::ReadPasswordJob(ServiceName);
            break;
        case Write: {
            auto* write = new QKeychain::WritePasswordJob(ServiceName);
            write->setTextData(password);
            job = write;
            break;
        }
        case Erase:
            job = new QKeychain::DeletePasswordJob(ServiceName);
            break;
        }
        // Never a file in clear when the keyring is missing.
        job->setInsecureFallback(false);
        job->setAutoDelete(true);
        job->setKey(key);
        // The job deletes itself once it has reported: what it found is taken at once, and
        // answered from the event loop (it may report before start() returns).
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finished) {
            const bool answered = succeeded(finished);
            if (answered && kind == Read)
                found = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
            QMetaObject::invokeMethod(this, [this, answered] { finish(answered); }, Qt::QueuedConnection);
        });
        timer.start(SecureStore::waitMs());
        job->start();
    }

private:
    bool succeeded(QKeychain::Job* job) const
    {
        const QKeychain::Error error = job->error();
        // Nothing to read or to erase is an answer too.
        return error == QKeychain::NoError || (error == QKeychain::EntryNotFound && kind != Write);
    }

    // `answered`: the store took part. Otherwise it is absent from now on, and memory stands in
    // for it until the end of the run.
    void finish(bool answered)
    {
        if (finished)
            return;
        finished = true;
        timer.stop();
        if (!answered)
            storeState = State::Absent;
        else if (storeState == State::Unknown)
            storeState = State::Present;
        if (storeState == State::Absent) {
            if (kind == Write) {
                QString& kept = memory()[key];
                SecureStore::wipe(kept);
                kept = password;
            } else if (kind == Erase) {
                QString gone = memory().take(key);
                SecureStore::wipe(gone);
            } else if (!answered) {
                found = memory().value(key);
            }
        }
        SecureStore::wipe(password);
        if (store) {
            if (kind == Read && readDone)
                readDone(found, answered);
            else if (kind != Read && done)
                done(answered);
        }
        // Whoever took the password has a copy of it now; this one goes.
        SecureStore::wipe(found);
        deleteLater();
    }

    Kind kind;
    QPointer<SecureStore> store;
    QString key;
    QString password;
    QString found;
    QTimer timer;
    bool finished = false;
};

SecureStore::SecureStore(const QString& key, QObject* parent)
    : QObject(parent)
    , entryKey(key)
{
}

SecureStore::~SecureStore() = default;

QString SecureStore::key() const
{
    return entryKey;
}

void SecureStore::readPassword(const ReadDone& done)
{
    auto* operation = new Operation(Operation::Read, this, QString());
    operation->readDone = done;
    operation->start();
}

void SecureStore::writePassword(const QString& password, const Done& done)
{
    auto* operation = new Operation(Operation::Write, this, password);
    operation->done = done;
    operation->start();
}

void SecureStore::erasePassword(const Done& done)
{
    auto* operation = new Operation(Operation::Erase, this, QString());
    operation->done = done;
    operation->start();
}

bool SecureStore::isAbsent()
{
    return storeState == State::Absent;
}

int SecureStore::waitMs()
{
    const int ms = Settings::value(Settings::KeyringTimeoutMs);
    return ms > 0 ? ms : Settings::KeyringTimeoutMs.byDefault;
}

QString SecureStore::campusLoginKey()
{
    return QStringLiteral("campus-login");
}

bool SecureStore::overwrite(QString& secret)
{
    // Static data (a literal, the shared empty string) never counts as detached.
    if (secret.isEmpty() || !secret.isDetached())
        return false;
    // data() does not copy a buffer that is not shared; explicit_bzero is not optimised away
    // even though the buffer is released right after.
    explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    return true;
}

void SecureStore::wipe(QString& secret)
{
    overwrite(secret);
    secret.clear();
}
