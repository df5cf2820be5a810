/*
 * Turns the radius, total height and axis into a Bullet capsule, and digests the same three values
 * for change detection.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/BulletSlots.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(const glm::vec3& scale) const {
    // Out-of-range directions are clamped, so 5 acts as Z.
    const int axis = std::clamp(direction, 0, 2);
    const float along = scale[axis];
    // The cross-section must stay round, so the larger of the two sideways scales wins.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // Radius 0.5 and height 2 at scale 1 leave a straight part of 1; a height below 2r leaves 0, a
    // ball.
    const float r = std::max(std::abs(radius) * across, 0.001f);
    // Height counts the caps; Bullet wants the straight part between them.
    const float straight = std::max(std::abs(height) * along - 2.0f * r, 0.0f);
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

std::uint64_t CapsuleCollider::shape_hash() const {
    return hash_floats({radius, height, static_cast<float>(direction)});
}

AT_REGISTER(CapsuleCollider, s) {
    s.base<Collider>();
    s.field("radius", &CapsuleCollider::radius);
    s.field("height", &CapsuleCollider::height);
    s.field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
