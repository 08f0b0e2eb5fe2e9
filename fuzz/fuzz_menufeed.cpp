// Feeds arbitrary documents to the menu feed walk.
#include "restaurants/menufeed.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVector<MenuFeed::Line> lines = MenuFeed::read(document);
    // Every line comes from an end tag, and each end tag takes at least three bytes ("<x/>" or
    // "</x>", the start tag of the latter counted apart).
    if (qsizetype(lines.size()) > qsizetype(size) / 3 + 1)
        abort();
    return 0;
}
