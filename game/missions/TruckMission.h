#pragma once
// The base of the truck campaigns' mission scripts (sheep, cow, deer, dog, lion; the horse
// script fits the same shape). At start-up it activates the chosen level's node, puts the truck
// on that level's spawn point and runs the level's row of the campaign's table; during play it
// forwards the animal panel's action buttons to the animal in `acting_animal`.
//
// A campaign is one subclass that keeps only what is its own:
//   - its nodes, as NodeRef members the table's steps name by member pointer;
//   - its level table: kLevelsPerCampaign rows, each a list of steps run in order;
//   - the content names of the shared fields and operations (TruckMissionNames) and of its
//     own fields, registered with register_truck_mission().
//
//   class SheepMission : public TruckMission {
//       NodeRef market_sheep;
//       void run_level(int level) override { run_level_row(*this, kTable, level); }
//   };
//
// The chosen level is the campaign's level in the mission of the Gameplay flow the script is
// given ("mission"), taken once when the script is created. A level with no level node (0
// when never chosen, below 1, or past the last child of `levels`) stops the set-up with one
// warning line: no level node, no text, no countdown. A level node past the table's rows is
// activated and the truck placed on its spawn, and no row runs.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/render/FollowCamera.h"
#include "game/fx/ArrowTarget.h"
#include "game/hud/DialogueBar.h"
#include "game/hud/Timers.h"
#include "game/missions/GameplayFlow.h"
#include "game/state/CurrentMission.h"

#include <array>
#include <string_view>
#include <vector>

namespace game {

class WalkingAnimal;

using NodeRef = engine::Ref<engine::Node>;

// The content names of the shared fields and operations that differ between campaigns.
struct TruckMissionNames {
    const char* animal_controls;
    const char* truck_controls;
    const char* driving_camera;
    const char* follow_camera;
    const char* rear_up;  // the rear-up button's operation
    const char* kick;     // the kick button's operation
};

class TruckMission : public engine::Behaviour {
public:
    NodeRef levels;  // child i is the node of level i + 1; child 0 of a level node is its spawn
    NodeRef truck;   // carries MissionTruck and a rigid body
    engine::Ref<DialogueBar> dialogue;
    engine::Ref<MissionCountdown> countdown;
    engine::Ref<ArrowTarget> pointer;
    engine::Array<NodeRef> pointer_goals;
    NodeRef animal_controls;   // the on-screen panel for walking an animal
    NodeRef truck_controls;    // the on-screen panel for driving the truck
    NodeRef driving_camera;
    engine::Ref<engine::FollowCamera> follow_camera;
    NodeRef animal_back;       // shown a moment after an animal takes control
    NodeRef truck_back;        // hidden when an animal takes control
    NodeRef acting_animal;     // the animal the action buttons drive; set per level
    engine::Ref<GameplayFlow> flow;  // what the scene plays

    void awake() override;
    void start() override;

    // Runs the chosen level's row (content: "_textoflevel").
    void set_up_level();
    // The action buttons; a campaign whose buttons lock after a press overrides them.
    virtual void rear_up();
    virtual void kick();
    virtual void idle();
    void show_animal_back();  // content: "waitforback", scheduled by name

    int level() const { return level_; }  // this campaign's chosen level

protected:
    TruckMission(AnimalMode campaign, bool resets_time_scale) : campaign_(campaign), resets_time_scale_(resets_time_scale) {}
    // Runs the steps of one level, 1 to kLevelsPerCampaign.
    virtual void run_level(int level) = 0;

private:
    AnimalMode campaign_;
    bool resets_time_scale_;
    int level_ = 0;
};

// --- level tables ---------------------------------------------------------------------------------

enum class StepOp {
    Show,            // dialogue text, countdown minutes and (unless kept) seconds
    Say,             // dialogue text only
    Countdown,       // countdown minutes and (unless kept) seconds only
    Point,           // the pointer's goal becomes pointer_goals[index]
    HidePointer,     // deactivate the pointer's node
    Follow,          // the follow camera's target becomes X
    FollowOn,        // activate the follow camera's node
    Act,             // the action buttons now drive X
    FreezeTruck,     // truck script off and truck body kinematic
    TruckScriptOff,  // truck script off only
    ScriptOff,       // disable the MissionTruck on X (a campaign whose truck script sits elsewhere)
    Kinematic,       // make X's body kinematic
    AnimalControls,  // truck control set off, animal control set on
    CameraOff,       // deactivate the driving camera
    Walk,            // enable X's walking controller
    Release,         // X steps off the truck as a walkable body (see release_animal)
    BackAfter,       // schedule show_animal_back after `delay` seconds of scaled time
    Schedule,        // schedule the script's operation named `text` after `delay` seconds
    Activate,        // activate X
    Deactivate,      // deactivate X
    TruckKinematic,  // make the truck's body kinematic
    MakeDynamic,     // make X's body non-kinematic
    AnimatorOff,     // disable X's Animator
    OpenDoor,        // enable X's Animator and set "doorOpen" to true
    Own,             // a campaign's own step: `own` on the script
};

struct StepArgs {
    StepOp op = StepOp::Show;
    std::string_view text{};
    int minutes = 0;
    int seconds = -1;  // -1: the countdown keeps its seconds
    int index = 0;
    double delay = 0.0;
    // Release: where X's mesh collider sits, as child indices from X (-1 ends the path).
    std::array<int, 2> collider{0, -1};
};

// Runs one step; `x` is the script's node the step acts on, or null.
void run_step(TruckMission& script, const StepArgs& step, NodeRef* x);

template <class S>
struct LevelStep {
    StepArgs args;
    NodeRef S::*node = nullptr;
    void (S::*own)() = nullptr;
};

template <class S>
using LevelTable = std::array<std::vector<LevelStep<S>>, kLevelsPerCampaign>;

// The constructors a campaign's rows are written with.
template <class S>
struct Steps {
    using Node = NodeRef S::*;
    using Step = LevelStep<S>;

    static Step show(std::string_view text, int minutes, int seconds) {
        return {{.op = StepOp::Show, .text = text, .minutes = minutes, .seconds = seconds}};
    }
    static Step show_minutes(std::string_view text, int minutes) {
        return {{.op = StepOp::Show, .text = text, .minutes = minutes, .seconds = -1}};
    }
    static Step say(std::string_view text) { return {{.op = StepOp::Say, .text = text}}; }
    static Step countdown(int minutes, int seconds) {
        return {{.op = StepOp::Countdown, .minutes = minutes, .seconds = seconds}};
    }
    static Step point(int k) { return {{.op = StepOp::Point, .index = k}}; }
    static Step hide_pointer() { return {{.op = StepOp::HidePointer}}; }
    static Step follow(Node x) { return {{.op = StepOp::Follow}, x}; }
    static Step follow_on() { return {{.op = StepOp::FollowOn}}; }
    static Step act(Node x) { return {{.op = StepOp::Act}, x}; }
    static Step freeze_truck() { return {{.op = StepOp::FreezeTruck}}; }
    static Step truck_script_off() { return {{.op = StepOp::TruckScriptOff}}; }
    static Step script_off(Node x) { return {{.op = StepOp::ScriptOff}, x}; }
    static Step kinematic(Node x) { return {{.op = StepOp::Kinematic}, x}; }
    static Step animal_controls() { return {{.op = StepOp::AnimalControls}}; }
    static Step camera_off() { return {{.op = StepOp::CameraOff}}; }
    static Step walk(Node x) { return {{.op = StepOp::Walk}, x}; }
    static Step release(Node x, int child, int grandchild = -1) {
        return {{.op = StepOp::Release, .collider = {child, grandchild}}, x};
    }
    static Step back_after(double seconds) { return {{.op = StepOp::BackAfter, .delay = seconds}}; }
    // `operation` is a registered name of the script, e.g. "wait11".
    static Step schedule(std::string_view operation, double seconds) {
        return {{.op = StepOp::Schedule, .text = operation, .delay = seconds}};
    }
    static Step activate(Node x) { return {{.op = StepOp::Activate}, x}; }
    static Step deactivate(Node x) { return {{.op = StepOp::Deactivate}, x}; }
    static Step truck_kinematic() { return {{.op = StepOp::TruckKinematic}}; }
    static Step make_dynamic(Node x) { return {{.op = StepOp::MakeDynamic}, x}; }
    static Step animator_off(Node x) { return {{.op = StepOp::AnimatorOff}, x}; }
    static Step open_door(Node x) { return {{.op = StepOp::OpenDoor}, x}; }
    static Step own(void (S::*fn)()) { return {{.op = StepOp::Own}, nullptr, fn}; }
};

// Runs the row of `level`; a level outside 1 to kLevelsPerCampaign runs nothing.
template <class S>
void run_level_row(S& script, const LevelTable<S>& table, int level) {
    if (level < 1 || level > kLevelsPerCampaign) return;
    for (const LevelStep<S>& step : table[static_cast<std::size_t>(level - 1)]) {
        if (step.own) {
            (script.*step.own)();
            continue;
        }
        run_step(script, step.args, step.node ? &(script.*step.node) : nullptr);
    }
}

// --- registration ---------------------------------------------------------------------------------

// Registers the shared fields and operations under the campaign's content names; the
// campaign's own fields follow in its registration block.
template <class S>
void register_truck_mission(engine::ScriptBuilder<S>& s, const TruckMissionNames& names) {
    s.field("_levels", &TruckMission::levels);
    s.field("_player", &TruckMission::truck);
    s.field("_type", &TruckMission::dialogue);
    s.field("_time", &TruckMission::countdown);
    s.field("_target", &TruckMission::pointer);
    s.field("_assighntargets", &TruckMission::pointer_goals);
    s.field(names.animal_controls, &TruckMission::animal_controls);
    s.field(names.truck_controls, &TruckMission::truck_controls);
    s.field(names.driving_camera, &TruckMission::driving_camera);
    s.field(names.follow_camera, &TruckMission::follow_camera);
    s.field("back", &TruckMission::animal_back);
    s.field("backk", &TruckMission::truck_back);
    s.field("anim", &TruckMission::acting_animal);
    s.field("mission", &TruckMission::flow);
    s.op("_textoflevel", &TruckMission::set_up_level);
    s.op(names.rear_up, &TruckMission::rear_up);
    s.op("_idle", &TruckMission::idle);
    s.op(names.kick, &TruckMission::kick);
    s.op("waitforback", &TruckMission::show_animal_back);
}

}  // namespace game
