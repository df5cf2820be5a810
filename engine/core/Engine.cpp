/*
 * Drives a scene tree frame by frame: start-ups, fixed physics steps, updates, due routines and
 * scheduled calls, then destruction and scene changes. Scripts mostly leave requests behind: a
 * scene index, a queued node or a slot marked dead, which are acted on once the loops that might
 * trip over them have ended. Those loops go by index, because a callback can make the vectors
 * grow. Scene changes and destruction mark the cached component order dirty and raise the tree
 * version, which makes the cached tag search stale.
 */
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
Engine* g_current = nullptr;
// Accumulated times are sums of frame lengths; allow for rounding when comparing with a wait.
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

// Engines nest: a new one becomes current and remembers the one it displaced, which the destructor
// puts back if this engine is still current then.
Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
    // The scene ends while the routine list and the systems still exist, since on_disable and
    // on_destroy run in here and may use them.
    if (scene_) end_scene(*scene_);
    scene_.reset();
    async_loads_.clear();
    forget_all_moved();
    // Routines of persistent nodes are not stopped by end_scene, so their coroutine frames are
    // destroyed by hand here.
    for (auto& s : routines_)
        if (s.handle) s.handle.destroy();
    routines_.clear();
    ordered_systems_.clear();
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) content_fault("no engine is running");
    return *g_current;
}
Engine* Engine::current_or_null() { return g_current; }

// --- scenes ---------------------------------------------------------------------------------

int Engine::scene_list_index(std::string_view name) const {
    for (std::size_t i = 0; i < scene_list_.size(); ++i)
        if (scene_list_[i] == name) return static_cast<int>(i);
    return -1;
}

// Records the index and nothing more; the change itself happens late in frame(), so the calling
// script finishes its frame in the old scene. A later valid request replaces an earlier one, while
// a failed request leaves the earlier one standing.
bool Engine::load_scene(const std::string& name) {
    const int index = scene_list_index(name);
    if (index < 0) {
        Log::errorf("cannot load scene \"{}\": it is not in the scene list", name);
        return false;
    }
    pending_load_index_ = index;
    return true;
}

bool Engine::load_scene(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= scene_list_.size()) {
        Log::errorf("cannot load scene {}: the scene list has {} scenes", index, scene_list_.size());
        return false;
    }
    pending_load_index_ = index;
    return true;
}

// The result is never null: an unknown name gives a load already marked as failed, which is not
// queued. A known one is built by finish_async_loads at the end of a frame.
std::shared_ptr<AsyncLoad> Engine::load_scene_async(const std::string& name) {
    auto load = std::make_shared<AsyncLoad>();
    load->name_ = name;
    load->index_ = scene_list_index(name);
    if (load->index_ < 0) {
        Log::errorf("cannot load scene \"{}\": it is not in the scene list", name);
        load->failed_ = true;
        return load;
    }
    async_loads_.push_back(load);
    return load;
}

void Engine::run_scene(std::unique_ptr<Scene> scene) {
    if (scene_) end_scene(*scene_);
    start_scene(std::move(scene));
}

void Engine::end_scene(Scene& scene) {
    // Persistent roots move on; everything else is disabled, destroyed and dropped.
    for (auto& root : scene.roots_)
        if (!root->details_->persistent) destroy_subtree(*root);
    to_destroy_.clear();
    // destroy_subtree has only marked the slots of its components as dead. They hold raw owner
    // pointers, so they are erased here, before the nodes are freed with their scene.
    compact_routines();
    std::erase_if(invokes_, [](const InvokeSlot& s) { return s.dead; });
    order_dirty_ = true;
    ++tree_version_;
}

void Engine::start_scene(std::unique_ptr<Scene> scene) {
    // Persistent roots are moved out first, because assigning the new scene destroys the old one
    // together with the roots still in it.
    std::vector<std::unique_ptr<Node>> persistent;
    if (scene_) {
        for (auto& root : scene_->roots_)
            if (root && root->details_->persistent) persistent.push_back(std::move(root));
        scene_->engine_ = nullptr;
    }
    scene_ = std::move(scene);
    if (!scene_) return;
    scene_->engine_ = this;
    auto& roots = scene_->roots_;
    roots.insert(roots.begin(), std::make_move_iterator(persistent.begin()), std::make_move_iterator(persistent.end()));
    order_dirty_ = true;
    ++tree_version_;
    // Moving the pointers out leaves the vector's length unchanged. With two persistent roots this
    // is 2, so creation starts at roots[2] and the two carried over are not created again.
    const std::size_t first_new = persistent.size();
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->attach_to(this);
    // Creation and enabling, in scene order, once every node's activity is known; an
    // activation inside a creation runs its own creations at once.
    for (std::size_t i = first_new; i < roots.size(); ++i) roots[i]->mark_hierarchy(true);
    for (std::size_t i = first_new; i < roots.size(); ++i) roots[i]->run_creation();
    for_each_system([](System& s) { s.scene_changed(); });
}

// Works in two passes: each waiting load is built once, then at most one is activated. A built
// load whose activation is not allowed stays in the list with its progress at 0.9 and is looked at
// again next frame.
void Engine::finish_async_loads() {
    for (auto& load : async_loads_) {
        if (!load->built_ && !load->failed_) {
            load->built_ = factory_ ? factory_(load->name_, load->index_) : nullptr;
            if (!load->built_) {
                load->failed_ = true;
                continue;
            }
            load->progress_ = 0.9f;
        }
    }
    for (auto& load : async_loads_) {
        // load_pending_scene_now has just run in frame(), so an index pending here was requested
        // during that change or by the factory. It goes first, and the async scene waits for a
        // later frame.
        if (load->built_ && load->allow_scene_activation && pending_load_index_ < 0) {
            if (scene_) end_scene(*scene_);
            start_scene(std::move(load->built_));
            load->progress_ = 1.0f;
            load->done_ = true;
            break;  // one activation per frame
        }
    }
    std::erase_if(async_loads_, [](const auto& l) { return l->done_ || l->failed_; });
}

bool Engine::load_pending_scene_now() {
    if (pending_load_index_ < 0) return false;
    // The request is cleared before the new scene is built and started, so one made by that
    // scene's own creation survives for the next call. If the factory yields nothing, the current
    // scene stays.
    const int index = std::exchange(pending_load_index_, -1);
    const std::string name = scene_list_[static_cast<std::size_t>(index)];
    std::unique_ptr<Scene> next = factory_ ? factory_(name, index) : nullptr;
    if (!next) {
        if (!factory_) Log::errorf("cannot load scene \"{}\": no scene factory", name);
        return false;
    }
    if (scene_) end_scene(*scene_);
    start_scene(std::move(next));
    return true;
}

// A scene may ask for another one from its creation or start-up code, so start-ups run after each
// load to let such a request show. The limit ends a chain of scenes that keep loading each other.
int Engine::load_scenes_before_first_frame(int max_loads) {
    int loaded = 0;
    while (loaded < max_loads && load_pending_scene_now()) {
        ++loaded;
        run_starts();
    }
    return loaded;
}

// --- the frame ----------------------------------------------------------------------------------

void Engine::frame(double real_dt) {
    // Raised before any callback, so that routines and scheduled calls begun in this frame carry
    // its number and the due checks pass them over until the next.
    ++frame_;
    forget_all_moved();
    // A frame time that is not a number counts as no time at all.
    unscaled_delta_ = std::isfinite(real_dt) ? std::clamp(real_dt, 0.0, kMaxFrame) : 0.0;
    // A frame of 0.02 s at time scale 0.5 adds 0.01 to time_ and 0.02 to unscaled_time_. While the
    // world is held, time_ stands still and unscaled_time_ goes on.
    delta_ = world_held_ ? 0.0 : unscaled_delta_ * time_scale_;
    time_ += delta_;
    unscaled_time_ += unscaled_delta_;

    for_each_system([](System& s) { s.begin_frame(); });
    run_starts();
    run_physics();
    for_each_system([](System& s) { s.ui_events(); });
    run_each(order_of(Callback::Update), "update", [](Component& c) { c.update(); });
    run_due_routines();
    run_due_invokes();
    run_each(order_of(Callback::LateUpdate), "late_update", [](Component& c) { c.late_update(); });
    for_each_system([](System& s) { s.present(); });

    // Queued nodes are freed only here, after the update loops, which hold raw component pointers,
    // have finished.
    destroy_pending();
    load_pending_scene_now();
    finish_async_loads();
    compact_routines();
    for_each_system([](System& s) { s.end_frame(); });
}

// The list is one of the engine's own vectors and may be rebuilt during a callback, so the size is
// read anew on each turn. Testing live_ and started_ right before the call means that a component
// disabled by an earlier one is skipped in the same pass, and one enabled meanwhile waits until it
// has been started.
template <typename F>
void Engine::run_each(const std::vector<Component*>& list, const char* callback, F call) {
    // Components and their nodes live apart in memory, and most scripts touch their node:
    // both are asked for a few components ahead.
    constexpr std::size_t kComponentsAhead = 8, kNodesAhead = 4;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kComponentsAhead < list.size()) prefetch_to_read(list[i + kComponentsAhead]);
        if (i + kNodesAhead < list.size()) prefetch_to_write(list[i + kNodesAhead]->node_);
        Component* c = list[i];
        if (c->live_ && c->started_) guarded(*c, callback, [&] { call(*c); });
    }
}

void Engine::run_starts() {
    if (pending_starts_ == 0) return;  // nothing became live since the last start-ups
    // Cleared before the loop: a component that goes live inside a start() is noted again, so even
    // if the loop has already passed its place, the next run finds it.
    pending_starts_ = 0;
    const auto& list = order();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->live_ && !c->started_) {
            // Set before the call, so a start() that throws is not tried again and the component
            // still gets its updates.
            c->started_ = true;
            guarded(*c, "start", [&] { c->start(); });
        }
    }
}

void Engine::run_physics() {
    // Scaled time is saved up and spent in whole steps. From an empty accumulator, a frame worth
    // 2.5 steps runs two, if the cap allows, and leaves half a step for the next frame.
    accumulator_ += delta_;
    // The small addition keeps a quotient that rounding left just under a whole number from losing
    // a step.
    const int max_steps = static_cast<int>(std::floor(kMaxFrame / kStep + 1e-9));
    int steps = 0;
    while (accumulator_ + kTimeEpsilon >= kStep && steps < max_steps) {
        accumulator_ -= kStep;
        ++steps;
        in_physics_ = true;
        run_each(order_of(Callback::FixedUpdate), "fixed_update", [](Component& c) { c.fixed_update(); });
        for_each_system([](System& s) { s.physics_step(kStep); });
        ++physics_sims_;
        for (std::size_t i = 0; i < routines_.size(); ++i) {
            RoutineSlot& r = routines_[i];
            // A routine that began waiting in fixed_update at count 5 is resumed in the same step,
            // after the count has become 6. If it waits again it records 6, and so sleeps until
            // the following step.
            if (!r.dead && r.wait.kind == WaitKind::PhysicsStep && physics_sims_ > r.begin_sims) resume(i);
        }
        in_physics_ = false;
    }
    if (steps == max_steps && accumulator_ > kStep) accumulator_ = 0.0;  // drop what a slow frame could not do
    // The tolerance in the loop test can let a step run slightly early, which leaves a tiny
    // negative remainder.
    if (accumulator_ < 0.0) accumulator_ = 0.0;
}

// --- ordering --------------------------------------------------------------------------------

void Engine::collect_order(Node& node, std::vector<Component*>& out) const {
    // Depth first: a node's components come before those of its children, and this is the order in
    // which start-ups and updates run.
    for (auto& c : node.details_->components) out.push_back(c.get());
    for (auto& ch : node.details_->children) collect_order(*ch, out);
}

void Engine::rebuild_order() const {
    order_.clear();
    if (scene_)
        for (auto& root : scene_->roots_)
            if (root) collect_order(*root, order_);
    // The three lists are order_ filtered by what a type overrides, so they keep its sequence and
    // scripts without a callback cost nothing in that phase.
    updates_.clear();
    fixed_updates_.clear();
    late_updates_.clear();
    for (Component* c : order_) {
        // A type the registry does not know may override anything.
        const ScriptType* t = c->type_;
        if (!t || t->has_update) updates_.push_back(c);
        if (!t || t->has_fixed_update) fixed_updates_.push_back(c);
        if (!t || t->has_late_update) late_updates_.push_back(c);
    }
    order_dirty_ = false;
}

const std::vector<Component*>& Engine::order_of(Callback callback) const {
    if (order_dirty_) rebuild_order();
    switch (callback) {
        case Callback::Update: return updates_;
        case Callback::FixedUpdate: return fixed_updates_;
        case Callback::LateUpdate: break;
    }
    return late_updates_;
}

const std::vector<Component*>& Engine::order() const {
    if (order_dirty_) rebuild_order();
    return order_;
}

std::vector<Component*> Engine::ordered_components() const { return order(); }

// --- finding --------------------------------------------------------------------------------

// Walks of the whole tree run every frame for some scripts (cars by tag): the test is inlined.
namespace {
// Depth first, and the first match wins. An inactive node hides its whole subtree.
template <typename Pred>
Node* find_by(Node& n, const Pred& pred) {
    if (!n.active_in_hierarchy()) return nullptr;
    if (pred(n)) return &n;
    for (auto& ch : n.children())
        if (Node* f = find_by(*ch, pred)) return f;
    return nullptr;
}
template <typename Pred>
void find_all_by(Node& n, const Pred& pred, std::vector<Node*>& out) {
    if (!n.active_in_hierarchy()) return;
    if (pred(n)) out.push_back(&n);
    for (auto& ch : n.children()) find_all_by(*ch, pred, out);
}
}  // namespace

Node* Engine::find(std::string_view name) const {
    if (!scene_) return nullptr;
    // A name with a slash is taken as a path through the tree; any other is compared with single
    // node names.
    if (name.find('/') != std::string_view::npos) {
        Node* n = scene_->find_path(name);
        return n && n->active_in_hierarchy() ? n : nullptr;
    }
    for (auto& r : scene_->roots_)
        if (Node* f = find_by(*r, [&](const Node& n) { return n.name() == name; })) return f;
    return nullptr;
}

Node* Engine::find_with_tag(std::string_view tag) const {
    if (!scene_) return nullptr;
    for (auto& r : scene_->roots_)
        if (Node* f = find_by(*r, [&](const Node& n) { return n.tag() == tag; })) return f;
    return nullptr;
}

std::vector<Node*> Engine::find_all_with_tag(std::string_view tag) const {
    // Scripts ask for the same tag every frame (the cars): the last answer is kept until a node
    // joins, leaves, moves in the tree, changes its activity or its tag.
    if (tag_search_.version == tree_version_ && tag_search_.scene == scene_.get() && tag_search_.tag == tag)
        return tag_search_.found;
    std::vector<Node*> out;
    if (scene_)
        for (auto& r : scene_->roots_) find_all_by(*r, [&](const Node& n) { return n.tag() == tag; }, out);
    // An empty result is kept as well, so a tag that no node carries does not cost a walk each
    // time.
    tag_search_ = {tree_version_, scene_.get(), std::string(tag), out};
    return out;
}

// --- systems ----------------------------------------------------------------------------------

void Engine::for_each_system(const std::function<void(System&)>& fn) {
    // By index: a system made inside a phase joins the list without breaking this loop.
    for (std::size_t i = 0; i < ordered_systems_.size(); ++i) fn(*ordered_systems_[i]);
}

void Engine::add_system(std::type_index type, std::unique_ptr<System> system) {
    System* raw = system.get();
    systems_.emplace(type, std::move(system));
    ordered_systems_.push_back(raw);
    // Stable, so systems of equal order() keep the sequence in which they were added.
    std::stable_sort(ordered_systems_.begin(), ordered_systems_.end(),
                     [](System* a, System* b) { return a->order() < b->order(); });
}

// --- routines and scheduled calls ----------------------------------------------------------------

RoutineHandle Engine::start_routine(Component& owner, Routine routine) {
    // The slot list takes over the coroutine and destroys it later. The first stretch runs inside
    // this call, so the routine may already have ended on return; the owner's count is raised
    // beforehand because resume() may lower it.
    Routine::Handle h = routine.release();
    if (!h) return {};
    const std::uint64_t id = next_routine_id_++;
    routines_.push_back({id, &owner, h, {}, time_, unscaled_time_, frame_, physics_sims_, false});
    ++owner.routines_;
    resume(routines_.size() - 1);
    return {id};
}

// Waits are measured from the moment the routine suspends, not from when the previous wait was
// due, so lateness is not made up.
void Engine::record_wait(RoutineSlot& slot) {
    slot.wait = slot.handle.promise().wait;
    slot.begin_scaled = time_;
    slot.begin_real = unscaled_time_;
    slot.begin_frame = frame_;
    slot.begin_sims = physics_sims_;
}

void Engine::resume(std::size_t index) {
    const std::uint64_t id = routines_[index].id;
    Routine::Handle h = routines_[index].handle;
    Component* owner = routines_[index].owner;
    // A routine can start another from within, so the outer id is put back afterwards. While the
    // id is set, compact_routines does nothing and this index stays valid.
    const std::uint64_t outer = std::exchange(running_routine_, id);
    h.promise().wait = {};
    guarded(*owner, "routine", [&] {
        h.resume();
        if (h.promise().error) std::rethrow_exception(std::exchange(h.promise().error, nullptr));
    });
    running_routine_ = outer;
    RoutineSlot& slot = routines_[index];  // the vector may have grown inside the routine
    // The routine was stopped while it ran; whoever stopped it has already adjusted the owner's
    // count, so it must not be lowered again.
    if (slot.dead) return;
    // A routine that suspended without naming a wait has nothing to wake it, so it ends like a
    // finished one.
    if (h.done() || slot.handle.promise().wait.kind == WaitKind::None) {
        slot.dead = true;
        --owner->routines_;
        return;
    }
    record_wait(slot);
}

// Only marks the slot, so a routine may stop itself: its frame lives on until compact_routines.
void Engine::stop_routine(RoutineHandle handle) {
    for (auto& s : routines_)
        if (s.id == handle.id && !s.dead) {
            s.dead = true;
            --s.owner->routines_;
        }
}

void Engine::stop_routines_of(Component& owner) {
    if (owner.routines_ == 0) return;
    for (auto& s : routines_)
        if (s.owner == &owner && !s.dead) s.dead = true;
    owner.routines_ = 0;
}

void Engine::compact_routines() {
    // Destroying a coroutine that is running is undefined behaviour, and erasing slots would shift
    // the indexes that resume() relies on.
    if (running_routine_ != 0) return;
    std::erase_if(routines_, [](RoutineSlot& s) {
        if (!s.dead) return false;
        if (s.handle) s.handle.destroy();
        return true;
    });
}

void Engine::run_due_routines() {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        const RoutineSlot& r = routines_[i];
        // Even a wait of zero seconds lasts until the next frame. The same test passes over
        // routines that were started by others during this loop.
        if (r.dead || r.begin_frame >= frame_) continue;
        bool due = false;
        switch (r.wait.kind) {
            case WaitKind::NextFrame: due = true; break;
            // A wait of 1 second begun at 5.0 is due once time_ reaches 6.0, or falls short of it
            // by no more than 1e-7, so rounding does not cost an extra frame.
            case WaitKind::ScaledSeconds: due = time_ - r.begin_scaled + kTimeEpsilon >= r.wait.seconds; break;
            case WaitKind::RealSeconds: due = unscaled_time_ - r.begin_real + kTimeEpsilon >= r.wait.seconds; break;
            // Waits for a physics step are resumed in run_physics.
            default: break;
        }
        if (due) resume(i);
    }
    compact_routines();
}

void Engine::invoke(Component& owner, const std::string& operation, double seconds) {
    // The due time is on the scaled clock, so a held world delays the call. Scheduling the same
    // operation twice makes two calls.
    invokes_.push_back({&owner, operation, time_ + seconds, frame_, false});
}

void Engine::cancel_invoke(Component& owner, const std::string& operation) {
    // An empty operation name matches all calls of the owner.
    for (auto& s : invokes_)
        if (s.owner == &owner && (operation.empty() || s.operation == operation)) s.dead = true;
}

bool Engine::is_invoking(const Component& owner, const std::string& operation) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeSlot& s) {
        return !s.dead && s.owner == &owner && (operation.empty() || s.operation == operation);
    });
}

void Engine::run_due_invokes() {
    for (std::size_t i = 0; i < invokes_.size(); ++i) {
        InvokeSlot& s = invokes_[i];
        if (s.dead || s.begin_frame >= frame_ || time_ + kTimeEpsilon < s.due) continue;
        // Marked before the call, so is_invoking no longer counts it and the operation may
        // schedule itself again. The new slot carries this frame's number and so cannot run before
        // the next frame.
        s.dead = true;
        Component* owner = s.owner;
        const std::string op = s.operation;  // the vector may grow inside the call
        Registry::call(*owner, op);
    }
    std::erase_if(invokes_, [](const InvokeSlot& s) { return s.dead; });
}

// --- messages ----------------------------------------------------------------------------------

void Engine::send_trigger(Node& node, Message message, Collider& other) {
    if (!node.active_in_hierarchy()) return;
    // The size is read on each turn, so a component appended by a handler gets the message too.
    for (std::size_t i = 0; i < node.details_->components.size(); ++i) {
        Component& c = *node.details_->components[i];
        switch (message) {
            case Message::TriggerEnter: guarded(c, "on_trigger_enter", [&] { c.on_trigger_enter(other); }); break;
            case Message::TriggerStay: guarded(c, "on_trigger_stay", [&] { c.on_trigger_stay(other); }); break;
            case Message::TriggerExit: guarded(c, "on_trigger_exit", [&] { c.on_trigger_exit(other); }); break;
        }
    }
}

void Engine::send_collision_enter(Node& node, Collision& collision) {
    if (!node.active_in_hierarchy()) return;
    for (std::size_t i = 0; i < node.details_->components.size(); ++i) {
        Component& c = *node.details_->components[i];
        guarded(c, "on_collision_enter", [&] { c.on_collision_enter(collision); });
    }
}

void Engine::report_fault(const Component& c, const char* callback, const std::exception& e) const {
    const bool fault = dynamic_cast<const ContentFault*>(&e) != nullptr;
    Log::errorf("{} in scene \"{}\", node \"{}\", script {}, {}: {}", fault ? "content fault" : "error",
                scene_ ? scene_->name() : std::string("?"), c.node_ ? c.node_->path() : std::string("?"),
                c.type_name(), callback, e.what());
}

// --- destroying -----------------------------------------------------------------------------------

void Engine::queue_destroy(Node& node) { to_destroy_.push_back(&node); }

// --- world matrices -------------------------------------------------------------------------------

void Engine::forget_moved(Node& node) {
    // Leaves a gap instead of erasing, because the other nodes remember their own index in this
    // list. The node must be in the list: a slot of -1 would index outside it.
    moved_[static_cast<std::size_t>(node.moved_slot_)] = nullptr;
    node.moved_slot_ = -1;
}

void Engine::forget_all_moved() {
    for (Node* n : moved_)
        if (n) n->moved_slot_ = -1;
    moved_.clear();
}

void Engine::update_world_matrices() { Node::update_moved_world_matrices(moved_); }

void Engine::destroy_subtree(Node& node) {
    // Children are taken down before their parent's own components. Nothing is freed here; the
    // caller does that afterwards.
    for (auto& ch : node.details_->children) destroy_subtree(*ch);
    for (auto& c : node.details_->components) {
        if (c->live_) {
            c->live_ = false;
            guarded(*c, "on_disable", [&] { c->on_disable(); });
        }
        // A component that was never awoken gets no on_destroy. Routines and scheduled calls are
        // cancelled after it, so that those begun inside on_destroy are caught as well.
        if (c->awoken_) guarded(*c, "on_destroy", [&] { c->on_destroy(); });
        stop_routines_of(*c);
        cancel_invoke(*c, "");
        c->on_hierarchy_active_changed(false);
    }
    node.active_in_hierarchy_ = false;
    ++tree_version_;
}

void Engine::destroy_pending() {
    if (to_destroy_.empty()) return;
    std::vector<Node*> batch;
    // Swapped out first, so nodes queued by on_disable or on_destroy below collect in a fresh list
    // and wait for the next frame.
    batch.swap(to_destroy_);
    // Nodes whose ancestor is in the batch too go with it.
    std::vector<Node*> tops;
    for (Node* n : batch) {
        bool covered = false;
        // If a node and its child are both queued, only the node becomes a top. The child is
        // reached through it, and handling it separately would touch memory already freed with its
        // parent.
        for (Node* p = n->parent_; p && !covered; p = p->parent_) covered = p->details_->pending_destroy;
        if (!covered) tops.push_back(n);
    }
    for (Node* n : tops) destroy_subtree(*n);
    // Dead slots point to components of these nodes, so they are dropped before the nodes are
    // freed.
    compact_routines();
    std::erase_if(invokes_, [](const InvokeSlot& s) { return s.dead; });
    for (Node* n : tops) {
        Node* parent = n->parent_;
        auto& owner = parent ? parent->details_->children : scene_->roots_;
        std::erase_if(owner, [&](const std::unique_ptr<Node>& p) { return p.get() == n; });  // n is gone
        if (parent) parent->children_changed();
    }
    order_dirty_ = true;
    ++tree_version_;
}

}  // namespace engine
