// A start with the metro card's departures kept from an earlier run and the transit service
// refusing every connection, from exec to the first paint: the real program as a whole process,
// told to quit right after its first paint, against the same start with nothing kept. Automatic
// updating is on in both, so that the card is set to fetch as it is at a user's start; the
// kept start reads and shows the file on top of that, which must cost next to nothing.
#include "benchsetup.h"
#include "processrun.h"

#include "metro/departures.h"
#include "metro/departuresfile.h"
#include "metro/stations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 21;
constexpr double TimeBound = 1.1;

// A port of this machine on which nothing listens: every connection to it is refused.
quint16 refusingPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = refusingPort();

    BenchSetup::ProgramHome home;
    home.setValue(QStringLiteral("auto_update"), true);
    home.setValue(QStringLiteral("hosts/transit"), QStringLiteral("127.0.0.1:%1").arg(port));
    const QString emptyData = home.dataFolder(QStringLiteral("empty"));
    const QString keptData = home.dataFolder(QStringLiteral("kept"));
    // Fetched a moment ago: shown, with its age, at every start of the run.
    const QDateTime fetched = QDateTime::currentDateTime();
    const Departures kept{CAMPUS_STATION, fetched,
                          {fetched.time().addSecs(4 * 60), fetched.time().addSecs(9 * 60)},
                          {fetched.time().addSecs(2 * 60), fetched.time().addSecs(7 * 60)}};
    const QString keptFile = keptData + QStringLiteral("departures.json");
    if (port == 0 || !home.isValid() || !DeparturesFile::write(keptFile, kept)) {
        std::printf("could not prepare the starts\n");
        return 1;
    }
    const QByteArray keptBytes = fileBytes(keptFile);

    const QStringList args = BenchSetup::windowArguments();
    const QMap<QString, QString> emptyEnv = BenchSetup::quitAfterFirstPaint(home, emptyData);
    const QMap<QString, QString> keptEnv = BenchSetup::quitAfterFirstPaint(home, keptData);

    // One of each first, unmeasured: the disk cache holds the program's libraries from then on.
    if (!ProcessRun::run(QStringLiteral(VELMORA_BINARY), args, emptyEnv).ok
        || !ProcessRun::run(QStringLiteral(VELMORA_BINARY), args, keptEnv).ok) {
        std::printf("the program did not start and quit by itself\n");
        return 1;
    }
    std::vector<double> emptyTimes, keptTimes;
    for (int i = 0; i < Runs; ++i) {
        ProcessRun::Result empty, withKept;
        const std::function<void()> runs[] = {
            [&] { empty = ProcessRun::run(QStringLiteral(VELMORA_BINARY), args, emptyEnv); },
            [&] { withKept = ProcessRun::run(QStringLiteral(VELMORA_BINARY), args, keptEnv); },
        };
        // The two take turns going first.
        runs[i % 2]();
        runs[(i + 1) % 2]();
        if (!empty.ok || !withKept.ok)
            return 1;
        emptyTimes.push_back(empty.seconds);
        keptTimes.push_back(withKept.seconds);
    }
    // The kept file is only read: every start found it as it was written.
    if (fileBytes(keptFile) != keptBytes) {
        std::printf("the kept departures changed during the run\n");
        return 1;
    }
    const double emptyTime = ProcessRun::median(emptyTimes);
    const double keptTime = ProcessRun::median(keptTimes);
    const double ratio = keptTime / emptyTime;
    std::printf("start to first paint, transit service refusing (medians of %d fresh processes): departures kept "
                "%.1f ms, nothing kept %.1f ms, ratio %.2f (bound <= %.1f) %s\n",
                Runs, keptTime * 1e3, emptyTime * 1e3, ratio, TimeBound, ratio <= TimeBound ? "met" : "NOT MET");
    return ratio <= TimeBound ? 0 : 1;
}
