/*
 * Carries out the steps that mission tables are made of, and provides the start-up and button call
 * the scripts share. A script first calls start_mission_level to place the truck, then has its row
 * run step by step through run_mission_step. Steps keep no state here: they write through the
 * references in MissionRoles into the script's fields, where drive_anim and later steps find the
 * result.
 */
#include "game/missions/MissionSteps.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/Helpers.h"
#include "game/missions/Human_Controller1.h"
#include "game/missions/TimeCounter.h"
#include "game/missions/TypingText.h"
#include "game/missions/playerscript.h"

#include <string>

namespace game {
namespace {

// Walks one or two child indices down from `x`: {0, -1} is the first child, {2, 1} is the second
// child of the third. The first index has to name a real child, since just the second may be -1.
engine::Node& collider_child(const engine::Node& x, const std::array<int, 2>& path) {
    engine::Node* n = &x.child(path[0]);
    if (path[1] >= 0) n = &n->child(path[1]);
    return *n;
}

void walk(engine::Node& x) { x.get<Human_Controller1>().set_enabled(true); }

}  // namespace

// `x` is dereferenced unchecked by the steps that act on a script's node, so their table entries
// must carry a field. `r` is const, yet its members are references, so assignments through it
// reach the script.
void run_mission_step(engine::Behaviour& script, const MissionRoles& r, const MissionStepArgs& step, NodeRef* x) {
    switch (step.op) {
        case MissionOp::Show:
            r.type->ShowDlgBar(std::string(step.text));
            r.time->Minutes = static_cast<float>(step.minutes);
            // A negative value leaves the clock's seconds alone; 0 is a real value and is written.
            if (step.seconds >= 0) r.time->Seconds = static_cast<float>(step.seconds);
            break;
        case MissionOp::Point: r.target->_target = r.targets[step.index]; break;
        case MissionOp::HidePointer: r.target->node().set_active(false); break;
        case MissionOp::Follow: r.follow_camera->set_target(&x->get()); break;
        case MissionOp::FollowOn: r.follow_camera->node().set_active(true); break;
        // Rebinds the script's own `anim`, so the action buttons drive this animal from here on.
        case MissionOp::Anim: r.anim = &x->get(); break;
        case MissionOp::FreezeTruck:
            r.player->get<playerscript>().set_enabled(false);
            r.player->get<engine::Rigidbody>().is_kinematic = true;
            break;
        case MissionOp::TruckScriptOff: r.player->get<playerscript>().set_enabled(false); break;
        case MissionOp::AnimalControls:
            r.truck_controls->set_active(false);
            r.animal_controls->set_active(true);
            break;
        case MissionOp::CameraOff: r.driving_camera->set_active(false); break;
        case MissionOp::Walk: walk(x->get()); break;
        // The body turns dynamic last, once the animal is off the truck and its mesh collider is
        // on, so physics does not move it before it has that collider.
        case MissionOp::Release: {
            engine::Node& animal = x->get();
            animal.detach();  // stays where it stands when the truck drives on
            collider_child(animal, step.collider).get<engine::MeshCollider>().set_enabled(true);
            walk(animal);
            animal.get<engine::Rigidbody>().is_kinematic = false;
            break;
        }
        // Schedules and returns at once: the remaining steps of the row run now, not after the
        // delay.
        case MissionOp::BackAfter: script.invoke("waitforback", step.delay); break;
        case MissionOp::Activate: (*x)->set_active(true); break;
        case MissionOp::Deactivate: (*x)->set_active(false); break;
        case MissionOp::TruckKinematic: r.player->get<engine::Rigidbody>().is_kinematic = true; break;
        case MissionOp::MakeDynamic: (*x)->get<engine::Rigidbody>().is_kinematic = false; break;
        case MissionOp::AnimatorOff: (*x)->get<engine::Animator>().set_enabled(false); break;
        case MissionOp::OpenDoor: {
            auto& animator = (*x)->get<engine::Animator>();
            // Enabled first because another step, AnimatorOff, may have left this Animator
            // disabled.
            animator.set_enabled(true);
            animator.set_bool("doorOpen", true);
            break;
        }
    }
}

void start_mission_level(const MissionRoles& r, std::string_view level_key, bool reset_time_scale) {
    if (reset_time_scale) engine::Time::set_time_scale(1);
    // Stored levels count from 1 and children from 0, so level 3 uses child 2.
    const int i = engine::save_store().get_int(level_key) - 1;
    engine::Node& level = r.levels->child(i);
    level.set_active(true);
    const engine::Node& spawn = level.child(0);
    r.player->set_position(spawn.position());
    r.player->set_rotation(spawn.rotation());
}

void drive_anim(const NodeRef& anim, void (Human_Controller1::*action)()) {
    // An unset `anim` is skipped, but a set one must carry a Human_Controller1.
    if (engine::Node* animal = anim.try_get()) (animal->get<Human_Controller1>().*action)();
}

}  // namespace game
