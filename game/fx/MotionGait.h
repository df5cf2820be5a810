#pragma once
// MotionGait: an animal with no walking controller (the helicopter's animals) walks while it
// moves and stands while it does not: it cross-fades its Animation to `walk_clip` while its
// node goes faster than `min_speed` (m/s, across the ground; carried under the helicopter its
// legs paddle), and back to `idle_clip` a moment after it stops.
#include "engine/core/Behaviour.h"

#include <glm/glm.hpp>

#include <string>

namespace game {

class MotionGait : public engine::Behaviour {
public:
    std::string walk_clip = "Walk";
    std::string idle_clip = "Idle";
    float min_speed = 0.4f;
    float settle_seconds = 0.4f;  // how long it must stand still before it idles

    void start() override;
    void update() override;

    bool walking() const { return walking_; }

private:
    glm::vec3 last_{0.0f};
    float still_for_ = 0.0f;
    bool walking_ = false;
};

}  // namespace game
