#pragma once
// Holds the animals riding in the truck on its bed: every frame the carrier node takes the truck's
// whole pose (pitch and roll included) with a fixed offset in the truck's own frame, so the riders
// standing on the carrier tilt with the bed instead of floating above it or sinking through it
// when the truck brakes, climbs or leans.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace game {

class TruckCarrier : public engine::Behaviour {
public:
    engine::Ref<engine::Node> truck;
    glm::vec3 offset{0.0f, 0.2f, -1.0f};  // m in the truck's frame: the carrier's place on the bed

    void start() override;
    void late_update() override;

private:
    void follow();
};

}  // namespace game
