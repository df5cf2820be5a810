#pragma once
// Internal to the physics layer: the Bullet objects behind bodies and colliders, and the
// conversions between GLM and Bullet. Scripts never include this.
#include "engine/core/Node.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 to_bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 to_glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat to_glm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Pose&) const = default;
};

inline Pose node_pose(const Node& n) { return {n.position(), n.rotation()}; }
inline btTransform to_bt(const Pose& p) { return btTransform(to_bt(p.rotation), to_bt(p.position)); }
inline Pose to_pose(const btTransform& t) { return {to_glm(t.getOrigin()), to_glm(t.getRotation())}; }

struct BodySlot;
struct ColliderSlot;

// The user pointer of every Bullet object the world adds: the body or collider it stands for.
struct ObjectOwner {
    BodySlot* body = nullptr;
    ColliderSlot* collider = nullptr;
};

struct BodySlot {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound of the solid members, or empty
    std::vector<ColliderSlot*> members;       // in compound child order
    ObjectOwner owner;
    int depth = 0;
    const Node* parent = nullptr;  // the node's parent when depth was taken
    bool in_world = false;
    bool needs_rebuild = true;
    bool configured = false;  // settings applied at least once
    // Settings as applied to Bullet.
    bool kinematic = false;
    float mass = 0.0f;
    float drag = 0.0f;
    float angular_drag = 0.0f;
    bool use_gravity = true;
    unsigned freeze = 0;
    Pose cached;                // node pose after the last sync
    bool moved_by_target = false;
    Pose target;                // kinematic move of this step
    glm::vec3 pre_velocity{0.0f};
};

struct ColliderSlot {
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    BodySlot* body = nullptr;  // owning body; nullptr when static
    bool placed = false;       // in Bullet, as a member or standalone
    bool member = false;       // a solid child of body->shape
    int child_index = -1;
    bool trigger = false;
    bool moved = false;  // a static collider that scripts moved: kinematic from then on
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> object;  // standalone: triggers on bodies, colliders without one
    ObjectOwner owner;
    std::uint64_t key = 0;     // shape digest with center and scale
    glm::vec3 scale{1.0f};
    Pose cached;               // world pose (standalone) or pose relative to the body (member)
    std::vector<std::pair<const Node*, const Node*>> chain;  // node and parent, up to the body
};

}  // namespace engine::physics_detail
