// Feeds arbitrary text to the class list page scanner.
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
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QMap<QString, int> classes = ReportPages::scanClassPage(html);
    // Each class comes from its own marker.
    if (classes.size() > html.count(QStringLiteral("ww_x_GPS=")))
        abort();
    return 0;
}
