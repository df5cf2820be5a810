#pragma once
// A campaign button's script whose one operation has no effect.
#include "engine/core/Behaviour.h"

namespace game {

class CampaignButton : public engine::Behaviour {
public:
    void levels_on() {}
};

}  // namespace game
