// The weekly report parser against a lower bound measured in the same run: one plain search
// pass for "<tr" over the same text. Prints the ratios and their goals.
#include "import/reportpages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <limits>

namespace {

const char* const DAYS[] = {"LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI"};

// A report page in the service's shape, with as many weekday blocks as it takes to reach
// `characters` characters.
QString reportPage(qsizetype characters)
{
    QString page;
    page.reserve(characters + 4096);
    page += QStringLiteral("<html><head><title>Horaire hebdomadaire</title></head><body>\n"
                           "<table class=\"entete\"><tr><td class=\"titre\" colspan=\"6\">Horaire de la classe "
                           "IN-BA3 pour la semaine du 13.09.2010 au 17.09.2010</td></tr>\n</table>\n"
                           "<table class=\"horaire\" border=\"1\" cellpadding=\"2\">\n");
    int row = 0;
    while (page.size() < characters) {
        page += QStringLiteral("<tr><th class=\"jour\" colspan=\"6\">") + QLatin1String(DAYS[row % 5])
                + QStringLiteral(" 13.09.2010</th></tr>\n");
        for (int slot = 0; slot < 6; ++slot, ++row) {
            const QString hour = QString::number(8 + 2 * slot);
            page += QStringLiteral("<tr class=\"ligne\"><td>") + hour + QStringLiteral(":15-") + QString::number(10 + 2 * slot)
                    + QStringLiteral(":00</td><td><a href=\"http://plan.example/?room=CO") + QString::number(row % 7)
                    + QStringLiteral("\">CO") + QString::number(row % 7) + QStringLiteral("</a><br><a href=\"http://plan.example/?room=CM")
                    + QString::number(row % 5) + QStringLiteral("\">CM ") + QString::number(row % 5)
                    + QStringLiteral("</a></td><td>") + QLatin1Char("CET"[row % 3])
                    + QStringLiteral("</td><td>") + QLatin1String(row % 4 ? "OBL" : "OPT")
                    + QStringLiteral("</td><td>Analyse num\u00e9rique ") + QString::number(row)
                    + QStringLiteral("<br>Groupe ") + QString::number(row % 3)
                    + QStringLiteral("</td><td>Prof. Jeanne Martin</td></tr>\n");
        }
    }
    page += QStringLiteral("</table>\n<table class=\"pied\"><tr><td>SHS - Sciences humaines</td></tr>\n</table>\n"
                           "</body></html>\n");
    return page;
}

volatile qsizetype sink = 0;

qint64 timeScan(const QString& page)
{
    const QString rowOpen = QStringLiteral("<tr");
    QElapsedTimer timer;
    timer.start();
    qsizetype count = 0;
    for (qsizetype at = page.indexOf(rowOpen); at >= 0; at = page.indexOf(rowOpen, at + 1))
        ++count;
    const qint64 elapsed = timer.nsecsElapsed();
    sink = count;
    return elapsed;
}

// The events the parser returns are released after the clock stops: that belongs to whoever
// keeps them.
qint64 timeParse(const QString& page)
{
    QElapsedTimer timer;
    timer.start();
    const QVector<Event> events = ReportPages::readWeekPage(page, 1);
    const qint64 elapsed = timer.nsecsElapsed();
    sink = events.size();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every event's times are local date-times. With TZ unset, glibc looks at /etc/localtime
    // again for each of them, and the ratios would depend on how the machine is set up; the
    // tests fix the same zone.
    qputenv("TZ", "Europe/Zurich");
    // The parser writes one debug line per event; the benchmark measures the parsing.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    const QString big = reportPage(2 * 1024 * 1024);
    const QString small = reportPage(200 * 1024);

    // Interleaved rounds, best of each: the three measures see the same machine.
    qint64 scanTime = std::numeric_limits<qint64>::max();
    qint64 bigTime = scanTime;
    qint64 smallTime = scanTime;
    for (int round = 0; round < 20; ++round) {
        scanTime = std::min(scanTime, timeScan(big));
        bigTime = std::min(bigTime, timeParse(big));
        for (int i = 0; i < 3; ++i)
            smallTime = std::min(smallTime, timeParse(small));
    }
    const int bigEvents = ReportPages::readWeekPage(big, 1).size();

    QTextStream out(stdout);
    out << "page: " << big.size() << " characters, " << bigEvents << " events; small page: " << small.size()
        << " characters\n";
    out << "indexOf(\"<tr\") pass over the page: " << scanTime / 1000 << " us\n";
    out << "readWeekPage, whole page:           " << bigTime / 1000 << " us\n";
    out << "readWeekPage, small page:           " << smallTime / 1000 << " us\n";
    // Both bounds are there to catch a parse that grows faster than the page, not to time it.
    const double growthRatio = double(bigTime) / double(smallTime);
    const double parseRatio = double(bigTime) / double(scanTime);
    out << "2 MB / 200 KB parse time: " << QString::number(growthRatio, 'f', 2) << "x (goal <= 12x) "
        << (growthRatio <= 12.0 ? "met" : "NOT MET") << '\n';
    out << "parse / one search pass:  " << QString::number(parseRatio, 'f', 2) << "x (goal <= 20x) "
        << (parseRatio <= 20.0 ? "met" : "NOT MET") << '\n';
    return 0;
}
