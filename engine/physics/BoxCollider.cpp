/*
 * Builds a Bullet box from the scaled size and digests that size for change detection.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/BulletSlots.h"

namespace engine {

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(const glm::vec3& scale) const {
    // Bullet takes half extents: size (2, 0, 1) at scale 1 gives (1, 0.001, 0.5).
    const glm::vec3 half = glm::max(glm::abs(size) * scale * 0.5f, glm::vec3(0.001f));
    return std::make_unique<btBoxShape>(physics_detail::to_bt(half));
}

std::uint64_t BoxCollider::shape_hash() const { return hash_floats({size.x, size.y, size.z}); }

AT_REGISTER(BoxCollider, s) {
    s.base<Collider>();
    s.field("size", &BoxCollider::size);
}

}  // namespace engine
