#include "app/identity.h"

#include "app/iconstyle.h"
#include "platform/locations.h"
#include "widgets/images.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QSettings>

namespace Startup {

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvalis prod"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
}

void setDesktopIdentity()
{
    // The installed desktop entry's name without ".desktop": Wayland compositors find the
    // entry, and so the icon, through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("prod.corvalis.Velmora"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Images::pixmap(QStringLiteral(":/images/appicon/%1.png").arg(size)));
    QApplication::setWindowIcon(icon);
}

void installStyle()
{
    if (!qobject_cast<IconStyle*>(QApplication::style()))
        QApplication::setStyle(new IconStyle);
}

QString instanceFiles()
{
    return QSettings().fileName() + QLatin1Char('\n') + DATA_DIR();
}

} // namespace Startup
