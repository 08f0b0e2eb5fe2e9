#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// The campus simulator as a process of its own, the campus-sim executable as scripts/demo runs
// it: its answers take no time from the thread a benchmark measures, and it reports every
// request it receives on its output.
class SimProcess : public QObject
{
    Q_OBJECT

public:
    explicit SimProcess(QObject* parent = nullptr);
    // Ends it as a signal does, so that it removes its certificate's folder.
    ~SimProcess() override;

    // Starts it with `arguments` (such as "--set transit.time=10:00") and waits until it has
    // said where it listens; false when it did not start or did not say.
    bool start(const QStringList& arguments = {});

    QString httpHost() const;   // "127.0.0.1:<port>"
    QString httpsHost() const;
    QString certificateFile() const;
    QUrl httpUrl(const QString& pathAndQuery) const;
    // The first campus card account it offers.
    QString username() const;
    QString password() const;

    // The hosts of every service and the trusted certificate into this process's settings, so
    // that the program's classes talk to this simulator.
    void applyToSettings() const;

    // The requests it has reported since the last call, as "METHOD /path?query", in order;
    // without an event loop too, for a benchmark that waited for a child process meanwhile.
    QStringList takeRequests();

signals:
    // A request as it reported it ("GET /path?query"), as soon as it is read here.
    void requestReceived(const QString& line);

private:
    void readLines();

    QProcess process;
    QByteArray pending;
    QStringList requests;
    QString http;
    QString https;
    QString certificate;
    QString user;
    QString secret;
};
