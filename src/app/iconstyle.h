#pragma once

#include <QIcon>
#include <QProxyStyle>

// The platform's style, with the arrow of the menu bar's button for the entries that do not fit
// read from the bundle. Every menu bar asks for that arrow when it is built, and Qt's styles read
// their own without naming its format, which loads every image plugin of the system at each
// start.
class IconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    IconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    QIcon moreEntriesArrow;
};
