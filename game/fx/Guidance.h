#pragma once
// Guidance in the world, for a player who does not know the map yet: WalkGoalMarkers puts a
// pulsing outline (the zone's own: where the zone takes the animal) and a beacon on every goal
// zone of the level (the ramp, the pen entry) while an animal is being walked. A zone on the
// truck's bed is reached up the ramp, so while the ramp is down the way leads to the ramp's foot
// first (nearest() gives the foot), while its outline is drawn on the bed where the zone takes
// the animal. (The floating pointer is game/hud/GuidePointer.)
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
    // Optional: a point at the foot of the truck's ramp, child of the ramp that follows the truck;
    // the ramp is down while it is active.
    engine::Ref<engine::Node> ramp_foot;
    float bed_reach = 4.0f;    // m from the truck: a zone this close lies on its bed
    float foot_radius = 1.6f;  // m: an animal this close to the foot heads up the ramp
    float ramp_half_width = 0.9f;  // m either side of the ramp's line that count as on it
    // The tall parts of a marker (children named Beam and Chevron) hide while the camera is this
    // close to it, so a walk that passes the marker never looks through a pole.
    float clear_near = 5.0f;
    // The marker's Ring is the zone's outline as the zone takes an animal (its box seen from
    // above), with a darker Inner this far inside it.
    float rim = 0.25f;

    void start() override;
    void update() override;

    // The markers shown now, one per goal zone active in the level.
    int shown() const;
    // Where an animal at `from` heads now: the shown marker nearest to it, or nullptr when none is
    // shown. For a zone on the bed that is the ramp's foot, until the animal is at the foot or on
    // the ramp; then the zone.
    const engine::Node* nearest(const glm::vec3& from) const;
    const std::vector<engine::Ref<engine::Node>>& markers() const { return copies_; }
    // The zone a goal given by nearest() stands for: the goal itself when it is a zone, the
    // zone it marks when it is a shown marker.
    const engine::Node* zone_for(const engine::Node* goal) const;
    // The foot of the lowered ramp when `zone` lies on the truck's bed, otherwise nullptr.
    const engine::Node* foot_for(const engine::Node& zone) const;

private:
    void outline(engine::Node& copy, const engine::Node* zone) const;

    glm::vec2 ring_size_{3.4f, 3.4f};  // the template's, for a zone without a box
    std::vector<engine::Ref<engine::Node>> zones_;
    std::vector<engine::Ref<engine::Node>> copies_;
    std::vector<engine::Ref<engine::Node>> marked_;  // the zone each shown copy stands for
};

}  // namespace game
