#pragma once
// Node: an object of a scene with a name, tag, active flag, transform, ordered children
// and components.
#include "engine/core/Component.h"
#include "engine/core/ContentFault.h"
#include "engine/core/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

// Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw), as level designers expect.
glm::quat quat_from_euler_degrees(const glm::vec3& degrees);
// Euler angles in degrees, each in [0, 360).
glm::vec3 euler_degrees_from_quat(const glm::quat& q);

class Node : public Object {
public:
    explicit Node(std::string name);
    ~Node() override;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activating runs the creation and enabling of the components it wakes inside this call.
    void set_active(bool active);

    Engine* engine() const { return engine_; }
    Node* parent() const { return parent_; }
    Node& root();
    std::size_t child_count() const { return children_.size(); }
    // The i-th child; an index out of range is a content fault.
    Node& child(long long i) const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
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
    bool pending_destroy() const { return pending_destroy_; }
    // A deep copy of this node, its children and their registered components (field values
    // copied; references into the copied subtree point at the copies). Not yet in a scene.
    std::unique_ptr<Node> clone() const;
    // A root node that survives scene loads.
    void mark_persistent();
    bool persistent() const { return persistent_; }

    // Transform: local values are stored, world values derived.
    glm::vec3 local_position{0.0f};
    glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale{1.0f};

    glm::mat4 local_matrix() const;
    glm::mat4 world_matrix() const;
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
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component& add_component(std::unique_ptr<Component> component);
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        return static_cast<T&>(add_component(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <typename T>
    T* find() const {
        for (const auto& c : components_)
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
        for (const auto& ch : children_)
            if (T* t = ch->find_in_children<T>()) return t;
        return nullptr;
    }

private:
    friend class Engine;
    friend class Scene;
    [[noreturn]] void missing_component(const char* type) const;
    void attach_to(Engine* engine);
    void propagate_active(bool parent_active);
    void wake_subtree();
    void mark_hierarchy(bool parent_active);
    void run_creation();

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool pending_destroy_ = false;
    bool persistent_ = false;
    Engine* engine_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
