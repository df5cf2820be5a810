#pragma once
// Places a copy of a template at its own position and rotation, as a new root node.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class RootCopy : public engine::Behaviour {
public:
    engine::Ref<engine::Node> env;
    void start() override;
};

}  // namespace game
