#pragma once
// PhysicsWorld: the Bullet world of one engine (gravity 9.81 m/s² down the Y axis). In each
// physics step (0.02 s, one Bullet step) it
//   1. pushes poses into Bullet: kinematic bodies, nodes that scripts moved, colliders on
//      child nodes of bodies;
//   2. steps the simulation (vehicles read their input here);
//   3. pulls dynamic bodies' poses into their nodes (world pose, parent kept);
//   4. compares the touching collider pairs with the last step's and sends trigger
//      enter / stay / exit and collision enter messages.
//
// A pair counts when one side is a trigger and either side has a body (or is a static
// collider that scripts have moved), or when both are solid and one side is a dynamic
// body. Trigger messages go to the components on each collider's node and on its body's
// node, with the other collider; collision enter messages likewise with a Collision.
// Disabling a collider or deactivating its node sends the exits at once; destroying it
// sends them to the other side. Every body stays awake, so resting bodies keep reporting.
#include "engine/core/System.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class Collider;
class Node;
class Rigidbody;
class StepParticipant;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    Node& node() const;             // the collider's node
    Rigidbody* rigidbody() const;   // the collider's body, if any
};

class PhysicsWorld : public System {
public:
    static constexpr float kGravity = 9.81f;
    // Contact points closer than this count as touching.
    static constexpr float kTouchDistance = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void physics_step(double step) override;

    // The nearest collider along the ray within max_distance. Triggers count only when
    // asked; colliders on `ignore` and its descendants never count.
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance,
                                      bool hit_triggers = false, const Node* ignore = nullptr);

    std::uint64_t step_count() const;
    std::size_t touching_pair_count() const;
    std::size_t body_count() const;
    std::size_t collider_count() const;

    // Used by the physics components.
    enum class Removal { Normal, Destroy, Silent };
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider, Removal how);
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    // Participants (vehicles) are called around each step; see StepParticipant.
    void add_participant(StepParticipant& participant);
    void remove_participant(StepParticipant& participant);
    btDiscreteDynamicsWorld& bullet_world();
    // The Bullet body of a registered Rigidbody, built and in the world (nullptr otherwise).
    btRigidBody* bullet_body(const Rigidbody& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
