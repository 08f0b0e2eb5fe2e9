/*
 * Gives the abstract dish source its defaulted destructor, defined out of line.
 */
#include "reminders/dishsource.h"

DishSource::~DishSource() = default;
