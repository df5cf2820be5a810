/*
 * Registers the panel fields and the two mode operations of controlselection by name, so scene
 * data can fill and call them.
 */
#include "game/frontend/controlselection.h"

#include "engine/core/Registry.h"

namespace game {

AT_REGISTER(controlselection, s) {
    s.field("_Truck_mode", &controlselection::_Truck_mode);
    s.field("_helicopMode", &controlselection::_helicopMode);
    s.op("helimodeselect", &controlselection::helimodeselect);
    s.op("Truckmodeselect", &controlselection::Truckmodeselect);
}

}  // namespace game
