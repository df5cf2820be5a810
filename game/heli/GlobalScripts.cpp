/*
 * Holds the class-wide helicopter level index and puts it back to its start value on a class state
 * reset.
 */
#include "game/heli/GlobalScripts.h"

#include "engine/core/ClassState.h"
#include "engine/core/Registry.h"

namespace game {

int GlobalScripts::CurrLevelIndex = GlobalScripts::kStartLevelIndex;
AT_CLASS_STATE_RESET(GlobalScripts) { GlobalScripts::CurrLevelIndex = GlobalScripts::kStartLevelIndex; }

AT_REGISTER(GlobalScripts, s) {}

}  // namespace game
