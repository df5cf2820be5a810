#pragma once
// BodySway: a vehicle's body moving on its wheels. The listed parts (cab, bed, lights: not the
// wheels and not the colliders) lean about `pivot` (in the vehicle's own space) as a sprung body
// does: nose up while it speeds up, nose down under the brakes, rolling out of a turn. The
// lean follows the node's own acceleration through a damped spring, at most `max_degrees`.
// Only the look moves: the rigid body, its colliders and the wheels stay where physics put them.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace game {

class BodySway : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> parts;
    glm::vec3 pivot{0.0f, 0.2f, 0.0f};
    float pitch_per_accel = 0.7f;  // degrees per m/s² along the vehicle
    float roll_per_accel = 0.9f;   // degrees per m/s² across it
    float max_degrees = 5.0f;
    float stiffness = 70.0f;  // of the spring, 1/s²
    float damping = 9.0f;     // 1/s

    void start() override;
    void update() override;

    // The lean now, degrees: pitch about the vehicle's x axis (positive: nose down), roll about
    // its z axis (positive: top towards -x).
    float pitch() const { return pitch_; }
    float roll() const { return roll_; }

private:
    struct Rest {
        engine::Node* node;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Rest> rest_;
    glm::vec3 last_position_{0.0f}, last_velocity_{0.0f}, accel_{0.0f};
    int frames_ = 0;
    float pitch_ = 0, roll_ = 0, pitch_speed_ = 0, roll_speed_ = 0;
    bool posed_ = false;
};

}  // namespace game
