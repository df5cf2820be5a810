/*
 * Exposes the _levelson operation of moodbuttonon to scene data by name.
 */
#include "game/frontend/moodbuttonon.h"

#include "engine/core/Registry.h"

namespace game {

AT_REGISTER(moodbuttonon, s) { s.op("_levelson", &moodbuttonon::_levelson); }

}  // namespace game
