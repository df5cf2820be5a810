/*
 * Keeps a node's physics settings and carries script calls to its Bullet body. While slot_ is set,
 * velocities are read from and written to Bullet directly; without it they wait in the pending
 * fields. Continuous forces and requested moves are stored in both cases until a physics step
 * takes them. Activation of the node decides when the component joins or leaves the world, and
 * world_ marks membership.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/physics/BulletSlots.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::to_bt;
using physics_detail::to_glm;

Rigidbody::~Rigidbody() {
    if (world_) world_->remove_body(*this);
}

void Rigidbody::on_hierarchy_active_changed(bool active) {
    if (active) {
        // A body that already has a world is not added a second time.
        if (!world_)
            if (Engine* e = node().engine()) e->system<PhysicsWorld>().add_body(*this);
    } else if (world_) {
        world_->remove_body(*this);
    }
}

glm::vec3 Rigidbody::velocity() const {
    return slot_ ? to_glm(slot_->body->getLinearVelocity()) : pending_velocity_;
}

void Rigidbody::set_velocity(const glm::vec3& v) {
    // With a slot, the linear factor scales the new velocity, so an axis with factor 0 gets none.
    // A kinematic slot ignores the call, and nothing is kept for later.
    if (slot_ && !slot_->kinematic)
        slot_->body->setLinearVelocity(to_bt(v) * slot_->body->getLinearFactor());
    else if (!slot_)
        pending_velocity_ = v;
}

glm::vec3 Rigidbody::angular_velocity() const {
    return slot_ ? to_glm(slot_->body->getAngularVelocity()) : pending_angular_velocity_;
}

void Rigidbody::set_angular_velocity(const glm::vec3& w) {
    if (slot_ && !slot_->kinematic)
        slot_->body->setAngularVelocity(to_bt(w) * slot_->body->getAngularFactor());
    else if (!slot_)
        pending_angular_velocity_ = w;
}

void Rigidbody::move_position(const glm::vec3& position) { move_position_ = position; }
// Normalised on entry, so callers may pass a quaternion that has drifted from unit length.
void Rigidbody::move_rotation(const glm::quat& rotation) { move_rotation_ = glm::normalize(rotation); }

glm::vec3 Rigidbody::position() const { return move_position_.value_or(node().position()); }
glm::quat Rigidbody::rotation() const { return move_rotation_.value_or(node().rotation()); }

void Rigidbody::add_force(const glm::vec3& force, ForceMode mode) {
    if (is_kinematic) return;
    // The floor keeps the division below finite for a zero or negative mass. With mass 2, an
    // Impulse of 10 adds 5 m/s at once, while an Acceleration of 3 queues a force of 6.
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force: pending_force_ += force; break;
        case ForceMode::Acceleration: pending_force_ += force * m; break;
        case ForceMode::Impulse: set_velocity(velocity() + force / m); break;
        case ForceMode::VelocityChange: set_velocity(velocity() + force); break;
    }
}

void Rigidbody::add_torque(const glm::vec3& torque, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: pending_torque_ += torque; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            if (slot_ && slot_->in_world && !slot_->kinematic)
                slot_->body->applyTorqueImpulse(to_bt(torque));
            else
                pending_angular_velocity_ += torque;
            break;
    }
}

AT_REGISTER(Rigidbody, s) {
    s.field("mass", &Rigidbody::mass);
    s.field("drag", &Rigidbody::drag);
    s.field("angular_drag", &Rigidbody::angular_drag);
    s.field("use_gravity", &Rigidbody::use_gravity);
    s.field("is_kinematic", &Rigidbody::is_kinematic);
    s.field("freeze_rotation_x", &Rigidbody::freeze_rotation_x);
    s.field("freeze_rotation_y", &Rigidbody::freeze_rotation_y);
    s.field("freeze_rotation_z", &Rigidbody::freeze_rotation_z);
    s.field("freeze_position_x", &Rigidbody::freeze_position_x);
    s.field("freeze_position_y", &Rigidbody::freeze_position_y);
    s.field("freeze_position_z", &Rigidbody::freeze_position_z);
}

}  // namespace engine
