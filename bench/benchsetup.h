#pragma once

// The set-up the benchmarks share: the settings and data folders of the program's whole runs
// they start, and those of a benchmark that runs the program's classes in its own process.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace BenchSetup {

// Settings and data folders for whole runs of the program, in a temporary folder of their own:
// the runs read the settings file there, which asks no first-use question, and never the user's.
class ProgramHome
{
public:
    ProgramHome();

    // Whether the folder and its settings file could be made.
    bool isValid() const;

    // One of the program's settings, as its runs read it.
    void setValue(const QString& key, const QVariant& value);

    // The data folder `name` in the home, made if missing; ending with "/", as the program takes it.
    QString dataFolder(const QString& name = QStringLiteral("data")) const;

    // The environment of a run that reads these settings and `dataFolder`.
    QMap<QString, QString> environment(const QString& dataFolder) const;

private:
    QString settingsFile() const;

    QTemporaryDir dir;
    bool written = false;
};

// The window of a start at 800 x 480, as on the handheld: left to itself on the offscreen
// platform it opens at its size hint, 200 x 100, which paints far less than a user's window.
QStringList windowArguments();

// A start that quits right after its first paint on the Qt platform `platform`, as the start
// benchmarks time it: `home`'s environment for `dataFolder`, with what makes it quit.
QMap<QString, QString> quitAfterFirstPaint(const ProgramHome& home, const QString& dataFolder,
                                           const QString& platform = QStringLiteral("offscreen"));

// For a benchmark that runs the program's classes itself: the settings store, the data folder and
// QStandardPaths' test locations of this process in `folder`, with the program's names and no
// setting from an earlier run. Called before anything reads the data folder, which is fixed at
// its first use.
void useFolder(const QTemporaryDir& folder);

} // namespace BenchSetup
