/*
 * Plays one level of the deer campaign, chosen by the stored DLevel. On start the fields gathered
 * by roles go to the shared set-up, and then the level's row of steps from the table is run on
 * this object. The button methods act on whatever animal anim holds, so the animal can differ from
 * level to level while the buttons stay the same.
 */
#include "game/missions/DeerManager.h"

#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/state/Keys.h"

namespace game {
namespace {

// The deer campaign: giraffes from the jungle to the zoo.
using M = DeerManager;
using St = MissionSteps<M>;

// The static table is made once, on first use, and not changed afterwards. The fourth and fifth
// rows take the two animals in turn: _truckDeer1 is followed, driven and released in one,
// _truckDeer2 in the other. The fourth also activates _truckDeer2, so the second animal is there
// while the first is led.
const MissionLevels<M>& table() {
    static const MissionLevels<M> levels = {{
        {St::show(" Owner want add more animals in zoo collection...Go to jungle and take Giraffe ", 2, 30),
         St::point(0), St::anim(&M::_1stlevelDeer)},
        {St::deactivate(&M::backk), St::activate(&M::seconpositiontruck), St::activate(&M::_truckDeer1),
         St::follow(&M::_2ndlevelDeer), St::follow_on(), St::freeze_truck(), St::anim(&M::_2ndlevelDeer),
         St::show("Take Giraffe to truck", 1, 30), St::hide_pointer(), St::camera_off(),
         St::activate(&M::animalcontrolls), St::deactivate(&M::_playercontrolls), St::walk(&M::_2ndlevelDeer),
         St::back_after(2)},
        {St::activate(&M::_truckDeer1), St::activate(&M::_truckDeer2), St::show("Take them to Zoo Safely..", 2, 30),
         St::point(1), St::truck_script_off()},
        {St::deactivate(&M::backk), St::activate(&M::arrowlevel4), St::follow(&M::_truckDeer1),
         St::anim(&M::_truckDeer1), St::follow_on(), St::animal_controls(), St::activate(&M::_truckDeer1),
         St::activate(&M::_truckDeer2), St::release(&M::_truckDeer1, 0), St::truck_script_off(),
         St::show("Load first Giraffe in the truck", 2, 30), St::hide_pointer(), St::animal_controls(),
         St::back_after(2), St::truck_kinematic(), St::camera_off()},
        {St::deactivate(&M::backk), St::activate(&M::arrowlevel5), St::follow(&M::_truckDeer2),
         St::anim(&M::_truckDeer2), St::follow_on(), St::animal_controls(), St::activate(&M::_truckDeer2),
         St::release(&M::_truckDeer2, 0), St::truck_script_off(), St::show("Load Second Deer in the truck", 2, 30),
         St::hide_pointer(), St::back_after(2), St::truck_kinematic(), St::camera_off()},
    }};
    return levels;
}

}  // namespace

void DeerManager::start() {
    // Must stay ahead of _textoflevel, whose steps switch controls, camera and truck away from
    // their starting state.
    start_mission_level(roles(), keys::DLevel, true);
    _textoflevel();
}

// Reads the level afresh on each call, so a call by name after DLevel has changed runs the new
// level's row.
void DeerManager::_textoflevel() {
    run_mission_level(*this, table(), engine::save_store().get_int(keys::DLevel));
}

// The three buttons differ only in the member pointer handed to drive_anim, so another action
// needs just one more such line and its op.
void DeerManager::_upmoveSheep() { drive_anim(anim, &Human_Controller1::_downstate); }
void DeerManager::_idle() { drive_anim(anim, &Human_Controller1::up); }
void DeerManager::_kickSheep() { drive_anim(anim, &Human_Controller1::Kick); }
// Shows back at once; any wait lies with the caller.
void DeerManager::waitforback() { back->set_active(true); }

// The order is that of MissionRoles, not of the fields in this class; _targetDeer takes the follow
// camera's place.
MissionRoles DeerManager::roles() {
    return {_levels, _player, _type, _time, _target, _assighntargets,
            animalcontrolls, _playercontrolls, vehiclecam, _targetDeer, back, backk, anim};
}

// The strings are separate from the C++ names, and the button ops are called _upmoveSheep and
// _kickSheep in this campaign too; whoever calls them by name depends on that spelling.
AT_REGISTER(DeerManager, s) {
    s.field("_levels", &DeerManager::_levels);
    s.field("_player", &DeerManager::_player);
    s.field("_type", &DeerManager::_type);
    s.field("_time", &DeerManager::_time);
    s.field("_target", &DeerManager::_target);
    s.field("_assighntargets", &DeerManager::_assighntargets);
    s.field("animalcontrolls", &DeerManager::animalcontrolls);
    s.field("_playercontrolls", &DeerManager::_playercontrolls);
    s.field("vehiclecam", &DeerManager::vehiclecam);
    s.field("_targetDeer", &DeerManager::_targetDeer);
    s.field("back", &DeerManager::back);
    s.field("anim", &DeerManager::anim);
    s.field("_1stlevelDeer", &DeerManager::_1stlevelDeer);
    s.field("_2ndlevelDeer", &DeerManager::_2ndlevelDeer);
    s.field("_truckDeer1", &DeerManager::_truckDeer1);
    s.field("_truckDeer2", &DeerManager::_truckDeer2);
    s.field("seconpositiontruck", &DeerManager::seconpositiontruck);
    s.field("arrowlevel4", &DeerManager::arrowlevel4);
    s.field("arrowlevel5", &DeerManager::arrowlevel5);
    s.field("backk", &DeerManager::backk);
    s.op("_textoflevel", &DeerManager::_textoflevel);
    s.op("_upmoveSheep", &DeerManager::_upmoveSheep);
    s.op("_idle", &DeerManager::_idle);
    s.op("_kickSheep", &DeerManager::_kickSheep);
    s.op("waitforback", &DeerManager::waitforback);
}

}  // namespace game
