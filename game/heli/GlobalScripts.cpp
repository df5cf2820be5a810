/*
 * Registers an empty behaviour under its name, with no fields.
 */
#include "game/heli/GlobalScripts.h"

#include "game/state/Registration.h"

namespace game {

AT_REGISTER_AS(GlobalScripts, "GlobalScripts", s) {}

}  // namespace game
