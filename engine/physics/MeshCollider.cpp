/*
 * Builds a convex hull from the scaled points, or from a unit box when there are none, and digests
 * the points.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/BulletSlots.h"

namespace engine {

namespace {
constexpr float kHullMargin = 0.01f;
}

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(const glm::vec3& scale) const {
    auto hull = std::make_unique<btConvexHullShape>();
    if (points.empty()) {
        // Each bit of i picks the sign on one axis: i = 5 gives (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            hull->addPoint(physics_detail::to_bt(corner * scale), false);
        }
    } else {
        for (const glm::vec3& p : points) hull->addPoint(physics_detail::to_bt(p * scale), false);
    }
    // Points were added without updating the bounds, so they are computed once here.
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    return hull;
}

std::uint64_t MeshCollider::shape_hash() const {
    std::uint64_t h = hash_floats({static_cast<float>(points.size())});
    // Chained mixing makes the order of points count too.
    for (const glm::vec3& p : points) h = mix(mix(mix(h, p.x), p.y), p.z);
    return h;
}

AT_REGISTER(MeshCollider, s) {
    s.base<Collider>();
    s.field("points", &MeshCollider::points);
}

}  // namespace engine
