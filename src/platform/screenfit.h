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

// Word-wrapped labels of `dialog` ask for no more width than its screen leaves inside the
// dialog's margins, so that the dialog opens no wider than the screen. Call it once the
// dialog is built.
void boundWrappedLabels(QWidget* dialog);

// QInputDialog::getItem, not editable, with its label wrapped to the screen's width: a
// chooser's question is a sentence, often longer than a phone's screen is wide.
QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                   int current, bool* ok);

} // namespace ScreenFit
