#include "game/missions/WalkingAnimal.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void WalkingAnimal::take_components() {
    Person = node().find<engine::Animation>();
    rb = node().find<engine::Rigidbody>();
    _audiosource = node().find<engine::AudioSource>();
}

void WalkingAnimal::start() { take_components(); }

void WalkingAnimal::update() {
    // Upright: only the heading survives.
    const glm::vec3 e = node().euler_angles();
    node().set_euler_angles({0.0f, e.y, 0.0f});
}

void WalkingAnimal::fixed_update() { move_step(static_cast<float>(engine::Time::delta_time())); }

void WalkingAnimal::move_step(float dt) {
    const float v = engine::Input::get_axis("Vertical");
    const float h = engine::Input::get_axis("Horizontal");
    // Both moves start from the pose at the start of the step; the later one wins.
    const glm::vec3 position = node().position();
    const glm::vec3 ahead = node().forward();

    if (v < 0 || backward) {
        rb->move_position(position - ahead * moveSpeed * dt);
        Person->cross_fade("Walk");
        _audiosource->set_enabled(true);
        _audiosource->clip = walk;
        _audiosource->pitch = 0.5f;
        _audiosource->loop = true;
    }
    if (v > 0 || forward) {
        rb->move_position(position + ahead * moveSpeed * dt);
        _audiosource->set_enabled(true);
        _audiosource->clip = walk;
        if (checksound) {
            // An action played its own sound: start the walking loop again.
            checksound = false;
            _audiosource->play();
        }
        _audiosource->pitch = 0.5f;
        _audiosource->loop = true;
        Person->cross_fade("Walk");
    }
    // The turn flags are crossed: `right` turns to the left-hand side, `left` to the right.
    if (static_cast<double>(h) < -0.8 || engine::Input::get_key_down(engine::Key::A) || right) {
        node().rotate({0.0f, -(turnSpeed * dt), 0.0f});
        Person->cross_fade("Walk");
    }
    if (static_cast<double>(h) > 0.8 || engine::Input::get_key_down(engine::Key::D) || left) {
        node().rotate({0.0f, turnSpeed * dt, 0.0f});
        Person->cross_fade("Walk");
    }
}

void WalkingAnimal::_downstate() {
    if (!started()) take_components();
    Person->cross_fade("Up");
    _audiosource->stop();
    engine::Log::info("work");
    _audiosource->set_enabled(true);
    _audiosource->clip = _up;
    _audiosource->pitch = 1.0f;
    _audiosource->play_one_shot(_up);
    _audiosource->loop = false;
    checksound = true;
    start_routine(wait());
}

void WalkingAnimal::Kick() {
    if (!started()) take_components();
    Person->cross_fade("Kick");
    checksound = true;
    _audiosource->set_enabled(true);
    _audiosource->clip = kick;
    _audiosource->pitch = 1.0f;
    _audiosource->play_one_shot(kick);
    _audiosource->loop = false;
    start_routine(wait1());
}

void WalkingAnimal::up() {
    if (!started()) take_components();
    Person->cross_fade("Idle");
    _audiosource->set_enabled(false);
}

engine::Routine WalkingAnimal::wait() {
    co_await engine::seconds(2.7);
    Person->cross_fade("Idle");
    _audiosource->set_enabled(false);
}

engine::Routine WalkingAnimal::wait1() {
    co_await engine::seconds(1.0);
    _audiosource->set_enabled(false);
    Person->cross_fade("Idle");
}

AT_REGISTER_AS(WalkingAnimal, "Human_Controller1", s) {
    s.field("moveSpeed", &WalkingAnimal::moveSpeed);
    s.field("turnSpeed", &WalkingAnimal::turnSpeed);
    s.field("forward", &WalkingAnimal::forward);
    s.field("backward", &WalkingAnimal::backward);
    s.field("left", &WalkingAnimal::left);
    s.field("right", &WalkingAnimal::right);
    s.field("Person", &WalkingAnimal::Person);
    s.field("rb", &WalkingAnimal::rb);
    s.field("_audiosource", &WalkingAnimal::_audiosource);
    s.field("checksound", &WalkingAnimal::checksound);
    s.field("walk", &WalkingAnimal::walk);
    s.field("_up", &WalkingAnimal::_up);
    s.field("kick", &WalkingAnimal::kick);
    s.op("_downstate", &WalkingAnimal::_downstate);
    s.op("up", &WalkingAnimal::up);
    s.op("Kick", &WalkingAnimal::Kick);
}

AT_REGISTER_AS(WalkingAnimalAlias, "Human_Controller2", s) { s.base<WalkingAnimal>(); }

}  // namespace game
