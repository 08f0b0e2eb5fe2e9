#pragma once

// Runs programs as whole processes, from exec to exit, for the benchmarks that compare starts.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace ProcessRun {

struct Result
{
    bool ok = false;        // started, and exited with status 0
    double seconds = 0;     // from just before the exec to the end of the wait for its exit
    double cpuSeconds = 0;  // the processor time it used, user and system
    double peakMiB = 0;     // the process's peak resident memory
};

// A process's memory as /proc tells it, while it runs.
struct Memory
{
    bool ok = false;            // the process was still running, and /proc could be read
    double peakMiB = 0;         // peak resident memory (VmHWM)
    double rssMiB = 0;          // resident memory
    double pssMiB = 0;          // resident memory, each shared page divided among its sharers
    double privateDirtyMiB = 0; // memory written by the process alone
};

// Runs `program` with this process's environment changed by `env` (an empty value removes the
// variable). Its diagnostics are discarded, and so is its standard output unless `output` is
// given, where it is stored.
Result run(const QString& program, const QStringList& args, const QMap<QString, QString>& env,
           QByteArray* output = nullptr);

// Runs `program` as run() does, reads its memory once it has been running for `idleMs`, then ends
// it with SIGTERM (SIGKILL should it not end within a few seconds).
Memory idleMemory(const QString& program, const QStringList& args, const QMap<QString, QString>& env, int idleMs);

double median(std::vector<double> values);

// Whether a library of the web engine is mapped in this process (true when that cannot be read).
bool engineLibraryMapped();

} // namespace ProcessRun
