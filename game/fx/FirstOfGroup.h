#pragma once
// Shows the first node of a group and hides the others.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class FirstOfGroup : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> _levels;
    void show_first();
};

}  // namespace game
