#pragma once
// MeshCollider: the convex hull of `points` (node space, before scale), around `center`.
// With no points it is the hull of a unit box, so the node's scale gives its size.
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    Array<glm::vec3> points;

    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) const override;
    std::uint64_t shape_hash() const override;
};

}  // namespace engine
