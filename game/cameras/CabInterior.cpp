/*
 * Shows the cab's dashboard only while the main camera looks from this anchor and, while it shows,
 * turns the steering wheel from its rest pose to match the vehicle's steering.
 */
#include "game/cameras/CabInterior.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/vehicles/VehicleController.h"
#include "game/state/Registration.h"

namespace game {

void CabInterior::start() {
    // Each later turn is computed from this starting pose, not added to the last one, so the wheel
    // cannot drift.
    if (engine::Node* w = steering_wheel.try_get()) rest_ = w->local_rotation;
    late_update();
}

bool CabInterior::seen_from() const {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const engine::FollowCamera* follow = cam->node().find<engine::FollowCamera>();
    return follow && follow->effective_view() == engine::FollowCamera::Cab && follow->cab.try_get() == &node();
}

void CabInterior::late_update() {
    const bool shown = seen_from();
    if (engine::Node* n = interior.try_get(); n && n->active_self() != shown) n->set_active(shown);
    if (!shown) return;
    const engine::VehicleController* v = vehicle.try_get();
    // With `turn` at 3.5, a steer angle of 20 degrees gives -70 degrees about the wheel's own z
    // axis.
    if (engine::Node* w = steering_wheel.try_get(); w && v)
        w->local_rotation = rest_ * glm::angleAxis(glm::radians(-v->steer_angle() * turn), glm::vec3(0.0f, 0.0f, 1.0f));
}

AT_REGISTER_AS(CabInterior, "CabInterior", s) {
    s.field("interior", &CabInterior::interior);
    s.field("steering_wheel", &CabInterior::steering_wheel);
    s.field("vehicle", &CabInterior::vehicle);
    s.field("turn", &CabInterior::turn);
}

}  // namespace game
