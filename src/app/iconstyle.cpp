#include "app/iconstyle.h"

#include "widgets/images.h"

IconStyle::IconStyle()
{
    // Both sizes, for the icon to choose from by the screen's density.
    for (qreal ratio : {1.0, 2.0})
        moreEntriesArrow.addPixmap(Images::pixmap(QStringLiteral(":/images/menumore.png"), ratio));
}

QIcon IconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return moreEntriesArrow;
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
