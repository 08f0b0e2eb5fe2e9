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

// Keeps `dialog` within its screen: it grows no larger than the screen's room, and its
// word-wrapped labels ask for no more width than that room leaves inside the dialog's margins,
// so that they wrap instead of widening it. Call it once the dialog is built.
void fitToScreen(QWidget* dialog);

// QInputDialog::getItem, not editable, with its label wrapped to the screen's width: a
// chooser's question is a sentence, often longer than a phone's screen is wide.
QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                   int current, bool* ok);

} // namespace ScreenFit
