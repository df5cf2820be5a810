/*
 * Makes the panel switch available under the name "controlselection", with its two panel nodes as
 * fields and its two activating methods as operations.
 */
#include "game/frontend/VehiclePanelSwitch.h"

#include "game/state/Registration.h"

namespace game {

AT_REGISTER_AS(VehiclePanelSwitch, "controlselection", s) {
    s.field("_Truck_mode", &VehiclePanelSwitch::_Truck_mode);
    s.field("_helicopMode", &VehiclePanelSwitch::_helicopMode);
    s.op("helimodeselect", &VehiclePanelSwitch::helimodeselect);
    s.op("Truckmodeselect", &VehiclePanelSwitch::select_truck_mode);
}

}  // namespace game
