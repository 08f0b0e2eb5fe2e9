#include "restaurants/menufeed.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace MenuFeed {

namespace {

const QString TITLE = QStringLiteral("title");
const QString DESCRIPTION = QStringLiteral("description");
const QString ITEM = QStringLiteral("item");

struct Replacement
{
    const char16_t* from;
    const char16_t* to;
};

// The UTF-8 bytes of a letter, each read as a Latin-1 character: what is left of a text that
// was encoded twice once the first level is undone. The lone U+00C3 goes last: it is the lead
// of every sequence above.
const Replacement Replacements[] = {
    {u"\u00c3\u00a9", u"\u00e9"},
    {u"\u00ef\u00bf\u00bd", u"\u00b0"},
    {u"\u00e2\u0080\u0099", u"'"},
    {u"\u00c3\u00bb", u"\u00fb"},
    {u"\u00c3\u00b4", u"\u00f4"},
    {u"\u00c3\u00af", u"\u00ef"},
    {u"\u00c3\u00b6", u"\u00f6"},
    {u"\u00c3 ", u"\u00e0"},
    {u"\u00c3\u00a8", u"\u00e8"},
    {u"\u00c3\u00aa", u"\u00ea"},
    {u"\u00c3", u""},
};

} // namespace

void cleanMenuText(QString& text)
{
    // Characters above U+00FF become "?", and the bytes count up to the first zero byte.
    const QByteArray bytes = text.toLatin1();
    text = QString::fromUtf8(bytes.constData(), qstrnlen(bytes.constData(), size_t(bytes.size())));

    for (const Replacement& r : Replacements)
        text.replace(QString::fromUtf16(r.from), QString::fromUtf16(r.to));

    // Whatever the first step made of the ligature (itself, or "?" when it was a proper
    // character already), the dish reads "boeuf".
    static const QRegularExpression lower(QStringLiteral("b.uf"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression upper(QStringLiteral("B.uf"), QRegularExpression::DotMatchesEverythingOption);
    text.replace(lower, QStringLiteral("boeuf"));
    text.replace(upper, QStringLiteral("Boeuf"));
}

QString cleanDescription(QString description)
{
    description.remove(QStringLiteral("<br>\n<br>"));
    if (description.startsWith(QLatin1String("\n<br>")))
        description.remove(0, 5);
    if (description.endsWith(QLatin1String("\n<br>")))
        description.chop(5);
    description.remove(QStringLiteral("<br>"));
    description.remove(QLatin1Char('\t'));
    cleanMenuText(description);
    return description;
}

QVector<Line> read(QXmlStreamReader& xml)
{
    QVector<Line> lines;
    QString tag;
    QString title;
    QString description;
    bool inItem = false;

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == ITEM)
                inItem = true;
            tag = xml.name().toString();
            break;
        case QXmlStreamReader::Characters:
            if (xml.isWhitespace())
                break;
            if (tag == TITLE)
                title += xml.text();
            else if (tag == DESCRIPTION)
                description += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (tag == TITLE) {
                if (inItem) {
                    cleanMenuText(title);
                    lines.append({title, true});
                }
                title.clear();
            } else if (tag == DESCRIPTION) {
                if (inItem)
                    lines.append({cleanDescription(description), false});
                description.clear();
            } else if (tag == ITEM) {
                title.clear();
                description.clear();
                inItem = false;
            }
            break;
        default:
            break;
        }
    }
    return lines;
}

QVector<Line> read(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    return read(xml);
}

} // namespace MenuFeed
