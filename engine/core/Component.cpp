/*
 * Keeps a component's live flag in step with its own switches and its node's state, telling the
 * script through the engine when the flag flips. Identity queries go straight to the node, so they
 * need one to be set.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"

namespace engine {

Component::~Component() { release_token(token_); }

const std::string& Component::name() const { return node_->name(); }
const std::string& Component::tag() const { return node_->tag(); }
bool Component::compare_tag(std::string_view tag) const { return node_->compare_tag(tag); }

const std::string& Component::type_name() const {
    static const std::string unknown = "?";
    return type_ ? type_->name : unknown;
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    refresh_live();
}

void Component::refresh_live() {
    const bool should = enabled_ && awoken_ && node_ && node_->active_in_hierarchy() && !node_->pending_destroy();
    if (should == live_) return;
    // Set before the callback, so a nested refresh compares with the new state and does not repeat
    // the call.
    live_ = should;
    Engine* e = node_ ? node_->engine() : nullptr;
    if (!e) return;
    if (should && !started_) e->note_pending_start();
    if (should)
        e->guarded(*this, "on_enable", [&] { on_enable(); });
    else
        e->guarded(*this, "on_disable", [&] { on_disable(); });
}

}  // namespace engine
