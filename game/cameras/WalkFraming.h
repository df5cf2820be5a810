#pragma once
// Keeps the walk camera's picture readable: after the follow camera has placed itself behind the
// walked animal, this turns it by the smallest angle (eased, a few degrees at most) that leaves
// both the animal and its goal's outline clear of every live on-screen control and of the minimap,
// so the goal never hides under a button or the map and the animal never behind a row of
// buttons. Sits on the follow camera's node after its FollowCamera, which it reads.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

namespace game {

class WalkGoalMarkers;

class WalkFraming : public engine::Behaviour {
public:
    engine::Ref<WalkGoalMarkers> goals;
    engine::Ref<engine::Node> minimap;  // the map's box counts as covered too
    engine::Array<engine::Ref<engine::Node>> ignore;  // controls shown for a moment only (first-time hints)
    float max_turn = 30.0f;  // degrees either way, up-down and sideways
    float step = 1.5f;       // degrees between the angles tried
    float ease = 3.0f;       // per second: how quickly the turn goes back to none once not needed
    float margin = 12.0f;    // window pixels kept clear round each box

    void late_update() override;

    // The turn in use now, degrees: x up-down, y sideways.
    glm::vec2 turn() const { return turn_; }

private:
    glm::vec2 turn_{0.0f};
    const engine::Node* framed_ = nullptr;  // the animal framed last frame
};

}  // namespace game
