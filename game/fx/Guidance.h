#pragma once
// Guidance in the world, for a player who does not know the map yet: WalkGoalMarkers puts a
// pulsing ring and beacon on every goal zone of the level (the ramp, the pen entry) while an
// animal is being walked. (The floating pointer is game/hud/GuidePointer.)
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class FollowCamera;
}

namespace game {

// The one the player moves: the target of the follow camera while that camera is on (the
// animal walked), otherwise the truck.
const engine::Node* controlled_node(const engine::Node& truck, const engine::FollowCamera* follow_camera);

class WalkGoalMarkers : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> walking;  // a walk is on while one of them is active
    engine::Array<std::string> goal_types;             // the zones' script names
    engine::Ref<engine::Node> marker;                  // the template, inactive
    float pulse = 1.4f;                                // pulses per second

    void start() override;
    void update() override;

    // The markers shown now, one per goal zone active in the level.
    int shown() const;
    // The shown marker nearest to `from`, or nullptr when none is shown.
    const engine::Node* nearest(const glm::vec3& from) const;
    const std::vector<engine::Ref<engine::Node>>& markers() const { return copies_; }

private:
    std::vector<engine::Ref<engine::Node>> zones_;
    std::vector<engine::Ref<engine::Node>> copies_;
};

}  // namespace game
