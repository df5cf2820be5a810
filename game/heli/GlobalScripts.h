#pragma once
// GlobalScripts: the chosen helicopter level, shared by the level screen and the helicopter
// missions. It lives for the whole run of the app and is never saved; a fresh launch
// starts on 4.
#include "engine/core/Behaviour.h"

namespace game {

class GlobalScripts : public engine::Behaviour {
public:
    static constexpr int kStartLevelIndex = 4;
    static int CurrLevelIndex;  // 0-based; the missions play CurrLevelIndex mod 5
};

}  // namespace game
