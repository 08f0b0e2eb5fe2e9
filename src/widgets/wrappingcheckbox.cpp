#include "widgets/wrappingcheckbox.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// A button's text marks its shortcut with "&", and "&&" is a written "&".
constexpr int TextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter;
} // namespace

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    // A plain check box never gets less width than its one line, nor more height; this one
    // may, down to its longest word and up to the lines that then takes.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    policy.setVerticalPolicy(QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // As narrow as the longest word allows.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QFontMetrics metrics = fontMetrics();
    int longestWord = 0;
    for (const QString& word : text().split(spaces, Qt::SkipEmptyParts))
        longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
    const QSize oneLine = sizeHint();
    const int width = oneLine.width() - textRect(oneLine.width()).width() + longestWord;
    // One line high: the height a width needs comes from heightForWidth(), and a minimum as
    // tall as the narrowest box would make every window of the box that tall.
    return QSize(qMin(width, oneLine.width()), oneLine.height());
}

bool WrappingCheckBox::hasHeightForWidth() const
{
    return true;
}

int WrappingCheckBox::heightForWidth(int width) const
{
    const QSize oneLine = sizeHint();
    if (width >= oneLine.width())
        return oneLine.height();
    return qMax(oneLine.height(), textHeight(width) + oneLine.height() - fontMetrics().height());
}

void WrappingCheckBox::paintEvent(QPaintEvent* event)
{
    if (width() >= sizeHint().width()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString shown = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    style()->drawItemText(&painter, textRect(width()), TextFlags, option.palette, isEnabled(), shown,
                          foregroundRole());
}

bool WrappingCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

QRect WrappingCheckBox::textRect(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width, height());
    const QRect contents = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    return QRect(contents.left(), 0, qMax(1, width - contents.left()), height());
}

int WrappingCheckBox::textHeight(int width) const
{
    const QRect room(0, 0, textRect(width).width(), QWIDGETSIZE_MAX);
    return fontMetrics().boundingRect(room, TextFlags, text()).height();
}
