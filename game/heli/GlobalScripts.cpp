#include "game/heli/GlobalScripts.h"

#include "engine/core/ClassState.h"
#include "game/state/Registration.h"

namespace game {

int GlobalScripts::CurrLevelIndex = GlobalScripts::kStartLevelIndex;
AT_CLASS_STATE_RESET(GlobalScripts) { GlobalScripts::CurrLevelIndex = GlobalScripts::kStartLevelIndex; }

AT_REGISTER_AS(GlobalScripts, "GlobalScripts", s) {}

}  // namespace game
