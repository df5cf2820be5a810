#pragma once
// The truck's side of a mission ("playerscript"): picks the campaign's animal panel, parks in
// a bay until the gauge fills and hands control to the animal, completes the level at the
// finish zone and fails it on a fatal obstacle or (2 seconds later) a traffic crash. Trigger
// and collision handling keeps working while the component is disabled. It plays the mission
// of the Gameplay flow it is given ("mission"); in the herd mission its panels are the herd's
// own, named in content beside the campaigns' ones.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/missions/BayFit.h"
#include "game/missions/GameplayFlow.h"
#include "game/state/CurrentMission.h"

#include <vector>

namespace engine {
class Image;
class Animator;
}  // namespace engine

namespace game {

struct ControlNodes;

class MissionTruck : public engine::Behaviour {
public:
    engine::Ref<engine::Image> gauge;        // the parking gauge, fill 0..1
    engine::Ref<engine::Node> animal_back;   // the back button shown while an animal walks
    engine::Ref<engine::Node> animal;        // the animal the hand-over gives control to
    engine::Ref<engine::Node> driving_camera;
    engine::Ref<engine::Node> follow_camera;
    engine::Ref<engine::Node> truck_controls;
    engine::Ref<engine::Node> animal_controls;  // the campaign's panel, picked when created
    engine::Ref<engine::Node> next_goal_marker;
    engine::Ref<engine::Node> level_complete;
    engine::Ref<engine::Node> level_fail;
    engine::Ref<engine::Node> herd;          // the node named "Animals" as last looked up
    engine::Ref<engine::Node> lion_marker_spot;
    engine::Ref<engine::Node> horse_controls;
    engine::Ref<engine::Node> lion_controls;
    engine::Ref<engine::Node> sheep_controls;
    engine::Ref<engine::Node> cow_controls;
    engine::Ref<engine::Node> deer_controls;
    engine::Ref<engine::Node> dog_controls;
    engine::Ref<engine::Animator> cage_door;
    engine::Ref<engine::Node> gauge_frame;
    engine::Ref<engine::Node> truck_back;    // the truck's back button, hidden at the hand-over
    engine::Ref<GameplayFlow> flow;          // what the scene plays
    // The herd mission's own panels: when the scene plays the herd mission they become
    // level_complete, level_fail and the animal panel at creation.
    engine::Ref<engine::Node> herd_level_complete;
    engine::Ref<engine::Node> herd_level_fail;
    engine::Ref<engine::Node> herd_animal_controls;

    void awake() override;
    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_collision_enter(engine::Collision& collision) override;

    // The hand-over's nodes, for the zones that give control back to the truck.
    ControlNodes control_nodes();

    // How the truck stood on the bay it touched in the latest physics step (Outside when it
    // touched none), and that bay: what the bay hint shows and the autopilot parks by.
    BayFit bay_reading() const;
    engine::Node* bay_in_reach() const;

private:
    engine::Routine aim_at_first_animal();
    engine::Routine fail_after_crash();
    void hold_in_bay(engine::Node& bay);
    void hand_over_to_animal();
    void parking_bay_step(engine::Node& bay);
    void bay_follow_up();
    void herd_bay_step(engine::Node& bay);
    bool take_first_animal();
    void finish();
    bool herd_bay_done(const engine::Node& bay) const;
    bool stands_in_bay(engine::Node& bay);
    std::vector<engine::Ref<engine::Node>> herd_bays_done_;  // a "park1" bay hands over once
    CurrentMission mission_;
    engine::Ref<engine::Node> held_bay_;   // the bay the truck is held in until the hand-over
    engine::Ref<engine::Node> read_bay_;   // the bay of the latest reading
    BayFit reading_ = BayFit::Outside;
    double reading_time_ = -1.0;
    int lion_level_ = 0;  // the lion campaign's chosen level: it decides marker and door everywhere
};

}  // namespace game
