/*
 * Marks the area with a property and grabs the left-button scroll gesture on its viewport.
 */
#include "widgets/fingerscroll.h"

#include <QAbstractScrollArea>
#include <QScroller>

namespace FingerScroll {

void enable(QAbstractScrollArea* area)
{
    area->setProperty("FingerScrollable", true);
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
}

} // namespace FingerScroll
