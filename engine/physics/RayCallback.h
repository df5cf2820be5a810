#pragma once
// Internal to the physics layer: the closest-hit ray query used by raycasts and wheels.
// Bullet's ray casts against convex shapes drift by centimetres on large boxes (or miss
// them), and level floors are large boxes; box objects are therefore intersected exactly
// here, everything else by Bullet.
#include "engine/physics/BulletSlots.h"

namespace engine::physics_detail {

class ClosestRay : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    // Whether an object may be hit at all.
    virtual bool accepts(const btCollisionObject& object) const = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override;

    int child = -1;  // the child of a compound shape that was hit

private:
    void take(const btCollisionObject& object, btScalar fraction, const btVector3& normal, int part);
};

// The entry of the segment from..to into the box (object space), as a fraction of its length.
bool ray_box(const btTransform& box_pose, const btVector3& half_extents, const btVector3& from, const btVector3& to,
             btScalar& fraction, btVector3& normal);

}  // namespace engine::physics_detail
