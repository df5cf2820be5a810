/*
 * Copies its node's own on/off switch to a target node through the enable and disable hooks.
 */
#include "game/frontend/ActiveMirror.h"

#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace game {

void ActiveMirror::on_enable() { target->set_active(true); }

void ActiveMirror::on_disable() {
    // The pending_destroy() test keeps the node's own destruction from switching the target off.
    if (!node().active_self() && !node().pending_destroy()) target->set_active(false);
}

AT_REGISTER(ActiveMirror, s) { s.field("target", &ActiveMirror::target); }

}  // namespace game
