#include "widgets/screenfit.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace ScreenFit {

QSize availableSize(const QWidget* widget)
{
    const QWidget* shownBy = widget;
    if (!widget->windowHandle() && widget->parentWidget())
        shownBy = widget->parentWidget()->window();
    const QScreen* screen = shownBy->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize bounded(const QWidget* widget, const QSize& hint)
{
    return hint.boundedTo(availableSize(widget));
}

void fitToScreen(QWidget* dialog)
{
    const QSize screen = availableSize(dialog);
    dialog->setMaximumSize(dialog->maximumSize().boundedTo(screen));
    dialog->ensurePolished();
    int room = screen.width();
    if (const QLayout* layout = dialog->layout()) {
        const QMargins margins = layout->contentsMargins();
        room -= margins.left() + margins.right();
    } else {
        // A dialog that lays itself out only when shown (QInputDialog) gets the style's margins.
        room -= dialog->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dialog)
            + dialog->style()->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, dialog);
    }
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // A line that the screen cannot hold wraps; one that it can stays as it is.
        if (!label->wordWrap() && label->sizeHint().width() > room)
            label->setWordWrap(true);
        if (label->wordWrap())
            label->setMaximumWidth(qMax(1, room));
    }
    // Sized now, polished, in its final width. The size Qt gives a window by itself keeps within
    // two thirds of the screen, narrower than the width it worked the height out for: on a phone
    // the texts that wrap there would be cut at the bottom.
    const QSize hint = dialog->sizeHint().boundedTo(screen).expandedTo(dialog->minimumSizeHint());
    int height = hint.height();
    if (const QLayout* layout = dialog->layout(); layout && layout->hasHeightForWidth())
        height = qMax(height, layout->totalHeightForWidth(hint.width()));
    dialog->resize(hint.width(), qMin(height, screen.height()));
}

QString chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                   int current, bool* ok)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(items.value(current));
    fitToScreen(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

} // namespace ScreenFit
