/*
 * Maps the operations of the mode screen straight to scene loads. Each one asks the engine for a
 * fixed scene and keeps no state, so nothing here passes the pressed choice on to the scene that
 * follows.
 */
#include "game/frontend/VehicleModeScreen.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "game/flow/SceneNames.h"

namespace game {

void VehicleModeScreen::nextscene() { engine::Engine::current().load_scene(scenes::LevelSelection); }
// Loads the same scene as nextscene, so the two differ only in the name a button binds to.
void VehicleModeScreen::truckscene() { engine::Engine::current().load_scene(scenes::LevelSelection); }
void VehicleModeScreen::helicopterscene() { engine::Engine::current().load_scene(scenes::HeliLevelSelection); }
void VehicleModeScreen::mainscene() { engine::Engine::current().load_scene(scenes::MainMenu); }

AT_REGISTER_AS(VehicleModeScreen, "mode_selection", s) {
    s.op("nextscene", &VehicleModeScreen::nextscene);
    s.op("truckscene", &VehicleModeScreen::truckscene);
    s.op("helicopterscene", &VehicleModeScreen::helicopterscene);
    s.op("mainscene", &VehicleModeScreen::mainscene);
}

}  // namespace game
