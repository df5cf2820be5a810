#pragma once
// BoxCollider: a box of `size` (full edge lengths) around `center`, in the node's space.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    std::unique_ptr<btCollisionShape> make_shape(const glm::vec3& scale) const override;
    std::uint64_t shape_hash() const override;
};

}  // namespace engine
