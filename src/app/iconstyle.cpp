#include "app/iconstyle.h"

#include "platform/images.h"

namespace {

QIcon extensionIcon(const QString& small, const QString& large)
{
    QIcon icon;
    for (const QString& file : {small, large}) {
        const QPixmap pixmap = Images::pixmap(file);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

IconStyle::IconStyle() = default;

QIcon IconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    const QString images = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");
    if (standardIcon == SP_ToolBarHorizontalExtensionButton) {
        if (horizontalExtension.isNull())
            horizontalExtension = extensionIcon(images + QStringLiteral("toolbar-ext-h-16.png"),
                                                images + QStringLiteral("toolbar-ext-h-32.png"));
        if (!horizontalExtension.isNull())
            return horizontalExtension;
    } else if (standardIcon == SP_ToolBarVerticalExtensionButton) {
        if (verticalExtension.isNull())
            verticalExtension = extensionIcon(images + QStringLiteral("toolbar-ext-v-5.png"),
                                              images + QStringLiteral("toolbar-ext-v-10.png"));
        if (!verticalExtension.isNull())
            return verticalExtension;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
