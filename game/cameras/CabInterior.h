#pragma once
// The inside of the truck's cab, seen from the cab view: a dashboard and a steering wheel in
// front of the driver's eye. Put on the cab camera's anchor node (the node a FollowCamera's
// `cab` names): the interior shows only while the main camera looks from this anchor, and the
// wheel turns with the truck's front wheels.
//
// Registered "CabInterior":
//   interior        the dashboard and wheel, shown only in the cab view
//   steering_wheel  the node turned about its own forward axis with the steering
//   vehicle         the truck whose steering it shows
//   turn            wheel degrees per degree of the front wheels
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>

namespace engine {
class VehicleController;
}

namespace game {

class CabInterior : public engine::Behaviour {
public:
    engine::Ref<engine::Node> interior;
    engine::Ref<engine::Node> steering_wheel;
    engine::Ref<engine::VehicleController> vehicle;
    float turn = 3.5f;

    void start() override;
    void late_update() override;
    // Whether the main camera looks from this anchor now.
    bool seen_from() const;

private:
    glm::quat rest_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
