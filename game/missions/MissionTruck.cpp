#include "game/missions/MissionTruck.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PathMover.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Image.h"
#include "game/missions/HandOver.h"
#include "game/missions/LevelHerd.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/LevelCompletion.h"
#include "game/state/Earnings.h"
#include "game/state/Keys.h"
#include "game/state/Stars.h"
#include "game/state/Registration.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace game {
namespace {

// Turns off the scene's audio listener, which mutes all sources at once; a scene without one is
// left as it is.
void silence_game() {
    if (auto* listener = engine::Engine::current().find_component<engine::AudioListener>())
        listener->set_enabled(false);
}

// What the truck does after a bay hand-over, per campaign (AnimalMode order).
struct BayFollowUp {
    int marker_level;   // the level that shows the next goal's marker (0: none)
    int release_level;  // the level whose rider steps off the truck here (0: none)
};
// Indexed by the campaign's AnimalMode value, so the rows must keep that order. For example, Cow
// at level 1 shows the marker and at level 5 releases its rider.
constexpr std::array<BayFollowUp, 6> kBayFollowUps = {{
    {1, 0},  // Horse
    {0, 0},  // Lion: its own key decides, below
    {1, 0},  // Sheep
    {1, 5},  // Cow
    {1, 0},  // Deer
    {0, 3},  // Dog
}};

// The animal panel of each campaign, in AnimalMode order.
constexpr std::array<engine::Ref<engine::Node> MissionTruck::*, 6> kPanels = {
    &MissionTruck::horse_controls, &MissionTruck::lion_controls, &MissionTruck::sheep_controls,
    &MissionTruck::cow_controls,   &MissionTruck::deer_controls, &MissionTruck::dog_controls,
};

}  // namespace

void MissionTruck::awake() {
    mission_ = mission_of(flow);
    lion_level_ = mission_.level_of(AnimalMode::Lion);
    // The panels this mission uses, picked once among those the content names.
    if (mission_.herd) {
        if (herd_level_complete) level_complete = herd_level_complete;
        if (herd_level_fail) level_fail = herd_level_fail;
        if (herd_animal_controls) animal_controls = herd_animal_controls;
    }
    if (!mission_.campaign) return;  // no campaign: keep the scene's panel
    animal_controls = this->*kPanels[static_cast<std::size_t>(*mission_.campaign)];
}

void MissionTruck::start() {
    // The routine waits before it does anything, so the marker below is placed well before the
    // camera turns to the animal.
    start_routine(aim_at_first_animal());
    if (mission_.is(AnimalMode::Lion)) {
        next_goal_marker->set_position(lion_marker_spot->position());
        next_goal_marker->set_rotation(lion_marker_spot->rotation());
    }
}

// Unset references go out as null pointers, so the hand-over can be called in scenes that lack
// some of these nodes.
ControlNodes MissionTruck::control_nodes() {
    return {.truck_controls = truck_controls.try_get(),
            .animal_controls = animal_controls.try_get(),
            .driving_camera = driving_camera.try_get(),
            .follow_camera = follow_camera.try_get(),
            .animal_back = animal_back.try_get(),
            .truck_back = truck_back.try_get()};
}

engine::Routine MissionTruck::aim_at_first_animal() {
    // Real seconds, so the wait is not stretched or stopped by the time scale.
    co_await engine::real_seconds(3.0);
    if (!take_first_animal()) co_return;  // no herd list in this level
    follow_camera->get<engine::FollowCamera>().set_target(&*animal);
}

// Points `herd` and `animal` at the level's list and its first entry. Returns false, leaving both
// unchanged, when no "Animals" node is found; a node that is found must have a LevelHerd with at
// least one entry.
bool MissionTruck::take_first_animal() {
    engine::Node* animals = engine::Engine::current().find("Animals");
    if (!animals) return false;
    herd = animals;
    animal = &*animals->get<LevelHerd>()._Animals[0];
    return true;
}

void MissionTruck::on_trigger_stay(engine::Collider& other) {
    engine::Node& bay = other.node();
    // A bay already handed over goes at the end of the frame; later steps of the frame skip it.
    if (bay.pending_destroy()) return;
    const bool parking = bay.compare_tag("parking");
    if (!parking && !bay.compare_tag("park1")) return;
    if (!stands_in_bay(bay)) return;
    if (parking)
        parking_bay_step(bay);
    else
        herd_bay_step(bay);
}

// The bay step starts only once the whole truck stands on the pad and has stopped; from then
// on it holds the truck whatever it reads.
bool MissionTruck::stands_in_bay(engine::Node& bay) {
    if (held_bay_ == &bay) return true;
    if (!bay.compare_tag("parking") && herd_bay_done(bay)) return true;  // it leaves the truck alone
    const float speed_kmh = glm::length(node().get<engine::Rigidbody>().velocity()) * 3.6f;
    reading_ = bay_fit(node(), bay, speed_kmh);
    reading_time_ = engine::Time::time();
    read_bay_ = &bay;
    if (reading_ != BayFit::Parked) return false;
    held_bay_ = &bay;
    return true;
}

BayFit MissionTruck::bay_reading() const {
    // A reading is current for the physics step it was made in and the one after.
    const bool fresh = reading_time_ >= 0.0 && engine::Time::time() - reading_time_ <= 2.0 * engine::Time::fixed_delta_time() + 1e-6;
    return fresh && read_bay_.try_get() ? reading_ : BayFit::Outside;
}

engine::Node* MissionTruck::bay_in_reach() const {
    return bay_reading() == BayFit::Outside ? nullptr : read_bay_.try_get();
}

void MissionTruck::hold_in_bay(engine::Node& bay) {
    gauge_frame->set_active(true);
    gauge->node().set_active(true);
    // Detached before "Park" is destroyed, so a bay placed under that node is not destroyed along
    // with it.
    bay.detach();
    truck_controls->set_active(false);
    // Repeated calls for the same bay find no "Park" once it is gone and skip this.
    if (engine::Node* park = engine::Engine::current().find("Park")) park->destroy();
    node().get<engine::Rigidbody>().is_kinematic = true;  // held in the bay until the hand-over
}

// Hides the gauge, then lets give_control_to_animal switch controls and cameras using the nodes
// collected by control_nodes().
void MissionTruck::hand_over_to_animal() {
    gauge->node().set_active(false);
    gauge_frame->set_active(false);
    give_control_to_animal(node(), control_nodes());
}

// The bay is held on each step, but everything after the gauge check happens once: the bay is then
// destroyed, and on_trigger_stay ignores it while that is pending. `animal` must be set by then,
// from the scene or by aim_at_first_animal().
void MissionTruck::parking_bay_step(engine::Node& bay) {
    hold_in_bay(bay);
    if (!fill_gauge(*gauge)) return;
    hand_over_to_animal();
    // Emptied so that the next bay starts filling from zero.
    gauge->set_fill_amount(0.0f);
    bay_follow_up();
    let_animal_walk(*animal);
    bay.destroy();
}

// Applies two rules in turn: first the lion's stored level, whatever the campaign, then the
// campaign's own row in kBayFollowUps. The second can undo the first, so their order matters.
void MissionTruck::bay_follow_up() {
    // The lion's last level opens its cage door; every earlier one shows the marker.
    if (lion_level_ < kLevelsPerCampaign) next_goal_marker->set_active(true);
    if (lion_level_ == kLevelsPerCampaign) {
        cage_door->set_enabled(true);
        cage_door->set_bool("doorOpen", true);
    }
    if (!mission_.campaign) return;
    const BayFollowUp& rule = kBayFollowUps[static_cast<std::size_t>(*mission_.campaign)];
    if (mission_.level == rule.marker_level) next_goal_marker->set_active(true);
    if (mission_.level == rule.release_level) {
        release_animal(*animal);
        // The lion rule above may just have shown the marker. With the lion at level 2 and Cow at
        // level 5, it is switched on there and off again here.
        next_goal_marker->set_active(false);
        if (mission_.is(AnimalMode::Cow)) engine::Log::info("check");
    }
}

// Compares nodes by identity, so another "park1" bay still gets its own hand-over after the first
// is done.
bool MissionTruck::herd_bay_done(const engine::Node& bay) const {
    return std::any_of(herd_bays_done_.begin(), herd_bays_done_.end(),
                       [&](const engine::Ref<engine::Node>& r) { return r == &bay; });
}

void MissionTruck::herd_bay_step(engine::Node& bay) {
    // The herd bay stays in place; after its hand-over it leaves the truck alone.
    if (herd_bay_done(bay)) return;
    hold_in_bay(bay);
    // Looked up on each step before the gauge is checked, so a missing herd is reported as soon as
    // the truck enters and `animal` is current when it is released.
    if (!take_first_animal()) engine::content_fault("a \"park1\" bay needs an active node named \"Animals\"");
    if (!fill_gauge(*gauge)) return;
    hand_over_to_animal();
    release_animal(*animal);
    // Recorded last: until the gauge is full the bay must keep being processed, and afterwards
    // this entry is what stops it.
    herd_bays_done_.emplace_back(&bay);
}

void MissionTruck::on_trigger_enter(engine::Collider& other) {
    if (other.node().compare_tag("Finish")) finish();
}

namespace {
// A herd level has no clock of its own to rate: a finish earns all three stars, kept as the
// level's best for the herd level screen, and pays like one; no best yet is a first finish.
void pay_for_herd_level() {
    const int level = engine::save_store().get_int(keys::LeveNo);
    const bool first_finish = best_stars(kHerdStars, level) == 0;
    record_stars(kHerdStars, level, kMaxStars);
    pay_for_level(kMaxStars, first_finish);
}
}  // namespace

void MissionTruck::finish() {
    // A level completes once: a second touch of the finish (another of the truck's colliders)
    // neither rates nor pays it again.
    if (level_complete->active_self()) return;
    engine::Time::set_time_scale(0);
    for (const ModeKeys& mode : kModes)
        if (mission_.flagged(mode.mode)) complete_level(*flow, mode.mode, CompletionPoint::TruckFinish);
    if (mission_.herd) pay_for_herd_level();
    level_complete->set_active(true);
    silence_game();
}

// A "Fail" body ends the level at once. A "traffic" body stops its car and shows the body's first
// child, then fails the level after a delay, with the time scale left alone until then.
void MissionTruck::on_collision_enter(engine::Collision& collision) {
    engine::Node* other = collision.node;
    if (!other) return;
    if (other->compare_tag("Fail")) {
        silence_game();
        level_fail->set_active(true);
        engine::Time::set_time_scale(0);
    }
    if (other->compare_tag("traffic")) {
        engine::Node* car = other->parent();
        if (!car) engine::content_fault(fmt::format("traffic body \"{}\" has no parent car", other->path()));
        // The PathMover is expected on the parent, not on the body that was hit, hence the fault
        // above when there is no parent.
        car->get<engine::PathMover>().pause();
        other->child(0).set_active(true);
        start_routine(fail_after_crash());
    }
}

engine::Routine MissionTruck::fail_after_crash() {
    // Gives the crash two seconds on screen before the panel appears and time stops.
    co_await engine::seconds(2.0);
    level_fail->set_active(true);
    engine::Time::set_time_scale(0);
}

AT_REGISTER_AS(MissionTruck, "playerscript", s) {
    s.field("_parkingimg", &MissionTruck::gauge);
    s.field("_back", &MissionTruck::animal_back);
    s.field("_sheep", &MissionTruck::animal);
    s.field("_vehicleCam", &MissionTruck::driving_camera);
    s.field("maincam", &MissionTruck::follow_camera);
    s.field("truckcontrol", &MissionTruck::truck_controls);
    s.field("animalcontroller", &MissionTruck::animal_controls);
    s.field("_nextdestipoint", &MissionTruck::next_goal_marker);
    s.field("LevelComplete", &MissionTruck::level_complete);
    s.field("levelfail", &MissionTruck::level_fail);
    s.field("_1stanimal", &MissionTruck::herd);
    s.field("_cube", &MissionTruck::lion_marker_spot);
    s.field("_horsecontrols", &MissionTruck::horse_controls);
    s.field("lioncontrolsl", &MissionTruck::lion_controls);
    s.field("sheepcontrols", &MissionTruck::sheep_controls);
    s.field("cowcontrols", &MissionTruck::cow_controls);
    s.field("deercontrols", &MissionTruck::deer_controls);
    s.field("dogcontrols", &MissionTruck::dog_controls);
    s.field("_door", &MissionTruck::cage_door);
    s.field("parkingimgg", &MissionTruck::gauge_frame);
    s.field("backk", &MissionTruck::truck_back);
    s.field("mission", &MissionTruck::flow);
    s.field("herdlevelcomplete", &MissionTruck::herd_level_complete);
    s.field("herdlevelfaild", &MissionTruck::herd_level_fail);
    s.field("herdanimalcontroller", &MissionTruck::herd_animal_controls);
}

}  // namespace game
