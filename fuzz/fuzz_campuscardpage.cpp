// Feeds arbitrary text to the campus card page readers: the login and status page markers and
// the balance.
#include "campuscard/camipropages.h"

#include <QLoggingCategory>
#include <QString>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// The largest balance kept: whole francs up to INT_MAX / 100 - 1, so that any two decimals fit.
constexpr int MaxCents = (INT_MAX / 100 - 1) * 100 + 99;

void checkPage(const QString& html)
{
    // A marker counts wherever it stands on the page.
    const QString wrapped = QStringLiteral("<p>") + html + QStringLiteral("</p>");
    if (CamiproPages::isLoginPage(wrapped) != CamiproPages::isLoginPage(html)
        || CamiproPages::isStatusPage(wrapped) != CamiproPages::isStatusPage(html))
        abort();

    const int cents = CamiproPages::balanceCents(html);
    if (cents == -1)
        return;
    if (cents < 0 || cents > MaxCents)
        abort();

    // The amount is written on the page: the francs in plain digits (perhaps after leading
    // zeros), a point, and one decimal, or two when the hundredths are not zero.
    const QString francs = QString::number(cents / 100) + QLatin1Char('.') + QString::number(cents / 10 % 10);
    if (!html.contains(francs + QString::number(cents % 10)) && (cents % 10 != 0 || !html.contains(francs)))
        abort();

    // It is the page's first amount: one written after the page changes nothing.
    if (CamiproPages::balanceCents(html + QStringLiteral(" CHF 1.00")) != cents)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two ways in: the bytes as UTF-8, as the pages are served, and as UTF-16, for what the
    // engine's text of a page can hold beyond valid UTF-8 (lone surrogates among others).
    checkPage(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    checkPage(QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2)));
    return 0;
}
