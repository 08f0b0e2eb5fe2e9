#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>

class QMovie;
class QString;

namespace Images {

// A picture of the resource bundle: the copy the build decoded when there is one, otherwise
// decoded by the reader its file suffix names. Letting Qt guess the format instead loads every
// image plugin of the system, which is most of a cold start's cost.
QPixmap pixmap(const QString& resource);

// Points the movie at an animation of the bundle, with its format named the same way.
void setMovie(QMovie* movie, const QString& resource);

// An icon made of pictures of the bundle, one per size, decoded only when a size is first
// drawn. Decoding them all up front, as QIcon::addFile does (probing every image plugin of the
// system to guess the format), cost a start a fifth of its work, for an icon that the offscreen
// and Wayland platforms never draw; X11 still asks for every size when the window is created.
QIcon deferredIcon(const QList<QPair<QSize, QString>>& resources);

} // namespace Images
