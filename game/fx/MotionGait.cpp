/*
 * Chooses the walk or idle clip from how far the node really moved over the ground, and
 * cross-fades only when that choice changes.
 */
#include "game/fx/MotionGait.h"

#include "engine/anim/Animation.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "game/state/Registration.h"

namespace game {

void MotionGait::start() { last_ = node().position(); }

void MotionGait::update() {
    const auto dt = static_cast<float>(engine::Time::delta_time());
    // No time has passed, so there is no speed to divide out; `last_` stays as it was.
    if (dt <= 0.0f) return;
    const glm::vec3 here = node().position();
    const glm::vec2 moved(here.x - last_.x, here.z - last_.z);
    last_ = here;
    const bool moving = glm::length(moved) / dt > min_speed;
    still_for_ = moving ? 0.0f : still_for_ + dt;
    // Walking starts at once but ends only after `settle_seconds` of standing still, so a brief
    // halt does not flip the clips.
    const bool walk = moving || (walking_ && still_for_ < settle_seconds);
    if (walk == walking_) return;
    walking_ = walk;
    if (auto* animation = node().find<engine::Animation>()) animation->cross_fade(walk ? walk_clip : idle_clip);
}

AT_REGISTER(MotionGait, s) {
    s.field("walk_clip", &MotionGait::walk_clip);
    s.field("idle_clip", &MotionGait::idle_clip);
    s.field("min_speed", &MotionGait::min_speed);
    s.field("settle_seconds", &MotionGait::settle_seconds);
}

}  // namespace game
