#pragma once
// Turns a UI image in its plane at `speed` degrees per second (scaled time).
#include "engine/core/Behaviour.h"

namespace game {

class ImageSpinner : public engine::Behaviour {
public:
    int speed = 0;
    void update() override;
};

}  // namespace game
