// Feeds arbitrary text to the report filter page scanner.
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
    const SectionOptions page = ReportPages::scanSectionPage(html);
    // Every offered section is an option, and only the two semester texts are held back.
    for (const QString& section : page.sections) {
        if (!page.options.contains(section))
            abort();
    }
    if (page.sections.size() > page.options.size() || page.sections.size() + 2 < page.options.size())
        abort();
    ReportPages::semesterValue(page, QDate(2011, 3, 15));
    return 0;
}
