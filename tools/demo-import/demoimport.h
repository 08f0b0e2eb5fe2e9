#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class ScheduleInternetLoader;

// Imports a timetable through the program's own import and saves it as schedule.xml in the data
// folder. Every question of the import is answered with what it proposes (seven weeks, the first
// section, the first class), as a student pressing OK would; any other window that opens ends
// the import as a failure, so that nothing waits on a dialog nobody answers.
class DemoImport : public QObject
{
    Q_OBJECT

public:
    explicit DemoImport(QObject* parent = nullptr);
    ~DemoImport() override;

    // Starts from the event loop; finished() comes once, within `timeoutMs`.
    void start(int timeoutMs);

    // After a successful import: how many events were saved, and where.
    int eventCount() const;
    QString fileName() const;

signals:
    void answered(const QString& question, const QString& answer);
    // `message` says what was imported, or why nothing was.
    void finished(bool ok, const QString& message);

private:
    void answerDialog();
    void onLoadFinished(bool ok);
    void finish(bool ok, const QString& message);

    ScheduleInternetLoader* loader;
    QTimer answerer;
    QTimer deadline;
    bool done = false;
    int events = 0;
    QString file;
};
