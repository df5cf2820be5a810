/*
 * Ends the walking part of a mission once an animal's collider reaches a trigger zone. The enter
 * and stay handlers of each zone filter touches through arrives() and pass the accepted ones to
 * that zone's arrive(), which completes the level, hands control to the truck or counts the animal
 * into its herd. The two completion zones learn the running campaign from the flow's mission
 * flags, and the active level_complete node is their marker that the level is already done.
 */
#include "game/missions/Zones.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/fx/ArrowTarget.h"
#include "game/missions/HandOver.h"
#include "game/missions/HerdMission.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/LevelCompletion.h"
#include "game/missions/MissionTruck.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace game {
namespace {

// The animal's root: the collider's parent ("animal") or grandparent ("animal1" in the pen).
engine::Node& parent_of(const engine::Node& n) {
    engine::Node* p = n.parent();
    if (!p) engine::content_fault(fmt::format("animal collider \"{}\" has no parent", n.path()));
    return *p;
}

// The animal whose collider touches a zone (the node of the body it belongs to), or nullptr for
// any other collider.
const engine::Node* animal_of(const engine::Collider& other) {
    // The tag is read from the collider's own node, not from the animal's root, so a root without
    // the tag is fine.
    if (!other.node().compare_tag("animal") && !other.node().compare_tag("animal1")) return nullptr;
    const engine::Rigidbody* body = other.attached_rigidbody();
    // Without a rigidbody the collider's parent stands in for the animal. That parent can be null,
    // so callers test the result.
    return body ? &body->node() : other.node().parent();
}

// Whether a touch arrives: at first touch, or (inside_only) once the animal stands inside.
bool arrives(const engine::Node& zone, bool inside_only, const engine::Collider& other, bool stay) {
    // In first-touch mode a stay never counts. With inside_only both events are tested alike, so
    // an animal that is already over the box on its first touch arrives at once.
    if (!inside_only) return !stay;
    const engine::Node* animal = animal_of(other);
    return animal && stands_inside(zone, *animal);
}

}  // namespace

bool stands_inside(const engine::Node& zone, const engine::Node& animal) {
    const auto* box = zone.find<engine::BoxCollider>();
    // With no box there is no area to test, and the animal counts as inside.
    if (!box) return true;
    // A mirrored zone has a negative scale; without abs() its half extents would be negative and
    // no position could pass the test.
    const glm::vec3 scale = glm::abs(zone.lossy_scale());
    // Only the rotation is undone, so the offset lies along the zone's axes but stays in world
    // units. The box's centre and size are therefore scaled to match: a size of 4 at scale 2 gives
    // a half extent of 4, and a root 3.5 units from the box's centre is inside.
    const glm::vec3 local = glm::inverse(zone.rotation()) * (animal.position() - zone.position()) - box->center * scale;
    const glm::vec3 half = box->size * scale * 0.5f;
    // Height is ignored, and a root exactly on the edge counts as inside.
    return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
}

// --- DeliveryZone ("detectanimal") ------------------------------------------

void DeliveryZone::start() {
    if (mission_of(flow).flagged(AnimalMode::Lion)) cage_door->set_bool("doorOpen", true);  // open for the lion
}

void DeliveryZone::complete(AnimalMode campaign) {
    if (level_complete->active_self()) return;  // completes once: no second rating or pay
    engine::Time::set_time_scale(0);
    complete_level(*flow, campaign, CompletionPoint::DeliveryZone);
    level_complete->set_active(true);
}

void DeliveryZone::on_trigger_enter(engine::Collider& other) {
    if (arrives(node(), inside_only, other, false)) arrive(other);
}

// Stay events keep coming while the animal remains in the zone, so arrive() has to tolerate being
// called again after it has already acted.
void DeliveryZone::on_trigger_stay(engine::Collider& other) {
    if (inside_only && arrives(node(), inside_only, other, true)) arrive(other);
}

void DeliveryZone::arrive(engine::Collider& other) {
    engine::Node& arrived = other.node();
    engine::Log::info(arrived.tag());
    const CurrentMission& mission = mission_of(flow);
    if (arrived.compare_tag("animal")) {
        // The loop does not stop at the first flagged mode; the check in complete() is what keeps
        // a second one from completing the level again.
        for (const ModeKeys& mode : kModes) {
            if (!mission.flagged(mode.mode)) continue;
            switch (mode.mode) {
                case AnimalMode::Horse:
                    // The walking elephant becomes its copy riding in the truck.
                    riding_elephants[0]->set_active(true);
                    parent_of(arrived).set_active(false);
                    complete(mode.mode);
                    break;
                case AnimalMode::Lion:
                    if (door_closing_) break;  // already in, the door closing behind it
                    // The latch is set only for inside_only zones, where each further stay event
                    // would otherwise restart the fade and start another waitdoor().
                    door_closing_ = inside_only;
                    parent_of(arrived).get<engine::Animation>().cross_fade("Idle");
                    lion_controls->set_active(false);
                    cage_door->set_bool("doorOpen", false);  // closes behind the lion
                    start_routine(waitdoor());
                    break;
                default: complete(mode.mode); break;
            }
        }
    } else if (arrived.compare_tag("animal1") && mission.flagged(AnimalMode::Horse)) {
        // The second elephant has its own riding copy, at index 1; the copy at index 0 belongs to
        // the one tagged "animal".
        riding_elephants[1]->set_active(true);
        parent_of(arrived).set_active(false);
        complete(AnimalMode::Horse);
    }
}

// Gives the door five seconds to close behind the lion before complete() sets the time scale to 0.
engine::Routine DeliveryZone::waitdoor() {
    co_await engine::seconds(5.0);
    complete(AnimalMode::Lion);
}

// --- CompletionZone ("levecomletee") ------------------------------------------

void CompletionZone::on_trigger_enter(engine::Collider& other) {
    if (arrives(node(), inside_only, other, false)) arrive(other);
}

void CompletionZone::on_trigger_stay(engine::Collider& other) {
    if (inside_only && arrives(node(), inside_only, other, true)) arrive(other);
}

void CompletionZone::arrive(engine::Collider& other) {
    // arrives() lets "animal1" through as well when inside_only is off or that animal stands
    // inside, so the tag is narrowed here.
    if (!other.node().compare_tag("animal")) return;
    if (level_complete->active_self()) return;  // completes once: no second rating or pay
    const CurrentMission& mission = mission_of(flow);
    for (const ModeKeys& mode : kModes) {
        if (!mission.flagged(mode.mode)) continue;
        engine::Time::set_time_scale(0);
        complete_level(*flow, mode.mode, CompletionPoint::CompletionZone);
        level_complete->set_active(true);
    }
}

// --- LoadingPoint ("dogpoint") ------------------------------------------

void LoadingPoint::on_trigger_enter(engine::Collider& other) {
    if (arrives(node(), inside_only, other, false)) arrive(other);
}

void LoadingPoint::on_trigger_stay(engine::Collider& other) {
    if (inside_only && arrives(node(), inside_only, other, true)) arrive(other);
}

void LoadingPoint::arrive(engine::Collider& other) {
    // The last step below switches this node off, so a touch delivered after that is dropped
    // instead of handing over twice.
    if (!node().active_self()) return;
    if (!other.node().compare_tag("animal")) return;
    // The nodes go through try_get(), which yields null for an unset reference. The truck, pointer
    // and rider are used directly and have to be set.
    give_control_to_truck(*truck, {.truck_controls = truck_controls.try_get(),
                                     .animal_controls = animal_controls.try_get(),
                                     .driving_camera = driving_camera.try_get(),
                                     .follow_camera = follow_camera.try_get(),
                                     .animal_back = animal_back.try_get(),
                                     .truck_back = truck_back.try_get()});
    parent_of(other.node()).set_active(false);  // the animal boards the truck
    pointer->_target = next_goal;
    rider->set_active(true);
    if (engine::Node* leg = next_leg.try_get()) leg->set_active(true);
    node().set_active(false);  // the loading point works once
}

// --- HerdPen ("detectanimal1") ------------------------------------------

void HerdPen::on_trigger_enter(engine::Collider& other) {
    if (arrives(node(), inside_only, other, false)) arrive(other);
}

void HerdPen::on_trigger_stay(engine::Collider& other) {
    if (inside_only && arrives(node(), inside_only, other, true)) arrive(other);
}

void HerdPen::arrive(engine::Collider& other) {
    engine::Node& arrived = other.node();
    engine::Node* animal = nullptr;
    // An "animal1" collider sits one level deeper than an "animal" one, so its root is two parents
    // up. The component lookups below need that root.
    if (arrived.compare_tag("animal"))
        animal = &parent_of(arrived);
    else if (arrived.compare_tag("animal1"))
        animal = &parent_of(parent_of(arrived));
    else
        return;

    // The pen's own mesh disappears with the first animal; repeating this for later ones changes
    // nothing.
    node().get<engine::MeshRenderer>().set_enabled(false);
    // The animal cannot be counted again.
    arrived.set_tag("Untagged");
    arrived.get<engine::MeshCollider>().set_enabled(false);
    animal->set_parent(&node(), true);
    // The walking script is stopped before the idle pose is faded in, and the kinematic body no
    // longer reacts to forces, so the animal stays where it was penned.
    animal->get<WalkingAnimal>().set_enabled(false);
    animal->get<engine::Animation>().cross_fade("Idle");
    animal->get<engine::Rigidbody>().is_kinematic = true;
    herd_check();
}

void HerdPen::herd_check() {
    if (herd->count_animal()) {
        // The whole herd is in: the player drives on, and the DRIVE label says so again.
        ControlNodes nodes = truck->control_nodes();
        // The label is taken out of the set, so give_control_to_truck() receives no truck_back
        // node and the label is switched on here instead.
        engine::Node* drive_label = nodes.truck_back;
        nodes.truck_back = nullptr;
        give_control_to_truck(truck->node(), nodes);
        if (drive_label) drive_label->set_active(true);
        // Has to run before the arrow is aimed and before next_arrows is activated below, because
        // it replaces next_arrows with the destination for this herd level.
        show_next_destination();
        if (ArrowTarget* arrow = pointer.try_get()) arrow->_target = next_arrows;
    } else {
        herd->next_animal();
    }
    // Runs for each animal counted, not just for the last one.
    next_arrows->set_active(true);
    engine::Log::info(std::to_string(herd->counted()));
}

// Herd levels start at 1 and the array at 0, so level 3 takes element 2. A level outside 1 to
// kHerdLevels leaves next_arrows as it was; the array needs an entry for each level in that range.
void HerdPen::show_next_destination() {
    const int level = herd->level();
    if (level >= 1 && level <= kHerdLevels) next_arrows = next_destinations[level - 1];
}

// --- registration ------------------------------------------------------------------------------

AT_REGISTER_AS(DeliveryZone, "detectanimal", s) {
    s.field("_levelComplete", &DeliveryZone::level_complete);
    s.field("lioncontrols", &DeliveryZone::lion_controls);
    s.field("_horse", &DeliveryZone::riding_elephants);
    s.field("_door", &DeliveryZone::cage_door);
    s.field("mission", &DeliveryZone::flow);
    s.field("inside_only", &DeliveryZone::inside_only);
}

AT_REGISTER_AS(CompletionZone, "levecomletee", s) {
    s.field("_levelcomplete", &CompletionZone::level_complete);
    s.field("mission", &CompletionZone::flow);
    s.field("inside_only", &CompletionZone::inside_only);
}

AT_REGISTER_AS(LoadingPoint, "dogpoint", s) {
    s.field("animalcontrols", &LoadingPoint::animal_controls);
    s.field("truckcontrols", &LoadingPoint::truck_controls);
    s.field("nexttargert", &LoadingPoint::next_goal);
    s.field("truckdog", &LoadingPoint::rider);
    // "back1" is the truck's node and "back2" the animal's, which is easy to swap by mistake.
    s.field("back1", &LoadingPoint::truck_back);
    s.field("back2", &LoadingPoint::animal_back);
    s.field("_target", &LoadingPoint::pointer);
    s.field("vehiclecam", &LoadingPoint::driving_camera);
    s.field("maincam", &LoadingPoint::follow_camera);
    s.field("_player", &LoadingPoint::truck);
    s.field("next_leg", &LoadingPoint::next_leg);
    s.field("inside_only", &LoadingPoint::inside_only);
}

AT_REGISTER_AS(HerdPen, "detectanimal1", s) {
    s.field("_player", &HerdPen::truck);
    s.field("herd", &HerdPen::herd);
    s.field("_nextarrows", &HerdPen::next_arrows);
    s.field("_nextdestinations", &HerdPen::next_destinations);
    s.field("_arrow", &HerdPen::pointer);
    s.field("inside_only", &HerdPen::inside_only);
    s.op("_nextpoints", &HerdPen::show_next_destination);
}

}  // namespace game
