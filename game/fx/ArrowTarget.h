#pragma once
// The pointing arrow: its forward axis follows the current goal.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class ArrowTarget : public engine::Behaviour {
public:
    static engine::Ref<ArrowTarget> instance_;  // the arrow whose start-up ran last
    engine::Ref<engine::Node> _target;
    void start() override;
    void update() override;
};

}  // namespace game
