#pragma once
// Turns a node towards another: the arrows, markers and cameras that face a goal use it.
#include "engine/core/Node.h"

namespace game {

// Turns `node` so that its forward axis points at `target`, world up kept up.
void face(engine::Node& node, const engine::Node& target);

}  // namespace game
