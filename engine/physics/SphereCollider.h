#pragma once
// SphereCollider: a sphere of `radius` around `center`; the largest axis of the node's
// scale scales the radius.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) const override;
    std::uint64_t shape_hash() const override;
};

}  // namespace engine
