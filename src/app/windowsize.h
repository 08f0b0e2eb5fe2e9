#pragma once

#include <QSize>

// The main window's first size.
namespace Startup {

// The size the main window opens at on a screen that leaves `available` to windows: the
// 800 x 480 the dashboard was drawn for, or the whole room of a screen too small for it (a phone,
// upright or sideways), so that the window opens in the arrangement it keeps.
QSize initialWindowSize(const QSize& available);

} // namespace Startup
