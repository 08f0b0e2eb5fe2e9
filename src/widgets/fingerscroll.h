#pragma once

class QAbstractScrollArea;

namespace FingerScroll {

// Lets a list or scroll area be dragged with a finger (or the mouse), as on a phone.
void enable(QAbstractScrollArea* area);

} // namespace FingerScroll
