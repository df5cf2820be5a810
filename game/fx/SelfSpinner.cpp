/*
 * Turns the node by a step proportional to frame time: 1 degree for 0.02 s.
 */
#include "game/fx/SelfSpinner.h"

#include "engine/core/Time.h"
#include "game/state/Registration.h"

namespace game {

void SelfSpinner::update() { node().rotate({0.0f, 50.0f * static_cast<float>(engine::Time::delta_time()), 0.0f}); }

AT_REGISTER_AS(SelfSpinner, "ObjectRotaion", s) {}

}  // namespace game
