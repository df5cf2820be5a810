/*
 * Turns its node towards `_target` on each update through the shared face(); with no target the
 * arrow keeps the rotation it last had.
 */
#include "game/fx/ArrowTarget.h"

#include "engine/core/ClassState.h"
#include "game/fx/Facing.h"
#include "game/state/Registration.h"

namespace game {

engine::Ref<ArrowTarget> ArrowTarget::instance_;
AT_CLASS_STATE_RESET(ArrowTarget) { ArrowTarget::instance_ = nullptr; }

void ArrowTarget::start() { instance_ = this; }

void ArrowTarget::update() {
    if (engine::Node* t = _target.try_get()) face(node(), *t);
}

AT_REGISTER_AS(ArrowTarget, "ArrowTarget", s) { s.field("_target", &ArrowTarget::_target); }

}  // namespace game
