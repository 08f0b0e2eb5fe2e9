#pragma once

#include <QIcon>
#include <QProxyStyle>

// The platform's style, with the menu bar's overflow arrows decoded only when the menu bar first
// overflows and draws one. Every menu bar asks for them when it is built, and Qt's own icons are
// read at once, which probes every image plugin of the system on each start.
class IconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    IconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QIcon horizontalExtension;
    mutable QIcon verticalExtension;
};
