#pragma once
// Guidance in the world, for a player who does not know the map yet:
//   GuidePointer     a big 3D arrow that floats above the truck, or the animal being walked,
//                    and points where the pointing arrow (ArrowTarget) points, its tip raised and
//                    its flat side turned to the camera, so that it reads from the chase camera.
//   WalkGoalMarkers  a pulsing ring and beacon on every goal zone of the level (the ramp, the
//                    pen entry) while an animal is being walked.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class FollowCamera;
}

namespace game {

class ArrowTarget;

// The one the player moves: the target of the follow camera while that camera is on (the
// animal walked), otherwise the truck.
const engine::Node* controlled_node(const engine::Node& truck, const engine::FollowCamera* follow_camera);

class GuidePointer : public engine::Behaviour {
public:
    engine::Ref<engine::Node> truck;
    engine::Ref<engine::FollowCamera> follow_camera;
    engine::Ref<ArrowTarget> arrow;  // unset: the arrow that started last
    float height = 3.3f;             // metres above the truck
    float walk_height = 2.6f;        // metres above a walked animal
    // How far the tip rises (rise over run): a goal straight ahead shows as an arrow pointing
    // up the screen, one to the left as an arrow pointing left, one behind as an arrow pointing
    // down, as seen from the chase camera behind the truck.
    float rise = 0.9f;

    void start() override;
    void late_update() override;

    // The goal the pointer aims at now, or nullptr (then the pointer hides).
    const engine::Node* goal() const;
};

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
    const std::vector<engine::Ref<engine::Node>>& markers() const { return copies_; }

private:
    std::vector<engine::Ref<engine::Node>> zones_;
    std::vector<engine::Ref<engine::Node>> copies_;
};

}  // namespace game
