#pragma once
// A scene helper: switching this node on or off switches `target` the same way. The Sheep
// level buttons use it so that the child their lock test reads follows the lock image that
// the level screen hides: a lock image hidden at start-up hides its mirror with it.
// Only the node's own switch counts; a parent panel being hidden leaves the target alone.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class ActiveMirror : public engine::Behaviour {
public:
    engine::Ref<engine::Node> target;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace game
