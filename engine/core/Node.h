#pragma once
// Node: an object of a scene with a name, tag, active flag, transform, ordered children
// and components.
#include "engine/core/Component.h"
#include "engine/core/ContentFault.h"
#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;
class Node;

// Which of a node's local values a TransformValue is: it finds its node from its own place
// in it, so the value costs no pointer of its own.
enum class TransformSlot { rotation, position, scale };

// A node's local position, rotation or scale: reads like the glm value it holds, and tells
// its node whenever a whole value is assigned (=, +=, -=, *=, /=), so the node's world matrix
// can be cached. Assign whole values: writing one component (`local_position.y = 1`) is not
// seen by the cache. In a conditional expression beside a plain value, use value(). It lives
// only inside its node: copy the value out as the glm type (`glm::vec3 p = n.local_position`).
template <typename V, TransformSlot Slot>
class TransformValue : public V {
public:
    explicit TransformValue(const V& value) : V(value) {}
    TransformValue(const TransformValue&) = delete;
    TransformValue& operator=(const V& value) {
        static_cast<V&>(*this) = value;
        changed();
        return *this;
    }
    TransformValue& operator=(const TransformValue& other) { return *this = static_cast<const V&>(other); }
    template <typename X>
    TransformValue& operator+=(const X& x) {
        static_cast<V&>(*this) += x;
        changed();
        return *this;
    }
    template <typename X>
    TransformValue& operator-=(const X& x) {
        static_cast<V&>(*this) -= x;
        changed();
        return *this;
    }
    template <typename X>
    TransformValue& operator*=(const X& x) {
        static_cast<V&>(*this) *= x;
        changed();
        return *this;
    }
    template <typename X>
    TransformValue& operator/=(const X& x) {
        static_cast<V&>(*this) /= x;
        changed();
        return *this;
    }
    const V& value() const { return *this; }

private:
    void changed();
};

// The nodes of a running scene whose world matrix went out of date since the engine last
// brought the moved ones up to date. Adding is short and inline: it happens on the first move
// of every node in a frame.
class MovedNodes {
public:
    MovedNodes() = default;
    MovedNodes(const MovedNodes&) = delete;
    MovedNodes& operator=(const MovedNodes&) = delete;

    void add(Node& node);  // the node must not be in the list yet
    std::size_t size() const { return size_; }
    // A destroyed node leaves nullptr in its place.
    Node*& operator[](std::size_t i) { return nodes_[i]; }
    Node** begin() { return nodes_.get(); }
    Node** end() { return nodes_.get() + size_; }
    void clear() { size_ = 0; }

private:
    void grow();
    std::unique_ptr<Node*[]> nodes_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw), as level designers expect.
glm::quat quat_from_euler_degrees(const glm::vec3& degrees);
// Euler angles in degrees, each in [0, 360).
glm::vec3 euler_degrees_from_quat(const glm::quat& q);

struct NodeDetails;

// A node is split by how often the frame touches its data. The node itself holds what the
// frame's transform work uses, in two cache lines (local values, parent, flags and the cached
// world matrix), and nodes come from a pool of such blocks, aligned to cache lines and laid
// out in the order they are made. Names, tag, children, components and the rest live in a
// NodeDetails block of their own, so a scene of 100,000 nodes keeps its hot data in 12.5 MB.
class alignas(64) Node : public Object {
public:
    // Transform: local values are stored, world values derived. The world matrix is kept
    // until this node's or an ancestor's local values or parent change.
    TransformValue<glm::quat, TransformSlot::rotation> local_rotation{glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    TransformValue<glm::vec3, TransformSlot::position> local_position{glm::vec3(0.0f)};
    TransformValue<glm::vec3, TransformSlot::scale> local_scale{glm::vec3(1.0f)};

private:
    // The first cache line holds what a script's move touches: the local values, and what
    // marking the node moved reads and writes.
    MovedNodes* moved_list_ = nullptr;  // the running engine's list of moved nodes
    int moved_slot_ = -1;               // where that list holds this node
    // A dirty node's descendants are dirty too, so marking a subtree stops at dirty nodes.
    mutable bool world_dirty_ = true;
    bool has_children_ = false;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    // The second what bringing the world matrix up to date adds. Affine: the bottom row
    // (0, 0, 0, 1) is not stored.
    mutable glm::mat4x3 world_{1.0f};
    Node* parent_ = nullptr;
    std::unique_ptr<NodeDetails> details_;

public:
    explicit Node(std::string name);
    ~Node() override;

    // Nodes come from a pool of cache-line aligned blocks (engine/core/NodePool.cpp).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept;

    const std::string& name() const;
    void set_name(std::string name);
    const std::string& tag() const;
    void set_tag(std::string tag);  // engine/core/Node.cpp
    bool compare_tag(std::string_view other) const { return tag() == other; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activating runs the creation and enabling of the components it wakes inside this call.
    void set_active(bool active);

    Engine* engine() const;
    Node* parent() const { return parent_; }
    Node& root();
    std::size_t child_count() const { return children().size(); }
    // The i-th child; an index out of range is a content fault.
    Node& child(long long i) const;
    const std::vector<std::unique_ptr<Node>>& children() const;
    // A direct child by name, or a relative path "A/B/C"; nullptr when absent.
    Node* find_child(std::string_view path) const;
    int sibling_index() const;
    // "/Root/Child/Leaf".
    std::string path() const;

    // Hierarchy changes. Both keep the world pose by default.
    void set_parent(Node* parent, bool keep_world_pose = true);
    void detach() { set_parent(nullptr, true); }
    Node& add_child(std::unique_ptr<Node> child);
    // Deferred to the end of the frame.
    void destroy();
    bool pending_destroy() const;
    // A deep copy of this node, its children and their registered components (field values
    // copied; references into the copied subtree point at the copies). Not yet in a scene.
    std::unique_ptr<Node> clone() const;
    // A root node that survives scene loads.
    void mark_persistent();
    bool persistent() const;

    glm::mat4 local_matrix() const;
    // Kept: the renderer brings the moved nodes' matrices up to date before it draws
    // (Engine::update_world_matrices), and any other is worked out when asked for.
    glm::mat4 world_matrix() const {
        if (world_dirty_) refresh_world();
        return glm::mat4(world_);
    }
    // The local values changed: this node's world matrix and its subtree's are out of date.
    // In a running scene the node joins the engine's moved nodes, which are brought up to
    // date before drawing.
    void transform_changed() {
        if (world_dirty_) return;
        world_dirty_ = true;
        if (has_children_) mark_children_dirty();
        if (moved_list_ && moved_slot_ < 0) moved_list_->add(*this);
    }
    // Whether world_matrix() would return the kept matrix without working it out.
    bool world_matrix_current() const { return !world_dirty_; }
    glm::vec3 position() const;
    void set_position(const glm::vec3& world);
    glm::quat rotation() const;
    void set_rotation(const glm::quat& world);
    glm::vec3 euler_angles() const { return euler_degrees_from_quat(rotation()); }
    void set_euler_angles(const glm::vec3& degrees) { set_rotation(quat_from_euler_degrees(degrees)); }
    glm::vec3 local_euler_angles() const { return euler_degrees_from_quat(local_rotation); }
    void set_local_euler_angles(const glm::vec3& d) { local_rotation = quat_from_euler_degrees(d); }
    glm::vec3 lossy_scale() const;
    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y
    void translate(const glm::vec3& local_delta);
    // Rotates by Euler degrees about the node's own axes.
    void rotate(const glm::vec3& degrees);
    void look_at(const glm::vec3& world_target);

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const;
    Component& add_component(std::unique_ptr<Component> component);
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        return static_cast<T&>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <typename T>
    T* find() const {
        for (const auto& c : components())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first component of that type; none is a content fault.
    template <typename T>
    T& get() const {
        if (T* t = find<T>()) return *t;
        missing_component(typeid(T).name());
    }
    template <typename T>
    T* find_in_children() const {
        if (T* t = find<T>()) return t;
        for (const auto& ch : children())
            if (T* t = ch->find_in_children<T>()) return t;
        return nullptr;
    }

protected:
    std::shared_ptr<ObjectToken>& token_slot() const override;

private:
    friend class Engine;
    friend class Scene;
    friend class MovedNodes;
    friend struct WorldMatrixPass;
    [[noreturn]] void missing_component(const char* type) const;
    void attach_to(Engine* engine);
    void propagate_active(bool parent_active);
    void wake_subtree();
    void mark_hierarchy(bool parent_active);
    void run_creation();
    void refresh_world() const;
    void mark_children_dirty();
    void update_world_subtree();
    // Brings the world matrices of the moved nodes and their subtrees up to date; empties the list.
    static void update_moved_world_matrices(MovedNodes& moved);
    void children_changed();
    std::vector<std::unique_ptr<Node>>& child_list();
    std::vector<std::unique_ptr<Component>>& component_list();
};

// What a node holds beside its transform: read when content, scripts or the engine's
// bookkeeping ask, not by the frame's transform work.
// Children and tag first: a walk of the tree by tag reads only the start of each.
struct NodeDetails {
    explicit NodeDetails(std::string n) : name(std::move(n)) {}
    std::vector<std::unique_ptr<Node>> children;
    std::string tag = "Untagged";
    std::string name;
    std::vector<std::unique_ptr<Component>> components;
    Engine* engine = nullptr;
    mutable std::shared_ptr<ObjectToken> token;
    bool pending_destroy = false;
    bool persistent = false;
};

inline const std::string& Node::name() const { return details_->name; }
inline void Node::set_name(std::string name) { details_->name = std::move(name); }
inline const std::string& Node::tag() const { return details_->tag; }
inline Engine* Node::engine() const { return details_->engine; }
inline const std::vector<std::unique_ptr<Node>>& Node::children() const { return details_->children; }
inline const std::vector<std::unique_ptr<Component>>& Node::components() const { return details_->components; }
inline std::vector<std::unique_ptr<Node>>& Node::child_list() { return details_->children; }
inline std::vector<std::unique_ptr<Component>>& Node::component_list() { return details_->components; }
inline bool Node::pending_destroy() const { return details_->pending_destroy; }
inline bool Node::persistent() const { return details_->persistent; }
inline void Node::children_changed() { has_children_ = !details_->children.empty(); }

// The two cache lines: everything the frame's transform work reads and writes.
static_assert(sizeof(Node) == 128, "a node's hot data is two cache lines");

inline void MovedNodes::add(Node& node) {
    if (size_ == capacity_) grow();
    node.moved_slot_ = static_cast<int>(size_);
    nodes_[size_++] = &node;
}

// The node a local value belongs to, from the value's place in the node. Node has virtual
// functions, so offsetof is only conditionally supported; GCC and Clang give the plain offset.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
template <TransformSlot Slot>
constexpr std::size_t transform_offset() {
    if constexpr (Slot == TransformSlot::rotation) return offsetof(Node, local_rotation);
    else if constexpr (Slot == TransformSlot::position) return offsetof(Node, local_position);
    else return offsetof(Node, local_scale);
}
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <typename V, TransformSlot Slot>
void TransformValue<V, Slot>::changed() {
    reinterpret_cast<Node*>(reinterpret_cast<char*>(this) - transform_offset<Slot>())->transform_changed();
}

}  // namespace engine
