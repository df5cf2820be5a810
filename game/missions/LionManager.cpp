/*
 * Plays the lion campaign from a table with one row of steps per level. start() places the truck
 * for the stored level, then _textoflevel() runs that level's row through run_mission_level. The
 * steps work on this object's own fields through the references roles() hands out, so what a step
 * assigns, such as `anim`, is what the button handlers use afterwards.
 */
#include "game/missions/LionManager.h"

#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/state/Keys.h"

namespace game {
namespace {

// The lion campaign: a lion from the jungle to its zoo cage, another from the zoo to the
// veterinary hospital.
using M = LionManager;
using St = MissionSteps<M>;

// Row order is level order: a stored level of 3 picks the third row. Steps name their nodes by
// member pointer, so one static table, built on the first call, serves any instance. The third row
// is where play passes from truck to lion: the truck is frozen, the control sets are swapped and
// the follow camera is put on `trucklion`.
const MissionLevels<M>& table() {
    static const MissionLevels<M> levels = {{
        {St::show("Zoo Owner want new lion for Zoo. Go to Jungle to bring a lion!", 3, 50), St::point(0),
         St::anim(&M::firstlion)},
        {St::show("Take Lion to Zoo for people entertainment.", 2, 30), St::animator_off(&M::cage1), St::point(1),
         St::activate(&M::trucklion)},
        // The cage door opens and the lion walks off the truck; it is not detached from it.
        {St::deactivate(&M::backk), St::activate(&M::arrowlevel3), St::show_minutes("Take Lion to his Zoo cage", 2),
         St::open_door(&M::cage1), St::freeze_truck(), St::back_after(2), St::make_dynamic(&M::trucklion),
         St::anim(&M::trucklion), St::animal_controls(), St::activate(&M::trucklion), St::hide_pointer(),
         St::walk(&M::trucklion), St::camera_off(), St::follow_on(), St::follow(&M::trucklion)},
        {St::show("Lion is not in good condition. GO to Zoo and take them to hospital.", 2, 30), St::point(2),
         St::anim(&M::secondlion)},
        {St::deactivate(&M::backk), St::anim(&M::trucklion2), St::truck_script_off(),
         St::show("Take Lion to veterinary Hospital for check up.", 2, 30), St::point(3),
         St::animator_off(&M::cage1), St::activate(&M::trucklion2)},
    }};
    return levels;
}

}  // namespace

// Leaves the time scale as MoodManager set it.
void LionManager::start() {
    // Activates the level node and moves the truck to its spawn before the row runs, so steps that
    // freeze the truck do so at the right place.
    start_mission_level(roles(), keys::LLevel, false);
    _textoflevel();
}

void LionManager::_textoflevel() {
    // Comes before the row, because levels 2, 3 and 5 work on the cage's Animator.
    cage1->set_active(true);
    run_mission_level(*this, table(), engine::save_store().get_int(keys::LLevel));
}

// The three button handlers act on whichever lion the last Anim step put in `anim`, and do nothing
// until one has.
void LionManager::_upmoveLion() { drive_anim(anim, &Human_Controller1::_downstate); }
void LionManager::_idle() { drive_anim(anim, &Human_Controller1::up); }
void LionManager::_kickLion() { drive_anim(anim, &Human_Controller1::Kick); }
// The BackAfter step schedules this by the string "waitforback", so the name registered below has
// to stay the same as the one in that step.
void LionManager::waitforback() { back->set_active(true); }

// Filled by position in the member order of MissionRoles. Many members share the type NodeRef, so
// two swapped entries would still compile and send steps to the wrong node.
MissionRoles LionManager::roles() {
    return {_levels, _player, _type, _time, _target, _assighntargets,
            lioncontrols, truckcontrolls, vehicleCamera, _targetLionCam, back, backk, anim};
}

AT_REGISTER(LionManager, s) {
    s.field("_levels", &LionManager::_levels);
    s.field("_player", &LionManager::_player);
    s.field("_type", &LionManager::_type);
    s.field("_time", &LionManager::_time);
    s.field("_target", &LionManager::_target);
    s.field("_assighntargets", &LionManager::_assighntargets);
    s.field("_targetLionCam", &LionManager::_targetLionCam);
    s.field("back", &LionManager::back);
    s.field("vehicleCamera", &LionManager::vehicleCamera);
    s.field("anim", &LionManager::anim);
    s.field("cage1", &LionManager::cage1);
    s.field("firstlion", &LionManager::firstlion);
    s.field("secondlion", &LionManager::secondlion);
    s.field("trucklion", &LionManager::trucklion);
    s.field("trucklion2", &LionManager::trucklion2);
    s.field("truckcontrolls", &LionManager::truckcontrolls);
    s.field("lioncontrols", &LionManager::lioncontrols);
    s.field("arrowlevel3", &LionManager::arrowlevel3);
    s.field("backk", &LionManager::backk);
    s.op("_textoflevel", &LionManager::_textoflevel);
    s.op("_upmoveLion", &LionManager::_upmoveLion);
    s.op("_idle", &LionManager::_idle);
    s.op("_kickLion", &LionManager::_kickLion);
    s.op("waitforback", &LionManager::waitforback);
}

}  // namespace game
