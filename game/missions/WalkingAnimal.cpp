/*
 * Walks an animal by axes or held flags and plays its actions with their sounds. Each physics step
 * goes through move_step(), which passes the wanted move to clear_move() and gives the shortened
 * result to the rigid body; turning is applied straight to the node. The body's size is measured
 * once, on the first step, and sets where clear_move() casts its rays. The actions and the walking
 * share one AudioSource: an action sets `checksound`, and the next forward step sees it and
 * restarts the walking loop.
 */
#include "game/missions/WalkingAnimal.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace game {

// Called from start() and also by the actions when the controller has not started yet, since a
// panel button can reach an animal whose walking is still disabled.
void WalkingAnimal::take_components() {
    Person = node().find<engine::Animation>();
    rb = node().find<engine::Rigidbody>();
    _audiosource = node().find<engine::AudioSource>();
}

void WalkingAnimal::start() { take_components(); }

namespace {
// Kept between the animal and a prop it walks up to.
constexpr float kSkin = 0.05f;
}  // namespace

// `measured_` is set before the search, so an animal without a solid box keeps the default sizes
// and is not searched again. A box of size (0.8, 1.2, 2.0) centred at (0, 0.7, 0.1) gives a front
// reach of 1.1, a half width of 0.35 and a probe height of 0.7.
void WalkingAnimal::measure_body() {
    measured_ = true;
    // The largest solid box on the animal is its body.
    const engine::BoxCollider* body = nullptr;
    float best = 0.0f;
    auto look = [&](auto& self, const engine::Node& n) -> void {
        if (auto* box = n.find<engine::BoxCollider>(); box && !box->is_trigger && box->enabled()) {
            const float volume = box->size.x * box->size.y * box->size.z;
            if (volume > best) {
                best = volume;
                body = box;
            }
        }
        for (const auto& child : n.children()) self(self, *child);
    };
    look(look, node());
    if (!body) return;
    // The centre's offset is added as an absolute value because the same reach serves forward and
    // backward moves; the longer end counts for both.
    front_reach_ = std::max(0.1f, body->size.z * 0.5f + std::abs(body->center.z));
    half_width_ = std::max(0.05f, body->size.x * 0.5f - 0.05f);
    probe_height_ = std::clamp(body->center.y, 0.2f, 1.0f);
}

// Casts three parallel rays, through the middle and near both sides of the body, and shortens the
// move to the nearest prop. With a front reach of 0.5 and a move of 0.04 the rays are 0.59 long; a
// prop at 0.57 leaves 0.02 of the move. Without a physics world, or for a move of almost no
// length, the move comes back unchanged.
glm::vec3 WalkingAnimal::clear_move(const glm::vec3& from, const glm::vec3& move, bool slide) const {
    const float length = glm::length(move);
    engine::Engine* e = const_cast<engine::Node&>(node()).engine();
    engine::PhysicsWorld* world = e ? e->find_system<engine::PhysicsWorld>() : nullptr;
    if (!world || length < 1e-6f) return move;
    const glm::vec3 dir = move / length;
    // Needs a move with a horizontal part: for a vertical one the cross product is zero and cannot
    // be normalized.
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), dir));
    const glm::vec3 base = from + glm::vec3(0.0f, probe_height_, 0.0f);
    const float reach = front_reach_ + length + kSkin;
    float nearest = reach;
    glm::vec3 normal{0.0f};
    for (const float s : {0.0f, half_width_, -half_width_}) {
        glm::vec3 origin = base + side * s;
        // `travelled` keeps the distance from the ray's first origin while the origin itself moves
        // on. A body hit at 0.2 restarts the cast 0.22 further along, just past the surface so it
        // is not hit again. Four casts at most bound the work per ray.
        float travelled = 0.0f;
        // Other bodies (the truck, animals) are not props: look past them.
        for (int tries = 0; tries < 4 && travelled < nearest; ++tries) {
            const auto hit = world->raycast(origin, dir, nearest - travelled, false, &node());
            if (!hit) break;
            if (hit->rigidbody()) {
                travelled += hit->distance + 0.02f;
                origin += dir * (hit->distance + 0.02f);
                continue;
            }
            // `nearest` is shared by the three rays, so later ones search only as far as the
            // closest prop found so far, and `normal` belongs to that prop.
            if (travelled + hit->distance < nearest) {
                nearest = travelled + hit->distance;
                normal = hit->normal;
            }
            break;
        }
    }
    if (nearest >= reach) return move;
    // The lower bound of 0 means an animal already closer than the gap stays put instead of being
    // moved backwards.
    const float allowed = std::clamp(nearest - front_reach_ - kSkin, 0.0f, length);
    glm::vec3 result = dir * allowed;
    // What is left slides along the prop's face, if nothing stands that way too.
    const glm::vec3 flat{normal.x, 0.0f, normal.z};
    if (slide && glm::dot(flat, flat) > 1e-6f) {
        const glm::vec3 n = glm::normalize(flat);
        const glm::vec3 rest = move - result;
        // Removes the part of the rest that points into the face: a rest of (0.03, 0, 0.04)
        // against a normal of (0, 0, -1) leaves (0.03, 0, 0).
        const glm::vec3 along = rest - n * glm::dot(rest, n);
        // The slide is tested for props as well, with `slide` false so that the recursion ends
        // after one level.
        if (glm::length(along) > 1e-4f) result += clear_move(from + result, along, false);
    }
    return result;
}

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

    // Done here rather than in start(), so a direct call of move_step() also has its sizes.
    if (!measured_) measure_body();
    if (v < 0 || backward) {
        rb->move_position(position + clear_move(position, -ahead * moveSpeed * dt));
        Person->cross_fade("Walk");
        _audiosource->set_enabled(true);
        _audiosource->clip = walk;
        _audiosource->pitch = 0.5f;
        _audiosource->loop = true;
    }
    if (v > 0 || forward) {
        rb->move_position(position + clear_move(position, ahead * moveSpeed * dt));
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

void WalkingAnimal::rear_up() {
    if (!started()) take_components();
    Person->cross_fade("Up");
    _audiosource->stop();
    engine::Log::info("work");
    _audiosource->set_enabled(true);
    _audiosource->clip = _up;
    _audiosource->pitch = 1.0f;
    _audiosource->play_one_shot(_up);
    _audiosource->loop = false;
    // Tells the next forward step that the walking loop was interrupted and must be played again.
    checksound = true;
    start_routine(wait());
}

void WalkingAnimal::kick_out() {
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

// Rests the animal 2.7 seconds after rear_up(); the AudioSource goes off with it and is enabled
// again by the next walking step or action.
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

// The names here are what content binds to: `kick` is the sound's field while "Kick" is the
// operation, and "_downstate" runs rear_up().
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
    s.op("_downstate", &WalkingAnimal::rear_up);
    s.op("up", &WalkingAnimal::up);
    s.op("Kick", &WalkingAnimal::kick_out);
}

AT_REGISTER_AS(WalkingAnimalAlias, "Human_Controller2", s) { s.base<WalkingAnimal>(); }

}  // namespace game
