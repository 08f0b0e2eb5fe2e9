#pragma once

#include <QCheckBox>

class QPaintEvent;

// A check box whose text wraps onto more lines when it is given less width than one line
// needs, as on a phone's screen; given that width, it looks and measures as a plain check box.
// The whole box, text included, takes the tap.
class WrappingCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where the text goes in a box `width` wide, left of which the indicator sits.
    QRect textRect(int width) const;
    int textHeight(int width) const;
};
