#pragma once
// Spins about the world vertical at 100 degrees per second, keeping its tilt. Scaled frame
// time: it stands still while the game is paused.
#include "engine/core/Behaviour.h"

#include <glm/glm.hpp>

namespace game {

class WorldSpinner : public engine::Behaviour {
public:
    glm::vec3 angle{0.0f};
    void start() override;
    void update() override;
};

}  // namespace game
