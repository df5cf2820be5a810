/*
 * Registers LevelAnimals with the engine, exposing `_Animals` under its own name.
 */
#include "game/missions/LevelAnimals.h"

#include "engine/core/Registry.h"

namespace game {

AT_REGISTER(LevelAnimals, s) { s.field("_Animals", &LevelAnimals::_Animals); }

}  // namespace game
