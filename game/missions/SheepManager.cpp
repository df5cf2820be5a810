/*
 * Sets up the level stored under `SLevel` in two stages: the shared start_mission_level() works on
 * the fields handed over by roles(), then run_mission_level() gets the campaign's rows from
 * table(). Levels 1 and 3 give the pointer a goal for a drive; levels 2, 4 and 5 hide `backk` and
 * the pointer and turn to a sheep. The button operations act on whatever node `anim` holds at that
 * moment.
 */
#include "game/missions/SheepManager.h"

#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/state/Keys.h"

namespace game {
namespace {

// The sheep campaign: the sheep is bought at the market, walked into the truck, driven to the
// landlord's farm and walked off the truck into the farm one after the other.
using M = SheepManager;
using St = MissionSteps<M>;

// Built on the first call and kept for the rest of the run. The steps hold member pointers, not
// nodes, so one table serves any instance of the script. Rows stand in level order: the fourth
// uses `sheeparrowlevel4`, the fifth `sheeparrowlevel5`. Level 4 activates both truck sheep but
// releases just `_trucksheep1`; level 5 activates and releases `_trucksheep2` alone.
const MissionLevels<M>& table() {
    static const MissionLevels<M> levels = {{
        {St::show("A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.", 2, 30),
         St::point(0), St::anim(&M::_1stlevelsheep)},
        {St::deactivate(&M::backk), St::activate(&M::seconpositiontruck), St::activate(&M::_trucksheep1),
         St::follow(&M::_2ndlevelsheep), St::follow_on(), St::freeze_truck(), St::anim(&M::_2ndlevelsheep),
         St::show("Take Sheep to truck.", 1, 30), St::hide_pointer(), St::camera_off(),
         St::activate(&M::animalcontrolls), St::deactivate(&M::_playercontrolls), St::walk(&M::_2ndlevelsheep),
         St::back_after(2)},
        {St::activate(&M::_trucksheep1), St::activate(&M::_trucksheep2),
         St::show("Take these Sheeps to LandLord Farm.", 2, 30), St::point(1), St::truck_script_off()},
        {St::deactivate(&M::backk), St::activate(&M::sheeparrowlevel4), St::follow(&M::_trucksheep1),
         St::anim(&M::_trucksheep1), St::follow_on(), St::animal_controls(), St::activate(&M::_trucksheep1),
         St::activate(&M::_trucksheep2), St::release(&M::_trucksheep1, 1), St::truck_script_off(),
         St::show("Take first Sheep into farm.", 2, 30), St::hide_pointer(), St::animal_controls(),
         St::back_after(2), St::truck_kinematic(), St::camera_off()},
        {St::deactivate(&M::backk), St::activate(&M::sheeparrowlevel5), St::follow(&M::_trucksheep2),
         St::anim(&M::_trucksheep2), St::follow_on(), St::animal_controls(), St::activate(&M::_trucksheep2),
         St::release(&M::_trucksheep2, 1), St::truck_script_off(), St::show("Take Second Sheep into farm.", 1, 30),
         St::hide_pointer(), St::animal_controls(), St::back_after(2), St::truck_kinematic(), St::camera_off()},
    }};
    return levels;
}

}  // namespace

// The general level set-up comes first, so the row's steps run on top of it and have the last word
// on what they change.
void SheepManager::start() {
    start_mission_level(roles(), keys::SLevel, true);
    _textoflevel();
}

// Reads the level from the store again on each call. It is also a registered operation, so content
// can run the row without going through start().
void SheepManager::_textoflevel() {
    run_mission_level(*this, table(), engine::save_store().get_int(keys::SLevel));
}

// The handlers pass a Human_Controller1 member function for drive_anim() to apply to `anim`. Note
// the pairing: `_idle` maps to `up` and `_upmoveSheep` to `_downstate`.
void SheepManager::_upmoveSheep() { drive_anim(anim, &Human_Controller1::_downstate); }
void SheepManager::_idle() { drive_anim(anim, &Human_Controller1::up); }
void SheepManager::_kickSheep() { drive_anim(anim, &Human_Controller1::Kick); }
// `back` and `backk` are different nodes: this one is shown here, while the rows of levels 2, 4
// and 5 deactivate `backk`.
void SheepManager::waitforback() { back->set_active(true); }

// The list is positional and must follow the member order of MissionRoles. Neighbours such as
// `back` and `backk` share a type, so the compiler has no type mismatch to report if they are
// swapped.
MissionRoles SheepManager::roles() {
    return {_levels, _player, _type, _time, _target, _assighntargets,
            animalcontrolls, _playercontrolls, vehiclecam, _targetSheep, back, backk, anim};
}

// Content finds fields and operations by these exact strings, unusual spellings included, so they
// must stay unchanged when a member is renamed.
AT_REGISTER(SheepManager, s) {
    s.field("_levels", &SheepManager::_levels);
    s.field("_player", &SheepManager::_player);
    s.field("_type", &SheepManager::_type);
    s.field("_time", &SheepManager::_time);
    s.field("_target", &SheepManager::_target);
    s.field("_assighntargets", &SheepManager::_assighntargets);
    s.field("animalcontrolls", &SheepManager::animalcontrolls);
    s.field("_playercontrolls", &SheepManager::_playercontrolls);
    s.field("vehiclecam", &SheepManager::vehiclecam);
    s.field("_targetSheep", &SheepManager::_targetSheep);
    s.field("back", &SheepManager::back);
    s.field("anim", &SheepManager::anim);
    s.field("_1stlevelsheep", &SheepManager::_1stlevelsheep);
    s.field("_2ndlevelsheep", &SheepManager::_2ndlevelsheep);
    s.field("_trucksheep1", &SheepManager::_trucksheep1);
    s.field("_trucksheep2", &SheepManager::_trucksheep2);
    s.field("seconpositiontruck", &SheepManager::seconpositiontruck);
    s.field("sheeparrowlevel4", &SheepManager::sheeparrowlevel4);
    s.field("sheeparrowlevel5", &SheepManager::sheeparrowlevel5);
    s.field("backk", &SheepManager::backk);
    s.op("_textoflevel", &SheepManager::_textoflevel);
    s.op("_upmoveSheep", &SheepManager::_upmoveSheep);
    s.op("_idle", &SheepManager::_idle);
    s.op("_kickSheep", &SheepManager::_kickSheep);
    s.op("waitforback", &SheepManager::waitforback);
}

}  // namespace game
