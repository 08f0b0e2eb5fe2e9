/*
 * Keeps one shared reachability object and recognises hosts that mean this machine.
 */
#include "platform/reachability.h"

#include "platform/systemreachability.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

Reachability* Reachability::system()
{
    // Turns null when the application deletes the object, so no dangling pointer is returned.
    static QPointer<Reachability> door;
    if (!door)
        door = new SystemReachability(QCoreApplication::instance());
    return door;
}

bool Reachability::isThisMachine(const QString& host)
{
    QString name = host.trimmed();
    if (name.startsWith(QLatin1Char('['))) {
        name = name.mid(1, name.indexOf(QLatin1Char(']')) - 1);
    } else if (name.count(QLatin1Char(':')) == 1) {
        // A single colon sets off a port; a bare "::1" has more and stays whole.
        name = name.left(name.indexOf(QLatin1Char(':')));
    }
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(name);
    return !address.isNull() && address.isLoopback();
}
