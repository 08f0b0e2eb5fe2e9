// Feeds arbitrary text to the menu text repair and the description clean-up.
#include "restaurants/menufeed.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two ways in: the bytes as Latin-1 characters, as the feed files give them, and as UTF-16,
    // for characters above U+00FF.
    const QString latin1 = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    for (const QString& input : {latin1, utf16}) {
        QString text = input;
        MenuFeed::cleanMenuText(text);
        // One character in gives at most one out, except "b?uf" that becomes "boeuf".
        if (text.size() > input.size() + input.size() / 4 + 1)
            abort();
        const QString description = MenuFeed::cleanDescription(input);
        if (description.contains(QLatin1Char('\t')) || description.size() > input.size() + input.size() / 4 + 1)
            abort();
    }
    return 0;
}
