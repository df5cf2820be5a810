/*
 * Runs the truck's side of a mission, from parking in a bay to handing control to the animal, and
 * ends the level at the finish or after a crash. While the truck touches a bay, on_trigger_stay
 * fills a gauge step by step, and a full gauge swaps controls, cameras and buttons. The panel
 * shown then is the one awake picked for the active campaign. The animal released is _sheep, which
 * comes from the scene or from the "Animals" node, where the start timer and the herd bay look it
 * up.
 */
#include "game/missions/playerscript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PathMover.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Image.h"
#include "game/missions/Human_Controller1.h"
#include "game/missions/LevelAnimals.h"
#include "game/missions/LevelUnlock.h"
#include "game/state/AnimalMode.h"

#include <algorithm>

namespace game {
namespace {

int stored(std::string_view key) { return engine::save_store().get_int(key); }
// Only a stored value of exactly 1 counts as set.
bool flag(std::string_view key) { return stored(key) == 1; }

// Switches the listener off instead of stopping single sources; a scene without a listener is left
// as it is.
void silence_game() {
    if (auto* listener = engine::Engine::current().find_component<engine::AudioListener>())
        listener->set_enabled(false);
}

// Puts the animal riding in the truck into the world as a walkable body.
void release_rider(engine::Node& animal) {
    // Detached first, so the animal no longer moves with the truck. Its first child must carry the
    // mesh collider.
    animal.detach();
    animal.child(0).get<engine::MeshCollider>().set_enabled(true);
}

}  // namespace

void playerscript::awake() {
    const auto mode = active_mode();
    if (!mode) return;  // no campaign: keep the scene's panel
    switch (*mode) {
        case AnimalMode::Horse: animalcontroller = _horsecontrols; break;
        case AnimalMode::Lion: animalcontroller = lioncontrolsl; break;
        case AnimalMode::Sheep: animalcontroller = sheepcontrols; break;
        case AnimalMode::Cow: animalcontroller = cowcontrols; break;
        case AnimalMode::Deer: animalcontroller = deercontrols; break;
        case AnimalMode::Dog: animalcontroller = dogcontrols; break;
    }
}

// In the lion campaign the destination marker takes over the pose of _cube before any bay can show
// it.
void playerscript::start() {
    start_routine(wait());
    if (flag(keys::MLion)) {
        _nextdestipoint->set_position(_cube->position());
        _nextdestipoint->set_rotation(_cube->rotation());
    }
}

engine::Routine playerscript::wait() {
    // Counts real time, so a changed time scale does not stretch the delay before the camera gets
    // its target.
    co_await engine::real_seconds(3.0);
    if (!take_first_animal()) co_return;  // no herd list in this level
    maincam->get<engine::FollowCamera>().set_target(&*_sheep);
}

// Changes both _1stanimal and _sheep, or neither when there is no "Animals" node. The node must
// carry a LevelAnimals list with at least one entry, since the first is taken unchecked.
bool playerscript::take_first_animal() {
    engine::Node* animals = engine::Engine::current().find("Animals");
    if (!animals) return false;
    _1stanimal = animals;
    _sheep = &*animals->get<LevelAnimals>()._Animals[0];
    return true;
}

void playerscript::on_trigger_stay(engine::Collider& other) {
    engine::Node& bay = other.node();
    // A bay already handed over goes at the end of the frame; later steps of the frame skip it.
    if (bay.pending_destroy()) return;
    if (bay.compare_tag("parking"))
        parking_bay_step(bay);
    else if (bay.compare_tag("park1"))
        herd_bay_step(bay);
}

// Runs again in each contact step until the hand-over, so everything here has to bear repeating;
// "Park" is looked up anew and skipped once it is gone.
void playerscript::bay_contact(engine::Node& bay) {
    parkingimgg->set_active(true);
    _parkingimg->node().set_active(true);
    // Detached before "Park" is destroyed, so a bay placed under that node does not go with it.
    bay.detach();
    truckcontrol->set_active(false);
    if (engine::Node* park = engine::Engine::current().find("Park")) park->destroy();
    node().get<engine::Rigidbody>().is_kinematic = true;  // held in the bay until the hand-over
}

// Undoes what bay_contact set up, except that the truck controls stay off: the truck's body is
// freed, the gauge hidden, and the animal's camera and panel take over.
void playerscript::hand_over_to_animal() {
    node().get<engine::Rigidbody>().is_kinematic = false;
    backk->set_active(false);
    _parkingimg->node().set_active(false);
    parkingimgg->set_active(false);
    _back->set_active(true);
    _vehicleCam->set_active(false);
    maincam->set_active(true);
    animalcontroller->set_active(true);
}

// The gauge is read before it is raised, so the hand-over comes one contact step after it fills.
// From empty that takes about 200 steps of 0.005.
void playerscript::parking_bay_step(engine::Node& bay) {
    bay_contact(bay);
    const float gauge = _parkingimg->fill_amount;
    if (gauge < 1.0f) {
        _parkingimg->set_fill_amount(gauge + 0.005f);
        return;
    }
    // The hand-over needs exactly 1, so the image has to cap its fill there; repeated steps of
    // 0.005 need not add up to 1 exactly.
    if (gauge != 1.0f) return;

    hand_over_to_animal();
    // Emptied so that the next bay starts from nothing.
    _parkingimg->set_fill_amount(0.0f);

    // The lion campaign's level key decides the marker and the door in every campaign.
    const int lion_level = stored(keys::LLevel);
    if (lion_level <= 4) _nextdestipoint->set_active(true);
    // The level 1 checks matter when the lion level is above 4; up to 4 the marker is already on.
    if (flag(keys::MHorse) && stored(keys::HLevel) == 1) _nextdestipoint->set_active(true);
    if (flag(keys::MSheep) && stored(keys::SLevel) == 1) _nextdestipoint->set_active(true);
    if (flag(keys::MCow)) {
        const int level = stored(keys::CLevel);
        if (level == 5) {
            release_rider(*_sheep);
            // Has to follow the lines that show the marker: with lion level 2 and cow level 5 it
            // was switched on above and goes off again here.
            _nextdestipoint->set_active(false);
            engine::Log::info("check");
        } else if (level == 1) {
            _nextdestipoint->set_active(true);
        }
    }
    if (flag(keys::MDeer) && stored(keys::DLevel) == 1) _nextdestipoint->set_active(true);
    if (lion_level == 5) {
        // The animator is enabled before its flag is set, so it is running when the door is told
        // to open.
        _door->set_enabled(true);
        _door->set_bool("doorOpen", true);
    }
    if (flag(keys::MDog) && stored(keys::DogLevel) == 3) {
        // Like the cow's fifth level, this one has the animal riding in the truck, so it is set
        // down here and the marker hidden after all the checks that could show it.
        release_rider(*_sheep);
        _nextdestipoint->set_active(false);
    }

    // Applies to every campaign, so _sheep must be set by now, either in the scene or by
    // take_first_animal.
    _sheep->get<Human_Controller1>().set_enabled(true);
    _sheep->get<engine::Rigidbody>().is_kinematic = false;
    // Destroying the bay keeps it from handing over twice; on_trigger_stay skips it while the
    // removal is pending.
    bay.destroy();
}

// Compares nodes by identity, so two herd bays with the same name or tag are told apart.
bool playerscript::herd_bay_done(const engine::Node& bay) const {
    return std::any_of(herd_bays_done_.begin(), herd_bays_done_.end(),
                       [&](const engine::Ref<engine::Node>& r) { return r == &bay; });
}

void playerscript::herd_bay_step(engine::Node& bay) {
    // The herd bay stays in place; after its hand-over it leaves the truck alone.
    if (herd_bay_done(bay)) return;
    bay_contact(bay);
    // Looked up in each contact step, so the hand-over gets the list's first animal even if the
    // truck parks before the start timer has ended.
    if (!take_first_animal()) engine::content_fault("a \"park1\" bay needs an active node named \"Animals\"");
    const float gauge = _parkingimg->fill_amount;
    if (gauge < 1.0f) {
        _parkingimg->set_fill_amount(gauge + 0.005f);
        return;
    }
    if (gauge != 1.0f) return;

    hand_over_to_animal();
    // The herd's first animal is set down at every level, with no campaign or level check as in
    // the parking bay.
    _sheep->detach();
    _sheep->get<engine::Rigidbody>().is_kinematic = false;
    _sheep->child(0).get<engine::MeshCollider>().set_enabled(true);
    _sheep->get<Human_Controller1>().set_enabled(true);
    // Recorded last; from the next contact step on, herd_bay_done returns early and the truck is
    // not made kinematic again.
    herd_bays_done_.emplace_back(&bay);
}

void playerscript::on_trigger_enter(engine::Collider& other) {
    if (other.node().compare_tag("Finish")) finish();
}

// Each campaign with its flag set gets its unlock, while the panel and the silence follow once,
// even if no flag is set.
void playerscript::finish() {
    engine::Time::set_time_scale(0);
    for (const ModeKeys& mode : kModes) {
        if (!mode_flag_set(mode)) continue;
        // The dog campaign's last level opens nothing further here.
        unlock_next_level(mode, mode.mode == AnimalMode::Dog ? std::optional<int>(4) : std::nullopt);
    }
    LevelComplete->set_active(true);
    silence_game();
}

// A "Fail" body ends the level at once; a "traffic" body ends it after the delay in waitfail.
void playerscript::on_collision_enter(engine::Collision& collision) {
    engine::Node* other = collision.node;
    if (!other) return;
    if (other->compare_tag("Fail")) {
        silence_game();
        levelfail->set_active(true);
        engine::Time::set_time_scale(0);
    }
    if (other->compare_tag("traffic")) {
        engine::Node* car = other->parent();
        if (!car) engine::content_fault(fmt::format("traffic body \"{}\" has no parent car", other->path()));
        // The mover sits on the parent car, not on the body that was hit, and that body needs a
        // first child to switch on.
        car->get<engine::PathMover>().pause();
        other->child(0).set_active(true);
        start_routine(waitfail());
    }
}

engine::Routine playerscript::waitfail() {
    // The game runs on for two seconds after the hit, and only then do the fail panel and the time
    // stop come.
    co_await engine::seconds(2.0);
    levelfail->set_active(true);
    engine::Time::set_time_scale(0);
}

AT_REGISTER(playerscript, s) {
    s.field("_parkingimg", &playerscript::_parkingimg);
    s.field("_back", &playerscript::_back);
    s.field("_sheep", &playerscript::_sheep);
    s.field("_vehicleCam", &playerscript::_vehicleCam);
    s.field("maincam", &playerscript::maincam);
    s.field("truckcontrol", &playerscript::truckcontrol);
    s.field("animalcontroller", &playerscript::animalcontroller);
    s.field("_nextdestipoint", &playerscript::_nextdestipoint);
    s.field("LevelComplete", &playerscript::LevelComplete);
    s.field("levelfail", &playerscript::levelfail);
    s.field("_1stanimal", &playerscript::_1stanimal);
    s.field("_cube", &playerscript::_cube);
    s.field("_horsecontrols", &playerscript::_horsecontrols);
    s.field("lioncontrolsl", &playerscript::lioncontrolsl);
    s.field("sheepcontrols", &playerscript::sheepcontrols);
    s.field("cowcontrols", &playerscript::cowcontrols);
    s.field("deercontrols", &playerscript::deercontrols);
    s.field("dogcontrols", &playerscript::dogcontrols);
    s.field("_door", &playerscript::_door);
    s.field("parkingimgg", &playerscript::parkingimgg);
    s.field("backk", &playerscript::backk);
}

}  // namespace game
