#pragma once
// The script of scene "mode_selection": truck campaigns, helicopter campaign or main menu.
#include "engine/core/Behaviour.h"

namespace game {

class VehicleModeScreen : public engine::Behaviour {
public:
    void nextscene();        // "LevelSelection"
    void truckscene();       // "LevelSelection"
    void helicopterscene();  // "lvl_selection_heli"
    void mainscene();        // "MainMenu"
};

}  // namespace game
