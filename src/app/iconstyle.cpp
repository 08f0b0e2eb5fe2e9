#include "app/iconstyle.h"

#include "platform/images.h"

IconStyle::IconStyle() = default;

QIcon IconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    if (standardIcon == SP_ToolBarHorizontalExtensionButton) {
        if (horizontalExtension.isNull())
            horizontalExtension = Images::deferredIcon({{QSize(16, 10), images + QStringLiteral("toolbar-ext-h-16.png")},
                                                        {QSize(32, 20), images + QStringLiteral("toolbar-ext-h-32.png")}});
        return horizontalExtension;
    }
    if (standardIcon == SP_ToolBarVerticalExtensionButton) {
        if (verticalExtension.isNull())
            verticalExtension = Images::deferredIcon({{QSize(5, 8), images + QStringLiteral("toolbar-ext-v-5.png")},
                                                      {QSize(10, 16), images + QStringLiteral("toolbar-ext-v-10.png")}});
        return verticalExtension;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
