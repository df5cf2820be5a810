/*
 * Reads the node's Euler angles once at start, then writes all three back each frame, replacing
 * any rotation set elsewhere.
 */
#include "game/fx/WorldSpinner.h"

#include "engine/core/Time.h"
#include "game/state/Registration.h"

namespace game {

void WorldSpinner::start() { angle = node().euler_angles(); }

void WorldSpinner::update() {
    angle.y += 100.0f * static_cast<float>(engine::Time::delta_time());
    node().set_euler_angles(angle);
}

AT_REGISTER_AS(WorldSpinner, "Rotate", s) { s.field("angle", &WorldSpinner::angle); }

}  // namespace game
