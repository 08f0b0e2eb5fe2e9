#include "service.h"

namespace CampusSim {

Service::~Service() = default;

} // namespace CampusSim
