#pragma once
// A component that takes part in every physics step from a layer above physics (the vehicle
// controller): called around each Bullet step, told when a body leaves the world and when
// the world itself goes.
class btRigidBody;

namespace engine {

class PhysicsWorld;

class StepParticipant {
public:
    virtual ~StepParticipant() = default;
    virtual void before_step(PhysicsWorld& world, float dt) = 0;
    virtual void after_step(PhysicsWorld& world, float dt) = 0;
    virtual void body_removed(btRigidBody& body) = 0;
    virtual void detach_world() = 0;
};

}  // namespace engine
