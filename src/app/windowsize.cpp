/*
 * A valid area short on either side is returned whole: 1280 x 400 stays so.
 */
#include "app/windowsize.h"

namespace Startup {

QSize initialWindowSize(const QSize& available)
{
    const QSize designed(800, 480);
    if (!available.isValid() || (available.width() >= designed.width() && available.height() >= designed.height()))
        return designed;
    return available;
}

} // namespace Startup
