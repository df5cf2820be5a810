/*
 * Sets up a truck campaign's level and carries out the steps of its table. awake() takes the level
 * number, start() checks it, activates the level node, places the truck and hands over to the
 * subclass's run_level(), which can feed its row step by step to run_step(). The steps change the
 * scene through the script's own references, and an Act step chooses the animal that the button
 * operations drive afterwards.
 */
#include "game/missions/TruckMission.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/missions/HandOver.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/Stars.h"

#include <fmt/format.h>

#include <string>

namespace game {
namespace {

// Minutes are always overwritten, while negative seconds keep what the countdown already holds,
// and the kept seconds still count in the noted total: 2 minutes with 15 seconds kept notes 135.
// The flow is optional; without one the countdown is still set.
void set_countdown(TruckMission& m, const StepArgs& step) {
    MissionCountdown& countdown = *m.countdown;
    countdown.Minutes = static_cast<float>(step.minutes);
    if (step.seconds >= 0) countdown.Seconds = static_cast<float>(step.seconds);
    // What the stars measure against.
    if (GameplayFlow* flow = m.flow.try_get())
        flow->note_level_time(static_cast<double>(countdown.Minutes) * 60 + countdown.Seconds);
}

// An empty animal reference makes the button do nothing, so the buttons may be pressed before a
// step or the content has filled `acting_animal`.
void act(const NodeRef& animal, void (WalkingAnimal::*action)()) {
    if (engine::Node* a = animal.try_get()) (a->get<WalkingAnimal>().*action)();
}

}  // namespace

void TruckMission::awake() {
    level_ = mission_of(flow).level_of(campaign_);
}

void TruckMission::start() {
    if (resets_time_scale_) engine::Time::set_time_scale(1);
    // A level without a level node (never chosen, or not one the content has) sets nothing up.
    const int level_nodes = static_cast<int>(levels->child_count());
    // Tested before anything is touched, so a rejected level leaves the truck where the scene put
    // it. With five level nodes, 1 to 5 pass and 0 or 6 return here.
    if (level_ < 1 || level_ > level_nodes) {
        engine::Log::warning(fmt::format("{}: no level node for level {}", node().name(), level_));
        return;
    }
    engine::Node& level = levels->child(level_ - 1);
    level.set_active(true);
    const engine::Node& spawn = level.child(0);
    truck->set_position(spawn.position());
    truck->set_rotation(spawn.rotation());
    // The row runs last, so its steps find the level active and the truck already on its spawn,
    // and may change both.
    set_up_level();
}

// As an operation this reruns the row alone; the level node and the truck's pose are not set
// again.
void TruckMission::set_up_level() { run_level(level_); }

void TruckMission::rear_up() { act(acting_animal, &WalkingAnimal::rear_up); }
void TruckMission::kick() { act(acting_animal, &WalkingAnimal::kick_out); }
void TruckMission::idle() { act(acting_animal, &WalkingAnimal::up); }
void TruckMission::show_animal_back() { animal_back->set_active(true); }

// Steps that act on a node dereference `x` unchecked, so their table rows must name one; the
// others ignore it.
void run_step(TruckMission& m, const StepArgs& step, NodeRef* x) {
    switch (step.op) {
        case StepOp::Show:
            m.dialogue->show_message(std::string(step.text));
            set_countdown(m, step);
            break;
        case StepOp::Say: m.dialogue->show_message(std::string(step.text)); break;
        case StepOp::Countdown: set_countdown(m, step); break;
        case StepOp::Point: m.pointer->_target = m.pointer_goals[step.index]; break;
        case StepOp::HidePointer: m.pointer->node().set_active(false); break;
        case StepOp::Follow: m.follow_camera->set_target(&x->get()); break;
        case StepOp::FollowOn: m.follow_camera->node().set_active(true); break;
        case StepOp::Act: m.acting_animal = &x->get(); break;
        // Turning the script off only ends the driving; the kinematic body is what keeps forces
        // from moving the truck.
        case StepOp::FreezeTruck:
            m.truck->get<MissionTruck>().set_enabled(false);
            m.truck->get<engine::Rigidbody>().is_kinematic = true;
            break;
        case StepOp::TruckScriptOff: m.truck->get<MissionTruck>().set_enabled(false); break;
        case StepOp::ScriptOff: (*x)->get<MissionTruck>().set_enabled(false); break;
        case StepOp::Kinematic: (*x)->get<engine::Rigidbody>().is_kinematic = true; break;
        case StepOp::AnimalControls:
            m.truck_controls->set_active(false);
            m.animal_controls->set_active(true);
            break;
        case StepOp::CameraOff: m.driving_camera->set_active(false); break;
        case StepOp::Walk: (*x)->get<WalkingAnimal>().set_enabled(true); break;
        case StepOp::Release: release_animal(x->get(), step.collider); break;
        // Looked up by name, so this string must match the one register_truck_mission() gives
        // show_animal_back().
        case StepOp::BackAfter: m.invoke("waitforback", step.delay); break;
        case StepOp::Schedule: m.invoke(std::string(step.text), step.delay); break;
        case StepOp::Activate: (*x)->set_active(true); break;
        case StepOp::Deactivate: (*x)->set_active(false); break;
        case StepOp::TruckKinematic: m.truck->get<engine::Rigidbody>().is_kinematic = true; break;
        case StepOp::MakeDynamic: (*x)->get<engine::Rigidbody>().is_kinematic = false; break;
        case StepOp::AnimatorOff: (*x)->get<engine::Animator>().set_enabled(false); break;
        // The Animator may have been disabled by an earlier AnimatorOff step, so it is enabled
        // before it gets the bool.
        case StepOp::OpenDoor: {
            auto& animator = (*x)->get<engine::Animator>();
            animator.set_enabled(true);
            animator.set_bool("doorOpen", true);
            break;
        }
        case StepOp::Own: break;  // run by run_level_row
    }
}

}  // namespace game
