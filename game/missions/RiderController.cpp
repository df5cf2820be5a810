#include "game/missions/RiderController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/state/Registration.h"

#include <algorithm>

namespace game {

void RiderController::take_components() {
    Person = node().find<engine::Animator>();
    rb = node().find<engine::Rigidbody>();
}

void RiderController::start() { take_components(); }

void RiderController::fixed_update() { move_step(static_cast<float>(engine::Time::delta_time())); }

void RiderController::gait(bool walk, bool back) {
    Person->set_bool("back", back);
    Person->set_bool("walk", walk);
}

void RiderController::set_walk(bool on) { Person->set_bool("walk", on); }

void RiderController::move_step(float dt) {
    const float v = engine::Input::get_axis("Vertical");
    const float h = engine::Input::get_axis("Horizontal");
    // Both moves start from the pose at the start of the step; the forward one wins.
    const glm::vec3 position = node().position();
    const glm::vec3 ahead = node().forward();

    if (v < 0 || backward) {
        rb->move_position(position - ahead * moveSpeed * dt);
        gait(false, true);
    }
    if (v > 0 || forward) {
        rb->move_position(position + ahead * moveSpeed * dt);
        axis = std::min(v, 0.5f);
        gait(true, false);
    }
    // Crossed flags: `right` joins the left-hand turn, `left` the right-hand one.
    if (h < 0 || engine::Input::get_key_down(engine::Key::A) || right) {
        node().rotate({0.0f, -(turnSpeed * dt), 0.0f});
        set_walk(true);
    }
    if (h > 0 || engine::Input::get_key_down(engine::Key::D) || left) {
        node().rotate({0.0f, turnSpeed * dt, 0.0f});
        set_walk(true);
    }
    // Rest only when nothing moves the mount: a held pad button keeps its walk (or back) gait,
    // so the mount never glides in its idle pose.
    // The level's rider pad holds the axes (so one pointer can walk and then turn without
    // stopping); a pad press counts as a held button too.
    const engine::Input* in = engine::Input::current();
    const bool pad_held = in && (in->axis_held_by_other("Vertical", nullptr) || in->axis_held_by_other("Horizontal", nullptr));
    const bool button_held = forward || backward || left || right || pad_held;
    if (v == 0 && !(engine::Input::get_axis("run") > 0) && !button_held) gait(false, false);
}

void RiderController::press_forward() {
    forward = true;
    backward = false;
    stop = true;
}

void RiderController::press_backward() {
    if (!started()) take_components();
    forward = false;
    backward = true;
    set_walk(true);
    stop = true;
}

void RiderController::press_left() {
    if (!started()) take_components();
    left = true;
    right = false;
    set_walk(true);
    stop = true;
}

void RiderController::press_right() {
    if (!started()) take_components();
    left = false;
    right = true;
    set_walk(true);
    stop = true;
}

void RiderController::release() {
    if (!started()) take_components();
    gait(false, false);
    stop = forward = backward = left = right = false;
}

AT_REGISTER_AS(RiderController, "Human_Controller", s) {
    s.field("moveSpeed", &RiderController::moveSpeed);
    s.field("turnSpeed", &RiderController::turnSpeed);
    s.field("forward", &RiderController::forward);
    s.field("backward", &RiderController::backward);
    s.field("left", &RiderController::left);
    s.field("right", &RiderController::right);
    s.field("stop", &RiderController::stop);
    s.field("axis", &RiderController::axis);
    s.field("countgifts", &RiderController::countgifts);
    s.field("Person", &RiderController::Person);
    s.field("rb", &RiderController::rb);
    s.op("_forwad", &RiderController::press_forward);
    s.op("_backward", &RiderController::press_backward);
    s.op("_left", &RiderController::press_left);
    s.op("_right", &RiderController::press_right);
    s.op("_upstate", &RiderController::release);
}

}  // namespace game
