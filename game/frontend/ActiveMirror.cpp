/*
 * Passes a node's own on/off switch to a target node.
 */
#include "game/frontend/ActiveMirror.h"

#include "engine/core/Node.h"
#include "game/state/Registration.h"

namespace game {

void ActiveMirror::on_enable() { target->set_active(true); }

void ActiveMirror::on_disable() {
    // A hidden parent leaves active_self true, and a node being destroyed must leave the target
    // alone.
    if (!node().active_self() && !node().pending_destroy()) target->set_active(false);
}

AT_REGISTER_AS(ActiveMirror, "ActiveMirror", s) { s.field("target", &ActiveMirror::target); }

}  // namespace game
