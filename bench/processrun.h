#pragma once

// Runs programs as whole processes, from exec to exit, for the benchmarks that compare starts.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace ProcessRun {

struct Result
{
    bool ok = false;      // started, and exited with status 0
    double seconds = 0;   // from just before the exec to the end of the wait for its exit
    double peakMiB = 0;   // the process's peak resident memory
};

// Runs `program` with this process's environment changed by `env` (an empty value removes the
// variable). Its diagnostics are discarded, and so is its standard output unless `output` is
// given, where it is stored.
Result run(const QString& program, const QStringList& args, const QMap<QString, QString>& env,
           QByteArray* output = nullptr);

double median(std::vector<double> values);

// Whether a library of the web engine is mapped in this process (true when that cannot be read).
bool engineLibraryMapped();

} // namespace ProcessRun
