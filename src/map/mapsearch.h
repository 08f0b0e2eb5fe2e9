#pragma once

#include <QByteArray>
#include <QString>

// The campus map service's room search as text: the form body the program posts, the answer's
// bytes turned into text, and the clean-up that leaves only the map and the result.
namespace MapSearch {

// "search_type=room&search_input=<room>&dosearch=Go!&posted=1&selection_type=&selection_coords=&tool=pan",
// each value percent-encoded from UTF-8.
QByteArray requestBody(const QString& room);

// The answer read byte for byte as Latin-1, up to its first zero byte.
QString answerText(const QByteArray& body);

// Removes the language links, the search form and the link back to the institution's mobile
// portal (on `institutionHost`; that link stays when the host is empty). Only exact occurrences go.
void cleanMapPage(QString& html, const QString& institutionHost);

// Adds to the answer the rules that keep it within the view's width: the map picture shrinks
// with a narrow window, long words break instead of widening the page.
void fitToWidth(QString& html);

} // namespace MapSearch
