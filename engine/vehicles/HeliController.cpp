/*
 * Flies a dynamic Rigidbody by setting its velocity and rotation outright in each physics step,
 * and carries one load node. fixed_update turns three input axes into a wanted velocity, eases the
 * body toward it, then derives the tilt from the eased result. The load side is separate:
 * attach_load parents a node to the load point and freezes its body, and release_load undoes both,
 * using the kinematic flag saved at attach.
 */
#include "engine/vehicles/HeliController.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

void HeliController::fixed_update() {
    Rigidbody* body = node().find<Rigidbody>();
    if (!body) {
        // Reported once, as a content fault, rather than in every step.
        if (!std::exchange(missing_body_reported_, true)) node().get<Rigidbody>();
        return;
    }
    Rigidbody& rb = *body;
    if (rb.is_kinematic) return;
    const float dt = static_cast<float>(Time::fixed_delta_time());
    const float lift = input_enabled_ ? std::clamp(Input::get_axis("Lift"), -1.0f, 1.0f) : 0.0f;
    const float turn = input_enabled_ ? std::clamp(Input::get_axis("Horizontal"), -1.0f, 1.0f) : 0.0f;
    const float ahead = input_enabled_ ? std::clamp(Input::get_axis("Vertical"), -1.0f, 1.0f) : 0.0f;
    // The heading is read from the node once and then changes with turn input alone, so the tilt
    // set below never feeds back into it. A forward of (1, 0, 0) gives 90 degrees.
    if (!yaw_known_) {
        const glm::vec3 f = node().forward();
        yaw_deg_ = glm::degrees(std::atan2(f.x, f.z));
        yaw_known_ = true;
    }
    yaw_deg_ += turn * yaw_speed * dt;
    const glm::quat yaw = glm::angleAxis(glm::radians(yaw_deg_), glm::vec3(0, 1, 0));
    const glm::vec3 forward = yaw * glm::vec3(0, 0, 1);

    const glm::vec3 wanted = forward * (ahead * max_speed) + glm::vec3(0, lift * climb_speed, 0);
    glm::vec3 v = rb.velocity();
    // The exponential makes the easing independent of step length: with response 2 and a 0.02 s
    // step, about 3.9% of the gap closes.
    v += (wanted - v) * (1.0f - std::exp(-response * dt));
    rb.set_velocity(v);
    rb.set_angular_velocity(glm::vec3(0.0f));
    // Only a body that gravity pulls gets the counter-push; without this test, others would drift
    // upward.
    if (rb.use_gravity) rb.add_force(glm::vec3(0, PhysicsWorld::kGravity, 0), ForceMode::Acceleration);

    // Nose down into forward flight, a little bank into turns; never more than max_tilt.
    const float pitch = std::clamp(glm::dot(v, forward) / std::max(max_speed, 0.1f), -1.0f, 1.0f) * max_tilt;
    const float bank = -turn * max_tilt * 0.5f;
    rb.move_rotation(yaw * glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
                     glm::angleAxis(glm::radians(bank), glm::vec3(0, 0, 1)));
}

void HeliController::attach_load(Node& load) {
    Node& point = load_point.get();
    // Another load is released first, so its saved flag is restored before load_was_kinematic_ is
    // overwritten.
    if (load_.try_get() == &load) return;
    release_load();
    load.set_parent(&point, true);
    load.local_position = glm::vec3(0.0f);
    load.local_rotation = glm::quat(1, 0, 0, 0);
    if (Rigidbody* rb = load.find<Rigidbody>()) {
        load_was_kinematic_ = rb->is_kinematic;
        rb->is_kinematic = true;
    }
    load_ = &load;
}

void HeliController::release_load() {
    Node* load = load_.try_get();
    load_ = nullptr;
    // A load destroyed while carried leaves nothing to detach or restore.
    if (!load) return;
    load->detach();
    if (Rigidbody* rb = load->find<Rigidbody>()) rb->is_kinematic = load_was_kinematic_;
}

AT_REGISTER(HeliController, s) {
    s.field("max_speed", &HeliController::max_speed);
    s.field("climb_speed", &HeliController::climb_speed);
    s.field("yaw_speed", &HeliController::yaw_speed);
    s.field("max_tilt", &HeliController::max_tilt);
    s.field("response", &HeliController::response);
    s.field("load_point", &HeliController::load_point);
    s.op("release_load", &HeliController::release_load);
}

}  // namespace engine
