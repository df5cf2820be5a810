#pragma once
// GlobalScripts: the helicopter scenes' holder script. It carries nothing of its own: the
// chosen helicopter level is the app run's (AppRun::heli_level_index).
#include "engine/core/Behaviour.h"

namespace game {

class GlobalScripts : public engine::Behaviour {};

}  // namespace game
