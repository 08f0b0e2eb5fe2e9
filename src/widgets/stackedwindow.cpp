/*
 * Builds a window parented to its opener, which deletes itself on close, then shows, raises and
 * activates it in a separate step.
 */
#include "widgets/stackedwindow.h"

#include <QMainWindow>

namespace StackedWindow {

QMainWindow* create(QWidget* opener)
{
    auto* window = new QMainWindow(opener);
    window->setAttribute(Qt::WidgetAttribute(WA_StackedWindow));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (opener)
        window->setGeometry(opener->window()->geometry());
    return window;
}

void show(QMainWindow* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace StackedWindow
