#pragma once
// Faces the destination chosen by the stored "currentlevel".
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class LookAtDestination : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> Destination;
    engine::Ref<engine::Node> target;
    void start() override;
    void update() override;
};

}  // namespace game
