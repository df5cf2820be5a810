/*
 * Registers LevelHerd under the name "LevelAnimals", exposing its `_Animals` list.
 */
#include "game/missions/LevelHerd.h"

#include "game/state/Registration.h"

namespace game {

AT_REGISTER_AS(LevelHerd, "LevelAnimals", s) { s.field("_Animals", &LevelHerd::_Animals); }

}  // namespace game
