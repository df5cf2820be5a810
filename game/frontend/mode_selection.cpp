/*
 * Gives a scene's buttons their way out of the mode screen: each operation loads one fixed scene
 * and holds no state. The registration at the end ties the operation names to the methods, so
 * renaming a string there breaks scene data that uses it.
 */
#include "game/frontend/mode_selection.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "game/flow/SceneNames.h"

namespace game {

void mode_selection::nextscene() { engine::Engine::current().load_scene(scenes::LevelSelection); }
void mode_selection::truckscene() { engine::Engine::current().load_scene(scenes::LevelSelection); }
void mode_selection::helicopterscene() { engine::Engine::current().load_scene(scenes::HeliLevelSelection); }
void mode_selection::mainscene() { engine::Engine::current().load_scene(scenes::MainMenu); }

AT_REGISTER(mode_selection, s) {
    s.op("nextscene", &mode_selection::nextscene);
    s.op("truckscene", &mode_selection::truckscene);
    s.op("helicopterscene", &mode_selection::helicopterscene);
    s.op("mainscene", &mode_selection::mainscene);
}

}  // namespace game
