#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// Keeps dialogs within the screen they open on, which on a phone is narrower than the
// dialogs were drawn for.
namespace ScreenFit {

// The room the screen that `widget` shows on leaves to windows; a dialog not shown yet opens
// on its parent's screen.
QSize availableSize(const QWidget* widget);

// `hint` made no larger than the room of `widget`'s screen.
QSize bounded(const QWidget* widget, const QSize& hint);

// Keeps `dialog` within its screen: it grows no larger than the screen's room, a label too
// long for that width wraps, and wrapped labels ask for no more width than the room leaves
// inside the dialog's margins. Call it once the dialog is built; it sizes the dialog.
void fitToScreen(QWidget* dialog);

// QInputDialog::getItem, not editable, kept within its screen (fitToScreen()): a chooser's
// question is a sentence, often longer than a phone's screen is wide.
QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                   int current, bool* ok);

} // namespace ScreenFit
