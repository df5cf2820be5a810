/*
 * Walks an animal from axis, key and flag input and plays its actions. Each physics step moves and
 * turns the body and picks the walking clip and sound, while the frame update keeps the body
 * upright. The actions play a sound of their own and start a wait that returns the animal to
 * "Idle". They share the audio source with walking, and `checksound` tells the next forward step
 * that the walking loop has to be started again.
 */
#include "game/missions/Human_Controller1.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace game {

// Fetches the components by searching from this node. It runs at start-up, or earlier from an
// action that is called before start-up.
void Human_Controller1::take_components() {
    Person = node().find<engine::Animation>();
    rb = node().find<engine::Rigidbody>();
    _audiosource = node().find<engine::AudioSource>();
}

void Human_Controller1::start() { take_components(); }

void Human_Controller1::update() {
    // Upright: only the heading survives.
    const glm::vec3 e = node().euler_angles();
    // A rotation of (10, 90, 5) becomes (0, 90, 0), so bumps and slopes cannot tip the animal
    // over.
    node().set_euler_angles({0.0f, e.y, 0.0f});
}

void Human_Controller1::fixed_update() { move_step(static_cast<float>(engine::Time::delta_time())); }

// Speeds are per second: a `moveSpeed` of 2 with a `dt` of 0.02 moves 0.04 units. Without input
// nothing is set, not even "Idle"; that clip comes from `up` and from the waits after an action.
void Human_Controller1::move_step(float dt) {
    const float v = engine::Input::get_axis("Vertical");
    const float h = engine::Input::get_axis("Horizontal");
    // Both moves start from the pose at the start of the step; the later one wins.
    const glm::vec3 position = node().position();
    const glm::vec3 ahead = node().forward();

    if (v < 0 || backward) {
        // Moves through the rigidbody rather than by setting the node's position, so that the
        // physics engine carries out the move.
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
        // The comparison is made in double, where the float 0.8 is slightly more than 0.8. An axis
        // at exactly 0.8 or -0.8 therefore already turns the animal; a float comparison would not
        // count it.
        node().rotate({0.0f, -(turnSpeed * dt), 0.0f});
        Person->cross_fade("Walk");
    }
    // Tested apart from the other side, so with both flags set the two turns cancel out.
    if (static_cast<double>(h) > 0.8 || engine::Input::get_key_down(engine::Key::D) || left) {
        node().rotate({0.0f, turnSpeed * dt, 0.0f});
        Person->cross_fade("Walk");
    }
}

void Human_Controller1::_downstate() {
    // An action can be called on a controller that has not started yet, for example one still
    // disabled, and the component references would then be unset.
    if (!started()) take_components();
    Person->cross_fade("Up");
    // Stops the walking loop so that it does not sound beneath the action.
    _audiosource->stop();
    engine::Log::info("work");
    // The source may have been switched off by `up` or by an earlier wait, so it is switched on
    // before the sound is played.
    _audiosource->set_enabled(true);
    _audiosource->clip = _up;
    _audiosource->pitch = 1.0f;
    _audiosource->play_one_shot(_up);
    _audiosource->loop = false;
    checksound = true;
    start_routine(wait());
}

void Human_Controller1::Kick() {
    if (!started()) take_components();
    Person->cross_fade("Kick");
    // The source now holds the kick clip without looping, so the next forward step has to call
    // play again.
    checksound = true;
    _audiosource->set_enabled(true);
    _audiosource->clip = kick;
    _audiosource->pitch = 1.0f;
    _audiosource->play_one_shot(kick);
    _audiosource->loop = false;
    start_routine(wait1());
}

// Goes to "Idle" at once, without a wait. The source stays off until the next move or action
// switches it on.
void Human_Controller1::up() {
    if (!started()) take_components();
    Person->cross_fade("Idle");
    _audiosource->set_enabled(false);
}

// Gives the "Up" action 2.7 seconds before the animal idles; `wait1` gives a kick 1 second.
engine::Routine Human_Controller1::wait() {
    co_await engine::seconds(2.7);
    Person->cross_fade("Idle");
    _audiosource->set_enabled(false);
}

engine::Routine Human_Controller1::wait1() {
    co_await engine::seconds(1.0);
    _audiosource->set_enabled(false);
    Person->cross_fade("Idle");
}

AT_REGISTER(Human_Controller1, s) {
    s.field("moveSpeed", &Human_Controller1::moveSpeed);
    s.field("turnSpeed", &Human_Controller1::turnSpeed);
    s.field("forward", &Human_Controller1::forward);
    s.field("backward", &Human_Controller1::backward);
    s.field("left", &Human_Controller1::left);
    s.field("right", &Human_Controller1::right);
    s.field("Person", &Human_Controller1::Person);
    s.field("rb", &Human_Controller1::rb);
    s.field("_audiosource", &Human_Controller1::_audiosource);
    s.field("checksound", &Human_Controller1::checksound);
    s.field("walk", &Human_Controller1::walk);
    s.field("_up", &Human_Controller1::_up);
    s.field("kick", &Human_Controller1::kick);
    s.op("_downstate", &Human_Controller1::_downstate);
    s.op("up", &Human_Controller1::up);
    s.op("Kick", &Human_Controller1::Kick);
}

// The second name takes over the fields and operations of the first and adds none, so a new entry
// above serves both.
AT_REGISTER(Human_Controller2, s) { s.base<Human_Controller1>(); }

}  // namespace game
