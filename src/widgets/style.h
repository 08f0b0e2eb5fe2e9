#pragma once

#include <QtGlobal>

class QString;
class QWidget;

namespace Style {

// Reads a style sheet from the resource bundle and sets it on the widget. Returns false, leaving
// the widget's inherited look, when the resource cannot be opened.
bool apply(QWidget* widget, const QString& resource);

// The same for a widget drawn `scale` times its designed size (a home card grown with a large
// window): every length of the sheet in px or pt, and the system's type, times `scale`. The
// shared rules that reach into the widget from the window (its captions) come along, scaled.
// Scale 1 gives exactly the sheet as written.
bool apply(QWidget* widget, const QString& resource, qreal scale);

// Every length of `sheet` in px or pt times `scale`, in whole units and at least 1.
QString scaled(const QString& sheet, qreal scale);

// The whole text of a style sheet resource, or an empty string.
QString read(const QString& resource);

} // namespace Style
