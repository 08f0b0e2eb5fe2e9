#include "app/startup.h"

#include "app/iconstyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <unistd.h>

namespace Startup {

void prepareProcess()
{
    // Chromium's sandbox refuses to run as root; only then, and only if the user has not
    // decided otherwise, is it turned off.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void installStyle()
{
    if (!qobject_cast<IconStyle*>(QApplication::style()))
        QApplication::setStyle(new IconStyle);
}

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
        icon.addFile(QStringLiteral(":/images/appicon/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

QString languageOf(const QString& localeName)
{
    const int underscore = localeName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? localeName : localeName.left(underscore);
}

bool installTranslation(QTranslator* translator, const QString& localeName)
{
    const bool loaded = translator->load(QStringLiteral(":/translations/Velmora_") + languageOf(localeName)
                                         + QStringLiteral(".qm"));
    qDebug() << (loaded ? "translation loaded" : "translation not loaded");
    QCoreApplication::installTranslator(translator);
    return loaded;
}

bool installQtTranslation(QTranslator* translator, const QString& localeName)
{
    if (!translator->load(QStringLiteral("qtbase_") + languageOf(localeName),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace Startup
