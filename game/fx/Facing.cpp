#include "game/fx/Facing.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

void face(engine::Node& node, const engine::Node& target) {
    glm::vec3 dir = target.position() - node.position();
    if (glm::length(dir) < 1e-5f) return;
    dir = glm::normalize(dir);
    // Straight up or down has no heading: keep the current one.
    if (std::abs(glm::dot(dir, glm::vec3(0, 1, 0))) > 0.9999f) return;
    node.set_rotation(glm::quatLookAtLH(dir, glm::vec3(0, 1, 0)));
}

}  // namespace game
