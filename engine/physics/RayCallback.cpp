/*
 * Finds the nearest hit along a ray, testing box objects with its own arithmetic and leaving other
 * shapes to Bullet. Bullet asks needsCollision about a candidate object first; boxes are settled
 * there through ray_box and take, while hits on other shapes arrive in addSingleResult. Both
 * routes update the same closest-hit fields, so the nearest hit wins whichever route found it.
 */
#include "engine/physics/RayCallback.h"

#include <cmath>

namespace engine::physics_detail {

bool ray_box(const btTransform& box_pose, const btVector3& half, const btVector3& from, const btVector3& to,
             btScalar& fraction, btVector3& normal) {
    const btTransform inv = box_pose.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv * to - o;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing by d would blow up, so the ray either misses
        // outright or this axis sets no limit.
        if (std::abs(d[i]) < btScalar(1e-9)) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        // With half 1, o = -3 and d = 4, t0 is 0.5 and t1 is 1: entry halfway along the segment,
        // through the lower face.
        btScalar t0 = (-half[i] - o[i]) / d[i];
        btScalar t1 = (half[i] - o[i]) / d[i];
        btScalar s = -1;  // moving up the axis, the ray comes in through the lower face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
    }
    // A ray starting inside the box does not hit it, as with Bullet's own shapes.
    if (axis < 0 || enter > leave || enter <= 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = box_pose.getBasis() * n;
    return true;
}

bool ClosestRay::needsCollision(btBroadphaseProxy* proxy) const {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!accepts(*obj)) return false;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
    btScalar f;
    btVector3 n;
    const auto* box = static_cast<const btBoxShape*>(shape);
    if (ray_box(obj->getWorldTransform(), box->getHalfExtentsWithMargin(), m_rayFromWorld, m_rayToWorld, f, n) &&
        f < m_closestHitFraction)
        const_cast<ClosestRay*>(this)->take(*obj, f, n, -1);
    return false;  // handled here
}

btScalar ClosestRay::addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) {
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
}

void ClosestRay::take(const btCollisionObject& object, btScalar fraction, const btVector3& normal, int part) {
    // Later candidates are compared with this fraction, so a farther box can no longer replace the
    // hit.
    m_closestHitFraction = fraction;
    m_collisionObject = &object;
    m_hitNormalWorld = normal;
    m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
    child = part;
}

}  // namespace engine::physics_detail
