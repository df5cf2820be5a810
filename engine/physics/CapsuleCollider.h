#pragma once
// CapsuleCollider: a capsule of `radius` and total `height` (caps included) along the
// node's axis `direction` (0 = X, 1 = Y, 2 = Z), around `center`.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) const override;
    std::uint64_t shape_hash() const override;
};

}  // namespace engine
