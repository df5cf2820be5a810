#pragma once
// A big 3D arrow that floats above the truck, or above the animal being walked, and shows the
// way to the goal that the pointing arrow (ArrowTarget) aims at. While the truck drives and a
// minimap is set, it points at the place `lead` metres further along the minimap's road route,
// so it says "turn here" at junctions instead of pointing across fields and houses; while an
// animal walks it looks a few metres along the animal's way round fences to the pen's opening;
// without a minimap it points straight at the goal. While an animal walks and
// a goal zone is marked (the ramp, the pen), the nearest marked zone is the goal. Its tip is raised and its
// flat side turned to the camera, so a goal ahead reads as an arrow pointing up the screen from
// the chase camera behind the truck.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>

#include <optional>

namespace engine {
class FollowCamera;
}

namespace game {

class ArrowTarget;
class Minimap;
class WalkGoalMarkers;

class GuidePointer : public engine::Behaviour {
public:
    engine::Ref<engine::Node> truck;
    engine::Ref<engine::FollowCamera> follow_camera;
    engine::Ref<ArrowTarget> arrow;  // unset: the arrow that started last
    engine::Ref<Minimap> minimap;    // optional: the road route to follow while driving
    engine::Ref<WalkGoalMarkers> walk_goals;  // optional: while walking, the nearest marked zone
    float height = 3.3f;             // metres above the truck
    float walk_height = 2.6f;        // metres above a walked animal, at least
    float walk_clearance = 0.9f;     // metres above the top of the animal as drawn
    float walk_scale = 0.65f;        // smaller over an animal: the follow camera is close
    float lead = 30.0f;              // metres along the route the arrow looks ahead
    float walk_lead = 3.0f;          // the same along an animal's way round fences
    float rise = 0.9f;               // how far the tip rises (rise over run)
    // Its children hide while the camera is closer than this, so it never fills the view.
    float clear_near = 3.0f;
    // Seen from the cab: this far ahead of the driver's eye, this high above it, this size.
    float cab_ahead = 9.0f;
    float cab_above = 0.5f;
    float cab_scale = 0.5f;

    void start() override;
    void late_update() override;

    // The goal the pointer leads to now, or nullptr (then it keeps its last direction).
    const engine::Node* goal() const;
    // The place on the ground it points at this frame, if any.
    std::optional<glm::vec2> aim() const;
};

}  // namespace game
