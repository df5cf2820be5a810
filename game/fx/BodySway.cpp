#include "game/fx/BodySway.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <cmath>

namespace game {

void BodySway::start() {
    rest_.clear();
    for (auto& ref : parts.items())
        if (engine::Node* n = ref.try_get()) rest_.push_back({n, n->local_position, n->local_rotation});
    last_position_ = node().position();
    frames_ = 0;
}

void BodySway::update() {
    const auto dt = static_cast<float>(engine::Time::delta_time());
    if (dt <= 0.0f) return;
    // The node's acceleration in its own space, from its motion over the last frames, smoothed
    // (physics steps and frames do not line up, so one frame's difference jitters).
    const glm::vec3 position = node().position();
    const glm::vec3 velocity = (position - last_position_) / dt;
    last_position_ = position;
    if (++frames_ > 2) {
        const glm::vec3 a = glm::inverse(node().rotation()) * ((velocity - last_velocity_) / dt);
        accel_ += (a - accel_) * std::min(1.0f, dt * 10.0f);
    }
    last_velocity_ = velocity;
    const auto lean = [&](float target, float& angle, float& speed) {
        target = std::clamp(target, -max_degrees, max_degrees);
        speed += (stiffness * (target - angle) - damping * speed) * std::min(dt, 0.05f);
        angle = std::clamp(angle + speed * std::min(dt, 0.05f), -max_degrees, max_degrees);
    };
    // Speeding up lifts the nose (negative pitch); a push towards +x rolls the top to -x.
    lean(-accel_.z * pitch_per_accel, pitch_, pitch_speed_);
    lean(accel_.x * roll_per_accel, roll_, roll_speed_);
    const bool still = std::abs(pitch_) < 0.01f && std::abs(roll_) < 0.01f;
    if (still && !posed_) return;  // at rest: the parts keep their own pose untouched
    const glm::quat r = glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0)) *
                        glm::angleAxis(glm::radians(roll_), glm::vec3(0, 0, 1));
    for (const Rest& p : rest_) {
        p.node->local_position = still ? p.position : pivot + r * (p.position - pivot);
        p.node->local_rotation = still ? p.rotation : r * p.rotation;
    }
    posed_ = !still;
}

AT_REGISTER(BodySway, s) {
    s.field("parts", &BodySway::parts);
    s.field("pivot", &BodySway::pivot);
    s.field("pitch_per_accel", &BodySway::pitch_per_accel);
    s.field("roll_per_accel", &BodySway::roll_per_accel);
    s.field("max_degrees", &BodySway::max_degrees);
    s.field("stiffness", &BodySway::stiffness);
    s.field("damping", &BodySway::damping);
}

}  // namespace game
