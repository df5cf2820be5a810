/*
 * Runs the level stored under DogLevel as a row of steps. start gives the shared set-up this
 * script's fields in the order roles lays down, then _textoflevel looks up the level and applies
 * its row to this object. From then on the button methods send their actions to the animal in
 * anim, and waitforback can be called by name to show back.
 */
#include "game/missions/DogManager.h"

#include "engine/core/Registry.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/Human_Controller1.h"
#include "game/state/Keys.h"

namespace game {
namespace {

// The dog campaign: a camel fetched from a friend's house, to the hospital and on to the dairy farm.
using M = DogManager;
using St = MissionSteps<M>;

// Only level 1 writes the timer's seconds; `back` comes 1 second into the walk levels.
const MissionLevels<M>& table() {
    // The animal changes with the row: firstdog in the first two, truckdog in the third and fifth,
    // leve4dog in the fourth. The three rows that lead it on foot (second, fourth and fifth) each
    // freeze the truck, bring up the animal controls and turn the camera off; a new row of that
    // kind needs all three.
    static const MissionLevels<M> levels = {{
        {St::show("Farmer bought a Camel from his friend. Go to friend house to pick the camel.", 1, 20),
         St::point(0), St::anim(&M::firstdog)},
        {St::show_minutes("Load camel to Truck.", 2), St::deactivate(&M::backk), St::freeze_truck(),
         St::anim(&M::firstdog), St::back_after(1), St::animal_controls(), St::walk(&M::firstdog), St::follow_on(),
         St::follow(&M::firstdog), St::activate(&M::truckdesti), St::camera_off()},
        {St::show_minutes("Load camel to hospital for checkup.", 2), St::activate(&M::truckdog),
         St::anim(&M::truckdog), St::point(1)},
        {St::deactivate(&M::backk), St::show_minutes("Load Camel  to truck and move to the farm.", 2),
         St::freeze_truck(), St::anim(&M::leve4dog), St::back_after(1), St::animal_controls(),
         St::walk(&M::leve4dog), St::follow(&M::leve4dog), St::follow_on(), St::camera_off(),
         St::activate(&M::truckdesti2)},
        {St::activate(&M::arrowlevel5), St::hide_pointer(), St::deactivate(&M::backk), St::back_after(1),
         St::show_minutes("Take camel to the dairy farm for protection of farm.", 1), St::freeze_truck(),
         St::anim(&M::truckdog), St::animal_controls(), St::release(&M::truckdog, 0), St::activate(&M::truckdog),
         St::follow_on(), St::follow(&M::truckdog), St::camera_off()},
    }};
    return levels;
}

}  // namespace

// Leaves the time scale as MoodManager set it.
void DogManager::start() {
    // Runs before the row's steps, which then replace parts of this starting state.
    start_mission_level(roles(), keys::DogLevel, false);
    _textoflevel();
}

// Does not repeat the set-up when called by name, so the steps then act on the scene as it stands.
void DogManager::_textoflevel() {
    run_mission_level(*this, table(), engine::save_store().get_int(keys::DogLevel));
}

// The action reaches the animal that anim holds at the moment of the call, not one fixed at start.
void DogManager::_upmoveLion() { drive_anim(anim, &Human_Controller1::_downstate); }
void DogManager::_idle() { drive_anim(anim, &Human_Controller1::up); }
void DogManager::_kickLion() { drive_anim(anim, &Human_Controller1::Kick); }
// Acts at once, so a delay has to come before the call.
void DogManager::waitforback() { back->set_active(true); }

// Fits this script's own names to the shared roles by position: Dogcontrols stands for the
// animal's controls, truckcontrolls for the player's and _targetLionCam for the follow camera.
MissionRoles DogManager::roles() {
    return {_levels, _player, _type, _time, _target, _assighntargets,
            Dogcontrols, truckcontrolls, vehicleCamera, _targetLionCam, back, backk, anim};
}

// Names here must match their users letter for letter, odd spellings such as leve4dog included.
AT_REGISTER(DogManager, s) {
    s.field("_levels", &DogManager::_levels);
    s.field("_player", &DogManager::_player);
    s.field("_type", &DogManager::_type);
    s.field("_time", &DogManager::_time);
    s.field("_target", &DogManager::_target);
    s.field("_assighntargets", &DogManager::_assighntargets);
    s.field("_targetLionCam", &DogManager::_targetLionCam);
    s.field("back", &DogManager::back);
    s.field("vehicleCamera", &DogManager::vehicleCamera);
    s.field("anim", &DogManager::anim);
    s.field("firstdog", &DogManager::firstdog);
    s.field("truckdog", &DogManager::truckdog);
    s.field("truckcontrolls", &DogManager::truckcontrolls);
    s.field("Dogcontrols", &DogManager::Dogcontrols);
    s.field("backk", &DogManager::backk);
    s.field("truckdesti", &DogManager::truckdesti);
    s.field("leve4dog", &DogManager::leve4dog);
    s.field("truckdesti2", &DogManager::truckdesti2);
    s.field("arrowlevel5", &DogManager::arrowlevel5);
    s.op("_textoflevel", &DogManager::_textoflevel);
    s.op("_upmoveLion", &DogManager::_upmoveLion);
    s.op("_idle", &DogManager::_idle);
    s.op("_kickLion", &DogManager::_kickLion);
    s.op("waitforback", &DogManager::waitforback);
}

}  // namespace game
