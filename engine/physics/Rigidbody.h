#pragma once
// Rigidbody: puts its node under physics. Dynamic bodies are moved by the simulation and
// their node follows (world pose, parent kept); kinematic bodies follow their node or
// move_position / move_rotation and push dynamic bodies out of the way. The colliders on
// the node and on descendants without a body of their own make up its shape.
//
// Fields are read at every physics step, so scripts may change them at any time
// (`rb.is_kinematic = true` holds the truck still from the next step on).
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1.0f;
    float drag = 0.0f;           // linear: the velocity loses drag * v per second
    float angular_drag = 0.05f;  // the same for spin
    bool use_gravity = true;
    bool is_kinematic = false;
    bool freeze_rotation_x = false;
    bool freeze_rotation_y = false;
    bool freeze_rotation_z = false;
    bool freeze_position_x = false;
    bool freeze_position_y = false;
    bool freeze_position_z = false;

    void set_kinematic(bool kinematic) { is_kinematic = kinematic; }

    // Velocity in m/s and spin in rad/s (world space). Kinematic bodies report the velocity
    // of their last move.
    glm::vec3 velocity() const;
    void set_velocity(const glm::vec3& v);
    glm::vec3 angular_velocity() const;
    void set_angular_velocity(const glm::vec3& w);

    // Kinematic: moves there within the next step (bodies in the way are pushed).
    // Dynamic: puts it there at the next step and keeps it dynamic and its velocity.
    void move_position(const glm::vec3& position);
    void move_rotation(const glm::quat& rotation);
    // Where the body is going: the pending move, else the node's pose.
    glm::vec3 position() const;
    glm::quat rotation() const;

    // Forces act during the next step only.
    void add_force(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void add_torque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // Whether the body is in the physics world (its node is active).
    bool simulated() const { return world_ != nullptr; }

    void on_hierarchy_active_changed(bool active) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodySlot* slot_ = nullptr;
    // Values set before the body exists in the simulation, applied when it does.
    glm::vec3 pending_velocity_{0.0f};
    glm::vec3 pending_angular_velocity_{0.0f};
    glm::vec3 pending_force_{0.0f};
    glm::vec3 pending_torque_{0.0f};
    std::optional<glm::vec3> move_position_;
    std::optional<glm::quat> move_rotation_;
};

}  // namespace engine
