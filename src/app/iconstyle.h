#pragma once

#include <QIcon>
#include <QProxyStyle>

// The platform's style, with the menu bar's overflow arrows decoded without probing every image
// plugin of the system: Qt's own loading of those icons otherwise costs about as much as the rest
// of a cold start.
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
