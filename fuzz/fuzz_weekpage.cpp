// Feeds arbitrary text to the weekly report parser and to its row and cell scanners.
#include "import/reportpages.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.import.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the direction of the weeks.
    const int weekCount = size > 0 && (data[0] & 1) ? -3 : 3;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVector<Event> events = ReportPages::readWeekPage(html, weekCount);

    // Rows move forward and stay inside the page; each row gives at most one event.
    int rows = 0;
    int pos = 0;
    QString row;
    while (ReportPages::nextRow(html, pos, row)) {
        if (pos < 0 || pos > html.size() || pos + row.size() > html.size())
            abort();
        int cellPos = 0;
        QString cell;
        for (int i = 0; i < 6; ++i) {
            if (ReportPages::nextCell(row, cellPos, cell) && cellPos + cell.size() > row.size())
                abort();
        }
        pos += row.size();
        ++rows;
    }
    if (pos != -1 || events.size() > rows)
        abort();
    return 0;
}
