/*
 * Clones the template, gives the clone this node's pose and moves it into the running scene, which
 * then owns it.
 */
#include "game/fx/RootCopy.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"

namespace game {

void RootCopy::start() {
    auto copy = env->clone();
    copy->local_position = node().position();
    copy->local_rotation = node().rotation();
    engine::Engine::current().scene()->add_root(std::move(copy));
}

AT_REGISTER_AS(RootCopy, "instenciate", s) { s.field("env", &RootCopy::env); }

}  // namespace game
