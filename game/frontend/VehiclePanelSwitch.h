#pragma once
// Shows the truck panel or the helicopter panel; neither operation hides the other panel.
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace game {

class VehiclePanelSwitch : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _Truck_mode;
    engine::Ref<engine::Node> _helicopMode;

    void helimodeselect() { _helicopMode->set_active(true); }
    void select_truck_mode() { _Truck_mode->set_active(true); }
};

}  // namespace game
