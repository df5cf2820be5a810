#pragma once
// Turns about its own up axis at 50 degrees per second (scaled time).
#include "engine/core/Behaviour.h"

namespace game {

class SelfSpinner : public engine::Behaviour {
public:
    void update() override;
};

}  // namespace game
