#include "game/hud/StandInControls.h"

#include "engine/core/Node.h"
#include "game/state/Registration.h"

namespace game {

void StandInControls::on_enable() {
    for (int i = 0; i < replaces.length(); ++i) {
        engine::Node* n = replaces[i].try_get();
        if (!n || !n->active_self()) continue;
        n->set_active(false);
        hidden_.emplace_back(n);
    }
}

void StandInControls::on_disable() {
    // At the end of the scene the node is still up while its scripts are switched off: nothing
    // to give back then.
    if (node().active_in_hierarchy() && enabled()) {
        hidden_.clear();
        return;
    }
    for (auto& ref : hidden_)
        if (engine::Node* n = ref.try_get()) n->set_active(true);
    hidden_.clear();
}

AT_REGISTER_AS(StandInControls, "StandInControls", s) { s.field("replaces", &StandInControls::replaces); }

}  // namespace game
