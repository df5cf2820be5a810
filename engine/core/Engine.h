#pragma once
// Engine: runs the frame loop of one game: the current scene and the persistent nodes,
// time, routines, scheduled calls, systems, deferred destroys and scene switches.
//
// One frame, in this order:
//   1. input (systems' begin_frame)
//   2. start-up of behaviours that are due
//   3. physics steps of 0.02 s while the scaled-time accumulator holds one (at most 0.3333 s):
//      fixed_update, the physics systems' step (which sends trigger and collision messages),
//      then routines that wait for the physics step
//   4. UI events, then update
//   5. routines and scheduled calls that are due
//   6. late_update
//   7. animation, audio, rendering (systems' present)
//   8. destroyed nodes go, a requested scene load takes effect, systems' end_frame
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/System.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Collider;
struct Collision;

// A background scene load. Progress stops at 0.9 until activation is allowed.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    bool allow_scene_activation = true;
    const std::string& scene_name() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    int index_ = -1;
    std::unique_ptr<Scene> built_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

// Builds a scene by name and list index; returns nullptr (after logging why) when it cannot.
using SceneFactory = std::function<std::unique_ptr<Scene>(const std::string& name, int index)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the scripts of this process talk to (the one created last and still alive).
    static Engine& current();
    static Engine* current_or_null();

    // Scenes.
    void set_scene_list(std::vector<std::string> names) { scene_list_ = std::move(names); }
    const std::vector<std::string>& scene_list() const { return scene_list_; }
    // Names in the list that stand for another listed scene, which they load under its name.
    void set_scene_aliases(std::map<std::string, std::string> aliases) { scene_aliases_ = std::move(aliases); }
    // The name a scene loaded as `name` gets: the scene an alias stands for, else `name`.
    const std::string& scene_name_for(const std::string& name) const {
        const auto it = scene_aliases_.find(name);
        return it == scene_aliases_.end() ? name : it->second;
    }
    int scene_list_index(std::string_view name) const;
    void set_scene_factory(SceneFactory factory) { factory_ = std::move(factory); }
    Scene* scene() const { return scene_.get(); }
    // Replaces the current scene with a built one at once (creation runs inside this call).
    void run_scene(std::unique_ptr<Scene> scene);
    // Loads at the end of the frame. An unknown name or index logs an error and changes nothing.
    bool load_scene(const std::string& name);
    bool load_scene(int index);
    std::shared_ptr<AsyncLoad> load_scene_async(const std::string& name);
    bool scene_load_pending() const { return pending_load_index_ >= 0; }
    // Carries out a pending load at once instead of at the end of the next frame (so that a
    // game's first frame already shows its first scene). False when none was pending or the
    // scene could not be built.
    bool load_pending_scene_now();
    // Before a game's first frame: carries out the pending load and runs the start-ups of the
    // scene it brings, again while they ask for another load (a boot scene handing over to
    // the menu), at most max_loads times. The first frame drawn then shows the scene the
    // player sees. Returns the number of scenes loaded.
    int load_scenes_before_first_frame(int max_loads = 4);

    // One frame of the given real length (capped at 0.3333 s).
    void frame(double real_dt);
    void frames(int count, double real_dt) {
        for (int i = 0; i < count; ++i) frame(real_dt);
    }

    // Time.
    double time_scale() const { return time_scale_; }
    void set_time_scale(double s) { time_scale_ = s < 0.0 ? 0.0 : s; }
    // While the world is held (a full-screen ad is up) its time stands still whatever the
    // time scale: no scaled time, no physics; unscaled time and the UI go on.
    void set_world_held(bool held) { world_held_ = held; }
    bool world_held() const { return world_held_; }
    double delta_time() const { return in_physics_ ? kStep : delta_; }
    double unscaled_delta_time() const { return unscaled_delta_; }
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    std::uint64_t frame_count() const { return frame_; }
    bool in_physics_step() const { return in_physics_; }

    // Finding (active nodes only; persistent nodes included).
    Node* find(std::string_view name) const;
    Node* find_with_tag(std::string_view tag) const;
    std::vector<Node*> find_all_with_tag(std::string_view tag) const;
    template <typename T>
    T* find_component() const {
        for (Component* c : ordered_components())
            if (c->node().active_in_hierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    std::vector<Component*> ordered_components() const;

    // Systems: created on first use.
    template <typename S>
    S& system() {
        auto it = systems_.find(std::type_index(typeid(S)));
        if (it != systems_.end()) return static_cast<S&>(*it->second);
        auto made = std::make_unique<S>();
        S& ref = *made;
        add_system(std::type_index(typeid(S)), std::move(made));
        return ref;
    }
    template <typename S>
    S* find_system() const {
        auto it = systems_.find(std::type_index(typeid(S)));
        return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // Routines and scheduled calls (Behaviour forwards here).
    RoutineHandle start_routine(Component& owner, Routine routine);
    void stop_routine(RoutineHandle handle);
    void stop_routines_of(Component& owner);
    void invoke(Component& owner, const std::string& operation, double seconds);
    void cancel_invoke(Component& owner, const std::string& operation);
    bool is_invoking(const Component& owner, const std::string& operation) const;

    // Messages from physics: to every component of the node while it is active, enabled or not.
    enum class Message { TriggerEnter, TriggerStay, TriggerExit };
    void send_trigger(Node& node, Message message, Collider& other);
    void send_collision_enter(Node& node, Collision& collision);

    // Runs fn as a callback of component c: a content fault (or any exception) is logged with
    // scene, node, script and callback, and the rest of the callback is skipped.
    template <typename F>
    void guarded(Component& c, const char* callback, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            report_fault(c, callback, e);
        }
    }
    void report_fault(const Component& c, const char* callback, const std::exception& e) const;

    // Brings the world matrix of every node moved in this frame (and its subtree's) up to
    // date; the renderer does this before drawing. Others are worked out when asked for.
    void update_world_matrices();

private:
    // Bookkeeping that nodes, components and scenes do through their own operations; scripts
    // never call it.
    friend class Node;
    friend class Component;
    friend class Scene;
    void mark_order_dirty() {
        order_dirty_ = true;
        ++tree_version_;
    }
    // A node's activity or tag changed: kept tree searches are out of date.
    void mark_tree_changed() { ++tree_version_; }
    // A component became live before its start-up: the next frame runs start-ups.
    void note_pending_start() { ++pending_starts_; }
    void queue_destroy(Node& node);
    // Nodes whose local transform changed since the last update_world_matrices().
    void queue_moved(Node& node) { moved_.add(node); }
    void forget_moved(Node& node);
    MovedNodes& moved_nodes() { return moved_; }

    static constexpr double kStep = 0.02;
    static constexpr double kMaxFrame = 0.3333;
    struct RoutineSlot {
        std::uint64_t id;
        Component* owner;
        Routine::Handle handle;
        Wait wait;
        double begin_scaled;
        double begin_real;
        std::uint64_t begin_frame;
        std::uint64_t begin_sims;
        bool dead;
    };
    struct InvokeSlot {
        Component* owner;
        std::string operation;
        double due;
        std::uint64_t begin_frame;
        bool dead;
    };

    void add_system(std::type_index type, std::unique_ptr<System> system);
    void for_each_system(const std::function<void(System&)>& fn);
    void rebuild_order() const;
    const std::vector<Component*>& order() const;
    enum class Callback { Update, FixedUpdate, LateUpdate };
    const std::vector<Component*>& order_of(Callback callback) const;
    // Calls call(component) on the live, started components of list, in order, guarded.
    template <typename F>
    void run_each(const std::vector<Component*>& list, const char* callback, F call);
    void run_starts();
    void run_physics();
    void run_due_routines();
    void run_due_invokes();
    void resume(std::size_t slot_index);
    void record_wait(RoutineSlot& slot);
    void compact_routines();
    void destroy_pending();
    void forget_all_moved();
    void destroy_subtree(Node& node);
    void end_scene(Scene& scene);
    void start_scene(std::unique_ptr<Scene> scene);
    void finish_async_loads();
    void collect_order(Node& node, std::vector<Component*>& out) const;

    std::vector<std::string> scene_list_;
    std::map<std::string, std::string> scene_aliases_;
    SceneFactory factory_;
    std::unique_ptr<Scene> scene_;
    int pending_load_index_ = -1;
    std::vector<std::shared_ptr<AsyncLoad>> async_loads_;

    double time_scale_ = 1.0;
    bool world_held_ = false;
    double delta_ = 0.0;
    double unscaled_delta_ = 0.0;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double accumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    std::uint64_t physics_sims_ = 0;
    bool in_physics_ = false;

    std::map<std::type_index, std::unique_ptr<System>> systems_;
    std::vector<System*> ordered_systems_;

    mutable std::vector<Component*> order_;
    // The components of order_ whose type overrides update, fixed_update, late_update.
    mutable std::vector<Component*> updates_, fixed_updates_, late_updates_;
    mutable bool order_dirty_ = true;
    // Counts changes to the tree, the nodes' activity and tags; the last tag search and the
    // count it was made at.
    std::uint64_t tree_version_ = 0;
    struct TagSearch {
        std::uint64_t version = ~std::uint64_t{0};
        const Scene* scene = nullptr;
        std::string tag;
        std::vector<Node*> found;
    };
    mutable TagSearch tag_search_;
    std::vector<Node*> to_destroy_;
    MovedNodes moved_;
    int pending_starts_ = 0;

    std::vector<RoutineSlot> routines_;
    std::uint64_t next_routine_id_ = 1;
    std::uint64_t running_routine_ = 0;
    std::vector<InvokeSlot> invokes_;

    Engine* previous_ = nullptr;
};

}  // namespace engine
