// Feeds arbitrary bytes to the reading of the map service's answer and to its clean-up, with and
// without the institution's host.
#include "map/mapsearch.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

const QString Institution = QStringLiteral("www.campus.example");

// The parts of the service's page that the clean-up may take away, besides the portal link.
const char* const Fragments[] = {
    "[<a href=\"./mobile.php?lang=fr\">fr</a>]",
    "[<a href=\"./mobile.php?lang=en\">en</a>]",
    "<br /><br />",
    "<form method=\"post\" action=\"./mobile.php\" name=\"carto_form\"> ",
    "Chercher un lieu ou une personne :<br />",
    "Look for a room or a person:<br />",
    "<input type=\"hidden\" value=\"room\" name=\"search_type\" />",
    "<input type=\"text\" id=\"search_input\" name=\"search_input\"",
    "value=\"\" maxlength=\"40\" />",
    "<input type=\"submit\" name=\"dosearch\" value=\"Go!\" />",
};

QString portalLink(const QString& host)
{
    return QStringLiteral("<a href=\"http://") + host + QStringLiteral("/mobile/lang.jsp?fr\">ZIDE mobile</a>");
}

bool holdsFragment(const QString& html, const QString& host)
{
    if (!host.isEmpty() && html.contains(portalLink(host)))
        return true;
    for (const char* fragment : Fragments) {
        if (html.contains(QLatin1String(fragment)))
            return true;
    }
    return false;
}

// The characters of the page that no fragment holds: the clean-up cannot touch them. The
// answer is Latin-1, so a table of 256 tells them.
QString untouchable(const QString& html)
{
    static const std::array<bool, 256> inFragment = [] {
        std::array<bool, 256> table{};
        QString all = portalLink(Institution);
        for (const char* fragment : Fragments)
            all += QLatin1String(fragment);
        for (const QChar c : all)
            table[c.unicode()] = true;
        return table;
    }();
    QString kept;
    for (const QChar c : html) {
        if (!inFragment[c.unicode()])
            kept += c;
    }
    return kept;
}

// Whether `part` is `whole` with some characters taken out.
bool isSubsequence(const QString& part, const QString& whole)
{
    int i = 0;
    for (const QChar c : whole) {
        if (i < part.size() && part.at(i) == c)
            ++i;
    }
    return i == part.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = MapSearch::answerText(body);

    // Byte for byte as Latin-1, up to the first zero byte and without it.
    const qsizetype zero = body.indexOf('\0');
    if (text.size() != (zero < 0 ? body.size() : zero))
        abort();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() != uchar(body.at(i)))
            abort();
    }

    for (const QString& host : {QString(), Institution}) {
        QString cleaned = text;
        MapSearch::cleanMapPage(cleaned, host);
        if (!holdsFragment(text, host) && cleaned != text)
            abort();
        if (!isSubsequence(cleaned, text) || untouchable(cleaned) != untouchable(text))
            abort();
        // The portal link of a host that is not the institution's stays.
        if (host.isEmpty() && text.count(portalLink(Institution)) > cleaned.count(portalLink(Institution)))
            abort();
    }
    return 0;
}
