#pragma once
// The minimap in a corner of the driving screen: the roads around the player, the player (the
// truck, or the animal being walked), the goal the pointing arrow aims at, the way there along
// the roads, and the length of that way.
//
// The goal is the pointing arrow's goal; while an animal is walked to a marked zone (the ramp, the
// pen), the nearest marked zone. Minimap (the logic) reads the road pieces once at start-up and
// works out the way every frame; MinimapView (on the same node) draws it, heading up: the player always points to the
// top of the map, so "up" on the map is "forward" on the screen.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiElement.h"
#include "game/hud/RoadMap.h"
#include "game/hud/WalkWay.h"

#include <glm/glm.hpp>

#include <span>
#include <string>
#include <vector>

namespace engine {
class FollowCamera;
class Text;
}  // namespace engine

namespace game {

class ArrowTarget;
class WalkGoalMarkers;

class Minimap : public engine::Behaviour {
public:
    engine::Ref<engine::Node> roads;                  // the parent of the road pieces
    engine::Ref<engine::Node> player;                 // the truck
    engine::Ref<engine::FollowCamera> follow_camera;  // while it is on, its target is the one walked
    engine::Ref<ArrowTarget> arrow;                   // the pointing arrow; unset: the last one started
    engine::Ref<WalkGoalMarkers> walk_goals;          // while walking, the nearest marked zone is the goal
    engine::Ref<engine::Text> distance_text;
    float radius = 150.0f;  // metres from the middle of the map to its edge
    // A metre off the road counts this many on it when the way is chosen: high enough that the
    // way keeps to the roads rather than cutting across fields into hedges and fences.
    float off_road = 5.0f;
    // What an animal walks on rather than round (the truck's ramp).
    engine::Array<engine::Ref<engine::Node>> walkable;
    // A sudden change of the way's length for the same goal (another road chosen) is shown over
    // this long, so the readout eases from the old length to the new one instead of jumping.
    float ease_seconds = 1.0f;
    float ease_jump = 3.0f;  // m in one frame that count as a change of way, not progress
    float rebuild_seconds = 0.5f;  // how often a walk's way is worked out again

    void start() override;
    void update() override;

    // What update worked out, for the view and for tests.
    const RoadMap& road_map() const { return map_; }
    const RoadMap::Route& route() const { return route_; }
    bool has_goal() const { return has_goal_; }
    glm::vec2 centre() const { return centre_; }
    glm::vec2 heading() const { return heading_; }  // unit, the player's forward on the ground
    glm::vec2 truck() const { return truck_; }
    bool walking() const { return walking_; }
    const engine::Node* goal() const { return goal_; }
    // The place `metres` along the route from the player (the goal when the route is shorter).
    glm::vec2 lead_point(float metres) const;
    // The length the readout shows: the route's, eased after a change of way.
    float shown_length() const { return shown_length_; }
    // The walked animal's way round what is solid, as last worked out.
    const WalkWay& walk_way() const { return way_; }

    // "85 m", "1.2 km".
    static std::string distance_label(float metres);

private:
    void walk_route(const engine::Node& truck, const engine::Node& goal, const engine::Node* zone);
    void ease_length(const engine::Node* destination);

    RoadMap map_;
    WalkWay way_;
    const engine::Node* way_goal_ = nullptr;
    double way_built_at_ = 0.0;
    const engine::Node* eased_goal_ = nullptr;
    const engine::Node* eased_focus_ = nullptr;
    float shown_length_ = 0.0f;
    float ease_rate_ = 0.0f;  // m/s while easing, 0 when the readout shows the route's length
    RoadMap::Route route_;
    bool has_goal_ = false;
    const engine::Node* goal_ = nullptr;
    bool walking_ = false;
    glm::vec2 centre_{0.0f};
    glm::vec2 heading_{0.0f, 1.0f};
    glm::vec2 truck_{0.0f};
};

class MinimapView : public engine::UiElement {
public:
    glm::vec4 background{0.07f, 0.11f, 0.2f, 0.78f};
    glm::vec4 road_color{0.62f, 0.66f, 0.72f, 1.0f};
    glm::vec4 route_color{1.0f, 0.8f, 0.15f, 1.0f};
    glm::vec4 goal_color{1.0f, 0.3f, 0.2f, 1.0f};
    glm::vec4 player_color{1.0f, 1.0f, 1.0f, 1.0f};

    void draw(engine::UiDrawContext& ctx, const engine::UiBox& box) override;
    bool raycast_target() const override { return false; }

private:
    std::vector<engine::UiBox> squares_;  // one line's squares, reused frame to frame
};

// Squares of one colour, drawn in order. A run of opaque squares that overlap along a row (the
// same top and bottom) or a column (the same left and right) goes out as the one rectangle
// they cover together: the same pixels in one quad (a road straight ahead on the map is one
// quad, not dozens). Translucent squares stay apart, since their overlaps show.
void fill_squares(engine::UiDrawContext& ctx, std::span<const engine::UiBox> squares, const glm::vec4& color);

}  // namespace game
