#pragma once

#include <QPixmap>

class QMovie;
class QString;

namespace Images {

// A picture of the resource bundle, decoded by the reader its file suffix names. Letting Qt
// guess the format instead loads every image plugin of the system, which is most of a cold
// start's cost. On a screen of more than one device pixel per pixel the picture's NAME@2x copy
// is drawn when the bundle has one.
QPixmap pixmap(const QString& resource);

// The same for a screen of `devicePixelRatio` device pixels per pixel.
QPixmap pixmap(const QString& resource, qreal devicePixelRatio);

// The picture drawn at `scale` times its designed size (a home card grown with a large window)
// on a screen of `devicePixelRatio`: its device-independent size is the designed one times
// `scale`, and it comes from the @2x copy whenever the 1x one would have to be enlarged.
QPixmap pixmap(const QString& resource, qreal devicePixelRatio, qreal scale);

// Points the movie at an animation of the bundle, with its format named the same way.
void setMovie(QMovie* movie, const QString& resource);

// The same for a screen of `devicePixelRatio` device pixels per pixel: above 1, the animation's
// NAME@2x copy when the bundle has one.
void setMovie(QMovie* movie, const QString& resource, qreal devicePixelRatio);

} // namespace Images
