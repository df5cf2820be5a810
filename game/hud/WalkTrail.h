#pragma once
// Chevrons on the ground ahead of a walked animal, along its way to the goal zone (the minimap's
// walk route): they flow towards the goal, so the way out of a pen, the gap in a fence and the
// turn round a corner are marked where the animal stands, not only on the minimap.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class FollowCamera;
}

namespace game {

class Minimap;

class WalkTrail : public engine::Behaviour {
public:
    engine::Ref<Minimap> minimap;
    engine::Ref<engine::FollowCamera> follow_camera;  // its target is the animal walked
    engine::Ref<engine::Node> chevron;                // the template, inactive; points along +z
    int count = 5;
    float first = 1.5f;    // m along the way from the animal to the first chevron
    float spacing = 2.2f;  // m between chevrons
    float flow = 1.6f;     // m/s the chevrons move on towards the goal
    float lift = 0.06f;    // m above the animal's feet

    void start() override;
    void late_update() override;

    // The chevrons on show now.
    int shown() const;
    const std::vector<engine::Ref<engine::Node>>& chevrons() const { return copies_; }

private:
    std::vector<engine::Ref<engine::Node>> copies_;
};

}  // namespace game
