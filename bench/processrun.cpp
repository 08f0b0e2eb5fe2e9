/*
 * Starts a program as a child process and measures it, either over its whole life or while it sits
 * idle. Both ways first build a Command, which holds the argument and environment arrays, and then
 * spawn it. The timed way waits for the child to end and takes its processor time and peak memory
 * from the kernel's accounting; the idle way sleeps, reads the child's /proc files and then ends
 * it. Both reap the child they started. The rest checks this process's own mappings and computes
 * medians.
 */
#include "processrun.h"

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace ProcessRun {

namespace {

// A command line and an environment in the form exec takes them, made before any clock starts.
class Command
{
public:
    // The pointer arrays lead into the byte arrays of the two stores, so the stores are filled
    // first and must stay unchanged while the Command is in use.
    Command(const QString& program, const QStringList& args, const QMap<QString, QString>& env)
    {
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            const QString name = QString::fromLocal8Bit(entry.left(entry.indexOf('=')));
            if (!env.contains(name))
                envStore.push_back(entry);
        }
        for (auto it = env.cbegin(); it != env.cend(); ++it) {
            // An empty value removes a variable: the inherited entry was skipped above and none is
            // added here.
            if (!it.value().isEmpty())
                envStore.push_back((it.key() + QLatin1Char('=') + it.value()).toLocal8Bit());
        }
        for (QByteArray& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        argStore.push_back(program.toLocal8Bit());
        for (const QString& a : args)
            argStore.push_back(a.toLocal8Bit());
        for (QByteArray& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
    }

    // Starts it with its standard output into `output` and its diagnostics discarded; 0 when it
    // could not be started.
    pid_t spawn(const QByteArray& output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Without O_CREAT the target must already exist, as /dev/null and an opened temporary file
        // do.
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_TRUNC, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // The program is given as a path, since posix_spawn does not search PATH. It returns an
        // error number, so 0 means success.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : 0;
    }

private:
    std::vector<QByteArray> envStore;
    std::vector<char*> envp;
    std::vector<QByteArray> argStore;
    std::vector<char*> argv;
};

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The value in kilobytes of a "Name:   1234 kB" line of a /proc file, in MiB; -1 when missing.
double procMiB(const QByteArray& text, const QByteArray& name)
{
    // The name must start a line and end at the colon, so "Pss" matches neither "SwapPss:" nor
    // "Pss_Anon:".
    const int at = text.startsWith(name + ':') ? 0 : text.indexOf('\n' + name + ':');
    if (at < 0)
        return -1;
    const int start = text.indexOf(':', at) + 1;
    const int end = text.indexOf('\n', start);
    bool ok = false;
    // "   2048 kB" becomes "2048" and gives 2.0 MiB. A last line without a newline is read to the
    // end of the text.
    const double kB = text.mid(start, end < 0 ? -1 : end - start).replace("kB", "").trimmed().toDouble(&ok);
    return ok ? kB / 1024.0 : -1;
}

} // namespace

Result run(const QString& program, const QStringList& args, const QMap<QString, QString>& env, QByteArray* output)
{
    // Everything is prepared before the clock starts: the child pays only for its own start.
    Command command(program, args, env);
    QTemporaryFile capture;
    if (output && !capture.open())
        return {};
    const QByteArray target = output ? capture.fileName().toLocal8Bit() : QByteArray("/dev/null");

    Result result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = command.spawn(target);
    if (pid == 0)
        return result;
    int status = 0;
    rusage usage{};
    // Blocks without a time limit, so the program has to end by itself. wait4 reports the usage of
    // this child, not a sum over earlier ones.
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    const auto end = std::chrono::steady_clock::now();
    // A child killed by a signal or exiting with another code is not ok, though its times are
    // still filled in.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakMiB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // The child opened the file by name and has its own offset, so this handle still reads from
    // the start.
    if (output)
        *output = capture.readAll();
    return result;
}

Memory idleMemory(const QString& program, const QStringList& args, const QMap<QString, QString>& env, int idleMs)
{
    Command command(program, args, env);
    const pid_t pid = command.spawn("/dev/null");
    if (pid == 0)
        return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));

    Memory memory;
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QFile rollup(proc + QStringLiteral("smaps_rollup"));
    QFile status(proc + QStringLiteral("status"));
    int state = 0;
    // If the child has already ended, this reaps it and its number may be reused, so it is neither
    // read nor signalled afterwards.
    bool ended = waitpid(pid, &state, WNOHANG) == pid;
    if (!ended && rollup.open(QIODevice::ReadOnly) && status.open(QIODevice::ReadOnly)) {
        const QByteArray sizes = rollup.readAll();
        memory.rssMiB = procMiB(sizes, "Rss");
        memory.pssMiB = procMiB(sizes, "Pss");
        memory.privateDirtyMiB = procMiB(sizes, "Private_Dirty");
        memory.peakMiB = procMiB(status.readAll(), "VmHWM");
        // Private_Dirty may truly be 0, while a missing line gives -1; the other sizes must be
        // positive.
        memory.ok = memory.rssMiB > 0 && memory.pssMiB > 0 && memory.privateDirtyMiB >= 0 && memory.peakMiB > 0;
    }
    if (!ended)
        kill(pid, SIGTERM);
    // Allows 100 waits of 50 ms, about five seconds, for a normal end before SIGKILL, which a
    // process cannot catch.
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid, &state, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &state, 0);
    }
    return memory;
}

bool engineLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Unreadable maps count as mapped, so a failed check cannot pass for an absent engine.
    return !maps.open(QIODevice::ReadOnly) || maps.readAll().contains("libQt6WebEngine");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // 1, 2, 3, 4 gives 2.5, the mean of the middle two.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace ProcessRun
