/*
 * Supplies the default for services without switches: every key is refused.
 */
#include "service.h"

#include <QString>

namespace CampusSim {

Service::~Service() = default;

bool Service::setOption(const QString&, const QString&)
{
    return false;
}

} // namespace CampusSim
