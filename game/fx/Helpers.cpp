/*
 * Implements the small motion and set-up components of the scenes. The spinners add a step scaled
 * by frame time, the two pointers share face() for their turning, and the last two components do a
 * single piece of work, at start-up or on request. The arrow also publishes itself through a
 * class-wide reference, which lets other code set its target.
 */
#include "game/fx/Helpers.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {
float dt() { return static_cast<float>(engine::Time::delta_time()); }
}  // namespace

void face(engine::Node& node, const engine::Node& target) {
    glm::vec3 dir = target.position() - node.position();
    // Nodes at the same spot give no direction, and normalizing a zero vector would yield NaN.
    if (glm::length(dir) < 1e-5f) return;
    dir = glm::normalize(dir);
    // Straight up or down has no heading: keep the current one.
    if (std::abs(glm::dot(dir, glm::vec3(0, 1, 0))) > 0.9999f) return;
    // The left-handed variant turns +Z towards the target. World up must not be parallel to dir,
    // hence the check above, which rejects headings within about 0.8 degrees of vertical.
    node.set_rotation(glm::quatLookAtLH(dir, glm::vec3(0, 1, 0)));
}

// Start-up overwrites any angle given in the scene with the node's own.
void Rotate::start() { angle = node().euler_angles(); }

void Rotate::update() {
    // The sum is kept in angle and not read back from the node, so conversion between quaternion
    // and Euler angles cannot disturb the tilt.
    angle.y += 100.0f * dt();
    node().set_euler_angles(angle);
}

void SelfSpinner::update() { node().rotate({0.0f, 50.0f * dt(), 0.0f}); }

void ImageSpinner::update() { node().rotate({0.0f, 0.0f, static_cast<float>(speed) * dt()}); }

engine::Ref<ArrowTarget> ArrowTarget::instance_;
// Drops the reference on a class state reset, so a new run does not begin with the old arrow.
AT_CLASS_STATE_RESET(ArrowTarget) { ArrowTarget::instance_ = nullptr; }

void ArrowTarget::start() { instance_ = this; }

void ArrowTarget::update() {
    if (engine::Node* t = _target.try_get()) face(node(), *t);
}

// The stored level is read once here as a 0-based index; a later change of it does not move the
// target.
void LookAtDestination::start() { target = &*Destination[engine::save_store().get_int(keys::currentlevel)]; }

void LookAtDestination::update() {
    if (engine::Node* t = target.try_get()) face(node(), *t);
}

void RootCopy::start() {
    auto copy = env->clone();
    // The copy becomes a root, where local and world placement are the same, so the world values
    // can be written as local ones.
    copy->local_position = node().position();
    copy->local_rotation = node().rotation();
    engine::Engine::current().scene()->add_root(std::move(copy));
}

// The loop starts at 1 because entry 0 is the one that stays visible.
void FirstOfGroup::_transparenteffect() {
    _levels[0]->set_active(true);
    for (int i = 1; i < _levels.length(); ++i) _levels[i]->set_active(false);
}

AT_REGISTER(Rotate, s) { s.field("angle", &Rotate::angle); }
AT_REGISTER_AS(SelfSpinner, "ObjectRotaion", s) {}
AT_REGISTER_AS(ImageSpinner, "imagerotate", s) { s.field("speed", &ImageSpinner::speed); }
AT_REGISTER(ArrowTarget, s) { s.field("_target", &ArrowTarget::_target); }
AT_REGISTER(LookAtDestination, s) {
    s.field("Destination", &LookAtDestination::Destination);
    s.field("target", &LookAtDestination::target);
}
AT_REGISTER_AS(RootCopy, "instenciate", s) { s.field("env", &RootCopy::env); }
AT_REGISTER_AS(FirstOfGroup, "transparenteffect", s) {
    s.field("_levels", &FirstOfGroup::_levels);
    s.op("_transparenteffect", &FirstOfGroup::_transparenteffect);
}

}  // namespace game
