#pragma once

#include <QString>
#include <QVector>

class QByteArray;
class QXmlStreamReader;

// Reading a restaurant's menu feed (an RSS document) into the lines the menu browser lists,
// and repairing the accents the feeds lose on their way. Plain text in, lines out.
namespace MenuFeed {

struct Line
{
    QString text;
    bool heading = false;  // a menu's title, shown bold and underlined

    bool operator==(const Line& other) const { return text == other.text && heading == other.heading; }
};

// The lines of the items' titles and descriptions, in document order, each already cleaned.
// The walk judges an end tag by the element that started last, not by the one that ends:
// an item that ends with its description is followed by one empty line, and after the last
// such item each enclosing end tag adds another. A malformed document gives what was read
// before the error. Entities are never fetched, and expansion is bounded by the reader.
QVector<Line> read(QXmlStreamReader& xml);
QVector<Line> read(const QByteArray& document);

// A description as the feeds write it, dishes separated by "<br>" and line feeds, made into
// one dish per line (then cleanMenuText).
QString cleanDescription(QString description);

// Undoes one level of UTF-8 read as Latin-1, then the usual leftovers of a second one, and
// writes the ligature of "boeuf" as two letters.
void cleanMenuText(QString& text);

} // namespace MenuFeed
