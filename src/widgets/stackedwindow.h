#pragma once

class QMainWindow;
class QWidget;

// Qt's stand-in for the old stacked-window attribute; the main window and every view window
// carry it.
inline constexpr int WA_StackedWindow = 127;

namespace StackedWindow {

// A new view window over the window of `opener`: same size and place, the stacked-window
// attribute, deleted when closed; closing it shows the opener again. The caller sets the
// central widget and menu, then shows it with show().
QMainWindow* create(QWidget* opener);

// Shows a window made by create() in place of its opener.
void show(QMainWindow* window);

} // namespace StackedWindow
