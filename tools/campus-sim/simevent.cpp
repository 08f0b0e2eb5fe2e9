/*
 * Compares two events field by field; rooms and remarks must also agree in order, so "CO1, CO2"
 * differs from "CO2, CO1".
 */
#include "simevent.h"

namespace CampusSim {

bool SimEvent::operator==(const SimEvent& other) const
{
    return name == other.name && rooms == other.rooms && kind == other.kind
            && optional == other.optional && lecturer == other.lecturer && remarks == other.remarks
            && dayIndex == other.dayIndex && start == other.start && end == other.end;
}

} // namespace CampusSim
