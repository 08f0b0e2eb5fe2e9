#pragma once

class QString;
class QWidget;

namespace Style {

// Reads a style sheet from the resource bundle and sets it on the widget. Returns false, leaving
// the widget's inherited look, when the resource cannot be opened.
bool apply(QWidget* widget, const QString& resource);

// The whole text of a style sheet resource, or an empty string.
QString read(const QString& resource);

} // namespace Style
