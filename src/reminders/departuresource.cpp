/*
 * Gives the abstract departure source its defaulted destructor, defined out of line.
 */
#include "reminders/departuresource.h"

DepartureSource::~DepartureSource() = default;
