#pragma once
// Component: a piece of behaviour or data on a node. Every component follows the lifecycle
// the engine runs (created, enabled, start-up, per-frame and per-step calls, messages,
// destroyed); scripts derive from Behaviour and override what they need.
#include "engine/core/Object.h"

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace engine {

class Node;
class Scene;
class Engine;
class Collider;
struct Collision;
struct ScriptType;

class Component : public Object {
public:
    ~Component() override;
    // Components come from pools by size (engine/core/ComponentPool.cpp); a type aligned beyond
    // 16 bytes uses the ordinary aligned allocation.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept { ::operator delete(p, align); }

    Node& node() const { return *node_; }
    const std::string& name() const;
    const std::string& tag() const;
    bool compare_tag(std::string_view tag) const;
    // The registered type name ("MoodManager", "Text"); "?" for unregistered test types.
    const std::string& type_name() const;
    const ScriptType* script_type() const { return type_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool is_active_and_enabled() const { return live_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Lifecycle, called by the engine.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_destroy() {}
    // Messages reach every component of an active node, enabled or not.
    virtual void on_trigger_enter(Collider& other) {}
    virtual void on_trigger_stay(Collider& other) {}
    virtual void on_trigger_exit(Collider& other) {}
    virtual void on_collision_enter(Collision& collision) {}

    // Engine-side hook for components that track their node's activity (colliders, sources);
    // runs after on_enable/on_disable bookkeeping, for enabled and disabled components alike.
    virtual void on_hierarchy_active_changed(bool active) {}

protected:
    std::shared_ptr<ObjectToken>& token_slot() const override { return token_; }

private:
    friend class Node;
    friend class Engine;
    friend struct ScriptType;
    void refresh_live();

    mutable std::shared_ptr<ObjectToken> token_;

    Node* node_ = nullptr;
    const ScriptType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // on_enable has run and on_disable has not
    int routines_ = 0;   // routines owned by this component, so stopping them is cheap when none
};

}  // namespace engine
