#pragma once
// The steps the truck campaigns' mission scripts (sheep, cow, deer, dog, lion) build their
// levels from. Each script keeps its own fields and its own table: five rows, one per level,
// each row a list of steps run in order. A step that acts on one of the script's own nodes
// names that field by member pointer; the roles every script has (levels, truck, dialogue
// bar, timer, pointer, control sets, cameras, back nodes, anim) reach the steps as
// MissionRoles, references to the script's fields under their own names.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <array>
#include <string_view>
#include <vector>

namespace engine {
class FollowCamera;
}

namespace game {

class TypingText;
class TimeCounter;
class ArrowTarget;
class Human_Controller1;

using NodeRef = engine::Ref<engine::Node>;

struct MissionRoles {
    NodeRef& levels;  // child i is the node of level i + 1; child 0 of a level node is its spawn
    NodeRef& player;  // the truck: playerscript and a rigid body
    engine::Ref<TypingText>& type;
    engine::Ref<TimeCounter>& time;
    engine::Ref<ArrowTarget>& target;
    engine::Array<NodeRef>& targets;
    NodeRef& animal_controls;
    NodeRef& truck_controls;
    NodeRef& driving_camera;
    engine::Ref<engine::FollowCamera>& follow_camera;
    NodeRef& back;
    NodeRef& backk;
    NodeRef& anim;
};

enum class MissionOp {
    Show,            // dialogue text, timer minutes and (unless kept) seconds
    Point,           // the pointer's goal becomes targets[index]
    HidePointer,     // deactivate the pointer's node
    Follow,          // the follow camera's target becomes X
    FollowOn,        // activate the follow camera's node
    Anim,            // the action buttons now drive X
    FreezeTruck,     // truck script off and truck body kinematic
    TruckScriptOff,  // truck script off only
    AnimalControls,  // truck control set off, animal control set on
    CameraOff,       // deactivate the driving camera
    Walk,            // enable X's Human_Controller1
    Release,         // detach X, enable its mesh collider, walk it, make its body dynamic
    BackAfter,       // schedule waitforback after `delay` seconds of scaled time
    Activate,        // activate X
    Deactivate,      // deactivate X
    TruckKinematic,  // make the truck's body kinematic
    MakeDynamic,     // make X's body non-kinematic
    AnimatorOff,     // disable X's Animator
    OpenDoor,        // enable X's Animator and set "doorOpen" to true
};

struct MissionStepArgs {
    MissionOp op = MissionOp::Show;
    std::string_view text{};
    int minutes = 0;
    int seconds = -1;  // -1: the timer keeps its seconds
    int index = 0;
    double delay = 0.0;
    // Release: where X's mesh collider sits, as child indices from X (-1 ends the path).
    std::array<int, 2> collider{0, -1};
};

// Runs one step; `x` is the script's field the step acts on, or null.
void run_mission_step(engine::Behaviour& script, const MissionRoles& roles, const MissionStepArgs& step, NodeRef* x);

// The start-up of every mission script: time scale 1 when asked, then the level named by the
// key: its node is activated and the truck put on its spawn point (position, then rotation).
// A key with no level node is a content fault that ends the start-up here.
void start_mission_level(const MissionRoles& roles, std::string_view level_key, bool reset_time_scale);

// An action button: calls the action on the Human_Controller1 of `anim`; nothing while unset.
void drive_anim(const NodeRef& anim, void (Human_Controller1::*action)());

// A level table of one script, and the constructors its rows are written with.
template <class S>
struct MissionStep {
    MissionStepArgs args;
    NodeRef S::*field = nullptr;
};

template <class S>
using MissionLevels = std::array<std::vector<MissionStep<S>>, 5>;

template <class S>
struct MissionSteps {
    using Field = NodeRef S::*;
    using Step = MissionStep<S>;

    static Step show(std::string_view text, int minutes, int seconds) {
        return {{.op = MissionOp::Show, .text = text, .minutes = minutes, .seconds = seconds}};
    }
    static Step show_minutes(std::string_view text, int minutes) {
        return {{.op = MissionOp::Show, .text = text, .minutes = minutes, .seconds = -1}};
    }
    static Step point(int k) { return {{.op = MissionOp::Point, .index = k}}; }
    static Step hide_pointer() { return {{.op = MissionOp::HidePointer}}; }
    static Step follow(Field x) { return {{.op = MissionOp::Follow}, x}; }
    static Step follow_on() { return {{.op = MissionOp::FollowOn}}; }
    static Step anim(Field x) { return {{.op = MissionOp::Anim}, x}; }
    static Step freeze_truck() { return {{.op = MissionOp::FreezeTruck}}; }
    static Step truck_script_off() { return {{.op = MissionOp::TruckScriptOff}}; }
    static Step animal_controls() { return {{.op = MissionOp::AnimalControls}}; }
    static Step camera_off() { return {{.op = MissionOp::CameraOff}}; }
    static Step walk(Field x) { return {{.op = MissionOp::Walk}, x}; }
    static Step release(Field x, int child, int grandchild = -1) {
        return {{.op = MissionOp::Release, .collider = {child, grandchild}}, x};
    }
    static Step back_after(double seconds) { return {{.op = MissionOp::BackAfter, .delay = seconds}}; }
    static Step activate(Field x) { return {{.op = MissionOp::Activate}, x}; }
    static Step deactivate(Field x) { return {{.op = MissionOp::Deactivate}, x}; }
    static Step truck_kinematic() { return {{.op = MissionOp::TruckKinematic}}; }
    static Step make_dynamic(Field x) { return {{.op = MissionOp::MakeDynamic}, x}; }
    static Step animator_off(Field x) { return {{.op = MissionOp::AnimatorOff}, x}; }
    static Step open_door(Field x) { return {{.op = MissionOp::OpenDoor}, x}; }
};

// Runs the row of `level` (1 to 5); any other level runs nothing.
template <class S>
void run_mission_level(S& script, const MissionLevels<S>& table, int level) {
    if (level < 1 || level > 5) return;
    const MissionRoles roles = script.roles();
    for (const MissionStep<S>& step : table[static_cast<std::size_t>(level - 1)])
        run_mission_step(script, roles, step.args, step.field ? &(script.*step.field) : nullptr);
}

}  // namespace game
