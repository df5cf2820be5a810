/*
 * Builds the Bullet sphere for a collider and hashes its radius.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/BulletSlots.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(const glm::vec3& scale) const {
    const float s = std::max({scale.x, scale.y, scale.z});
    // Radius 0.5 at scale (1, 2, 3) gives 1.5; the floor keeps a zero radius from making an empty
    // shape.
    return std::make_unique<btSphereShape>(std::max(std::abs(radius) * s, 0.001f));
}

std::uint64_t SphereCollider::shape_hash() const { return hash_floats({radius}); }

AT_REGISTER(SphereCollider, s) {
    s.base<Collider>();
    s.field("radius", &SphereCollider::radius);
}

}  // namespace engine
