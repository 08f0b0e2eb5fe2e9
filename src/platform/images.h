#pragma once

#include <QPixmap>

class QMovie;
class QString;

namespace Images {

// A picture of the resource bundle, decoded by the reader its file suffix names. Letting Qt
// guess the format instead loads every image plugin of the system, which is most of a cold
// start's cost.
QPixmap pixmap(const QString& resource);

// Points the movie at an animation of the bundle, with its format named the same way.
void setMovie(QMovie* movie, const QString& resource);

} // namespace Images
