/*
 * Runs the cow campaign's levels from a table whose rows are lists of steps. On start the shared
 * set-up gets this script's fields through roles, then _textoflevel reads the stored CLevel and
 * has that level's row carried out on this object. During play the three button methods pass a
 * Human_Controller1 action on to the animal held in anim.
 */
#include "game/missions/CowManager.h"

#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/state/Keys.h"

namespace game {
namespace {

// The cow campaign: a cow and a buffalo from the market to the landlord's city farm.
using M = CowManager;
using St = MissionSteps<M>;

// Built on the first call and kept. The steps hold member pointers, not nodes, so one table serves
// any CowManager. Where an animal is led on foot, follow, anim and walk or release name the same
// animal, so that camera, buttons and movement stay with one.
const MissionLevels<M>& table() {
    static const MissionLevels<M> levels = {{
        {St::show("A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring them.", 2,
                  30),
         St::point(0), St::anim(&M::_1stlevelcow)},
        {St::deactivate(&M::backk), St::activate(&M::seconpositiontruck), St::activate(&M::_truckcow1),
         St::follow(&M::_2ndlevelcow), St::follow_on(), St::freeze_truck(), St::anim(&M::_2ndlevelcow),
         St::show("Take Buffalo in to the truck", 1, 30), St::hide_pointer(), St::camera_off(),
         St::activate(&M::animalcontrolls), St::deactivate(&M::_playercontrolls), St::walk(&M::_2ndlevelcow),
         St::back_after(2)},
        {St::activate(&M::_truckcow1), St::activate(&M::_truckcow2),
         St::show("Take them to city farm of landlord", 2, 30), St::point(1), St::truck_script_off()},
        {St::deactivate(&M::backk), St::activate(&M::arrowlevel4), St::follow(&M::_truckcow1),
         St::anim(&M::_truckcow1), St::follow_on(), St::animal_controls(), St::activate(&M::_truckcow1),
         St::activate(&M::_truckcow2), St::release(&M::_truckcow1, 0, 0), St::truck_script_off(),
         St::show("Take Cow into Farm", 2, 30), St::hide_pointer(), St::animal_controls(), St::back_after(2),
         St::truck_kinematic(), St::camera_off()},
        // The truck keeps control: it drives on and parks at the next farm (the truck's bay step).
        {St::activate(&M::arrowlevel5), St::point(2), St::follow(&M::_truckcow2), St::anim(&M::_truckcow2),
         St::activate(&M::_truckcow2),
         St::show("Drive Truck to next farm ahead to you and take buffalo in farm", 2, 30)},
    }};
    return levels;
}

}  // namespace

void CowManager::start() {
    // The set-up goes first, so that the row's steps have the last word on what it has put in
    // place.
    start_mission_level(roles(), keys::CLevel, true);
    _textoflevel();
}

// Also callable by name; it then runs the row for the level stored at that moment, without
// repeating the set-up in start.
void CowManager::_textoflevel() {
    run_mission_level(*this, table(), engine::save_store().get_int(keys::CLevel));
}

// Go by the calls, not the names: _upmoveSheep leads to _downstate and _idle leads to up.
void CowManager::_upmoveSheep() { drive_anim(anim, &Human_Controller1::_downstate); }
void CowManager::_idle() { drive_anim(anim, &Human_Controller1::up); }
void CowManager::_kickSheep() { drive_anim(anim, &Human_Controller1::Kick); }
void CowManager::waitforback() { back->set_active(true); }

// The list is matched by position and several neighbours are NodeRefs, so swapping two, such as
// back and backk, still compiles but exchanges their roles.
MissionRoles CowManager::roles() {
    return {_levels, _player, _type, _time, _target, _assighntargets,
            animalcontrolls, _playercontrolls, vehiclecam, _targetSheep, back, backk, anim};
}

// A new field used by the table needs a line here too, as this class assigns none of them itself.
AT_REGISTER(CowManager, s) {
    s.field("_levels", &CowManager::_levels);
    s.field("_player", &CowManager::_player);
    s.field("_type", &CowManager::_type);
    s.field("_time", &CowManager::_time);
    s.field("_target", &CowManager::_target);
    s.field("_assighntargets", &CowManager::_assighntargets);
    s.field("animalcontrolls", &CowManager::animalcontrolls);
    s.field("_playercontrolls", &CowManager::_playercontrolls);
    s.field("vehiclecam", &CowManager::vehiclecam);
    s.field("_targetSheep", &CowManager::_targetSheep);
    s.field("back", &CowManager::back);
    s.field("anim", &CowManager::anim);
    s.field("_1stlevelcow", &CowManager::_1stlevelcow);
    s.field("_2ndlevelcow", &CowManager::_2ndlevelcow);
    s.field("_truckcow1", &CowManager::_truckcow1);
    s.field("_truckcow2", &CowManager::_truckcow2);
    s.field("seconpositiontruck", &CowManager::seconpositiontruck);
    s.field("arrowlevel4", &CowManager::arrowlevel4);
    s.field("arrowlevel5", &CowManager::arrowlevel5);
    s.field("backk", &CowManager::backk);
    s.op("_textoflevel", &CowManager::_textoflevel);
    s.op("_upmoveSheep", &CowManager::_upmoveSheep);
    s.op("_idle", &CowManager::_idle);
    s.op("_kickSheep", &CowManager::_kickSheep);
    s.op("waitforback", &CowManager::waitforback);
}

}  // namespace game
