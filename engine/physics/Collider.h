#pragma once
// Collider: the common base of the shapes that take part in physics. A collider belongs to
// the Rigidbody on its own node or on its nearest ancestor (the body's compound shape);
// without one it is static. A trigger reports overlaps and pushes nothing. The node's scale
// applies to the shape. The collider takes part while it is enabled and its node active.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

class btCollisionShape;

namespace engine {

class Node;
class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
}

// A solid contact as a collision enter message sees it, from the receiver's side.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Node* node = nullptr;            // the other collider's body node, or its own node when static
    Rigidbody* rigidbody = nullptr;  // the other collider's body; nullptr when static
    glm::vec3 point{0.0f};           // a contact point in world space
    glm::vec3 relative_velocity{0.0f};  // receiver's velocity minus the other's, before the step

    bool compare_tag(std::string_view tag) const;
};

class Collider : public Component {
public:
    ~Collider() override;

    glm::vec3 center{0.0f};  // shape offset in the node's local space
    bool is_trigger = false;

    // The body this collider belongs to (own node or nearest ancestor), if any.
    Rigidbody* attached_rigidbody() const;

    void on_enable() override;
    void on_disable() override;

    // The shape in the node's space, scaled by the node's world scale (center not applied).
    virtual std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) const = 0;
    // A digest of the values the shape is built from; a change rebuilds the shape.
    virtual std::uint64_t shape_hash() const = 0;

protected:
    static std::uint64_t mix(std::uint64_t h, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (h ^ bits) * 1099511628211ull;
    }
    static std::uint64_t hash_floats(std::initializer_list<float> values) {
        std::uint64_t h = 14695981039346656037ull;
        for (float v : values) h = mix(h, v);
        return h;
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while registered
    physics_detail::ColliderSlot* slot_ = nullptr;
};

}  // namespace engine
