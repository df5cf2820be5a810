#pragma once
// The herd of the current level, first animal first; sits on the node named "Animals".
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class LevelHerd : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> _Animals;
};

}  // namespace game
