#include "engine/render/FollowCamera.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// The fraction of the way to close in dt at a rate per second (frame-rate independent).
float approach(float rate, float dt) { return rate <= 0.0f ? 1.0f : 1.0f - std::exp(-rate * dt); }

float wrap_angle(float a) {
    a = std::fmod(a + kPi, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    return a - kPi;
}

}  // namespace

void FollowCamera::late_update() { follow(static_cast<float>(Time::delta_time())); }

void FollowCamera::follow(float dt) {
    Node* t = target.try_get();
    if (!t) return;
    const glm::vec3 goal = t->position();
    const glm::vec3 fwd = t->forward();
    // The heading on the ground; a target looking straight up or down keeps the last one.
    const bool has_heading = fwd.x * fwd.x + fwd.z * fwd.z > 1e-6f;
    const float target_yaw = has_heading ? std::atan2(fwd.x, fwd.z) : yaw_;

    if (!placed_)
        yaw_ = target_yaw;
    else
        yaw_ = wrap_angle(yaw_ + wrap_angle(target_yaw - yaw_) * approach(rotation_smoothness, dt));

    const glm::vec3 heading{std::sin(yaw_), 0.0f, std::cos(yaw_)};
    const glm::vec3 wanted = goal - heading * distance + glm::vec3(0.0f, height, 0.0f);
    Node& self = node();
    const glm::vec3 at = placed_ ? glm::mix(self.position(), wanted, approach(smoothness, dt)) : wanted;
    placed_ = true;
    self.set_position(at);
    self.look_at(goal + heading * look_ahead + glm::vec3(0.0f, look_height, 0.0f));
}

AT_REGISTER(FollowCamera, s) {
    s.field("target", &FollowCamera::target);
    s.field("distance", &FollowCamera::distance);
    s.field("height", &FollowCamera::height);
    s.field("look_ahead", &FollowCamera::look_ahead);
    s.field("look_height", &FollowCamera::look_height);
    s.field("smoothness", &FollowCamera::smoothness);
    s.field("rotation_smoothness", &FollowCamera::rotation_smoothness);
    s.op("snap", &FollowCamera::snap);
}

AT_REGISTER(DriveCamera, s) { s.base<FollowCamera>(); }

}  // namespace engine
