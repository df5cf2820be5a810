#include "game/missions/Zones.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/Helpers.h"
#include "game/missions/HandOver.h"
#include "game/missions/HerdMission.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/LevelUnlock.h"
#include "game/missions/MissionTruck.h"

#include <string>

namespace game {
namespace {

// The animal's root: the collider's parent ("animal") or grandparent ("animal1" in the pen).
engine::Node& parent_of(const engine::Node& n) {
    engine::Node* p = n.parent();
    if (!p) engine::content_fault(fmt::format("animal collider \"{}\" has no parent", n.path()));
    return *p;
}

}  // namespace

// --- DeliveryZone ("detectanimal") ------------------------------------------

void DeliveryZone::start() {
    if (mode_flag_set(keys_of(AnimalMode::Lion))) _door->set_bool("doorOpen", true);  // open for the lion
}

void DeliveryZone::complete(const ModeKeys& mode) {
    engine::Time::set_time_scale(0);
    unlock_next_level(mode);
    _levelComplete->set_active(true);
}

void DeliveryZone::on_trigger_enter(engine::Collider& other) {
    engine::Node& arrived = other.node();
    engine::Log::info(arrived.tag());
    if (arrived.compare_tag("animal")) {
        for (const ModeKeys& mode : kModes) {
            if (!mode_flag_set(mode)) continue;
            switch (mode.mode) {
                case AnimalMode::Horse:
                    // The walking elephant becomes its copy riding in the truck.
                    _horse[0]->set_active(true);
                    parent_of(arrived).set_active(false);
                    complete(mode);
                    break;
                case AnimalMode::Lion:
                    parent_of(arrived).get<engine::Animation>().cross_fade("Idle");
                    lioncontrols->set_active(false);
                    _door->set_bool("doorOpen", false);  // closes behind the lion
                    start_routine(waitdoor());
                    break;
                default: complete(mode); break;
            }
        }
    } else if (arrived.compare_tag("animal1") && mode_flag_set(keys_of(AnimalMode::Horse))) {
        _horse[1]->set_active(true);
        parent_of(arrived).set_active(false);
        complete(keys_of(AnimalMode::Horse));
    }
}

engine::Routine DeliveryZone::waitdoor() {
    co_await engine::seconds(5.0);
    complete(keys_of(AnimalMode::Lion));
}

// --- CompletionZone ("levecomletee") ------------------------------------------

void CompletionZone::on_trigger_enter(engine::Collider& other) {
    if (!other.node().compare_tag("animal")) return;
    for (const ModeKeys& mode : kModes) {
        if (!mode_flag_set(mode)) continue;
        engine::Time::set_time_scale(0);
        // Horse opens up to a sixth count; the other campaigns stop at level 4.
        unlock_next_level(mode, mode.mode == AnimalMode::Horse ? kLevelsPerCampaign : kLevelsPerCampaign - 1);
        _levelcomplete->set_active(true);
    }
}

// --- LoadingPoint ("dogpoint") ------------------------------------------

void LoadingPoint::on_trigger_enter(engine::Collider& other) {
    if (!other.node().compare_tag("animal")) return;
    give_control_to_truck(*_player, {.truck_controls = truckcontrols.try_get(),
                                     .animal_controls = animalcontrols.try_get(),
                                     .driving_camera = vehiclecam.try_get(),
                                     .follow_camera = maincam.try_get(),
                                     .animal_back = back2.try_get(),
                                     .truck_back = back1.try_get()});
    parent_of(other.node()).set_active(false);  // the animal boards the truck
    _target->_target = nexttargert;
    truckdog->set_active(true);
    node().set_active(false);  // the loading point works once
}

// --- HerdPen ("detectanimal1") ------------------------------------------

void HerdPen::on_trigger_enter(engine::Collider& other) {
    engine::Node& arrived = other.node();
    engine::Node* animal = nullptr;
    if (arrived.compare_tag("animal"))
        animal = &parent_of(arrived);
    else if (arrived.compare_tag("animal1"))
        animal = &parent_of(parent_of(arrived));
    else
        return;

    node().get<engine::MeshRenderer>().set_enabled(false);
    // The animal cannot be counted again.
    arrived.set_tag("Untagged");
    arrived.get<engine::MeshCollider>().set_enabled(false);
    animal->set_parent(&node(), true);
    animal->get<WalkingAnimal>().set_enabled(false);
    animal->get<engine::Animation>().cross_fade("Idle");
    animal->get<engine::Rigidbody>().is_kinematic = true;
    HerdMission::counted += 1;
    herd_check();
}

void HerdPen::herd_check() {
    if (HerdMission::counted == HerdMission::herd_size) {
        // The whole herd is in: the player drives on; the truck's back button stays as it is.
        MissionTruck& truck = *_player;
        ControlNodes nodes = truck.control_nodes();
        nodes.truck_back = nullptr;
        give_control_to_truck(truck.node(), nodes);
        _nextpoints();
    } else {
        HerdMission::walking += 1;  // the next animal of the herd takes over
    }
    _nextarrows->set_active(true);
    engine::Log::info(std::to_string(HerdMission::counted));
}

void HerdPen::_nextpoints() {
    const int level = engine::save_store().get_int(keys::LeveNo);
    if (level >= 1 && level <= kHerdLevels) _nextarrows = _nextdestinations[level - 1];
}

// --- registration ------------------------------------------------------------------------------

AT_REGISTER_AS(DeliveryZone, "detectanimal", s) {
    s.field("_levelComplete", &DeliveryZone::_levelComplete);
    s.field("lioncontrols", &DeliveryZone::lioncontrols);
    s.field("_horse", &DeliveryZone::_horse);
    s.field("_door", &DeliveryZone::_door);
}

AT_REGISTER_AS(CompletionZone, "levecomletee", s) { s.field("_levelcomplete", &CompletionZone::_levelcomplete); }

AT_REGISTER_AS(LoadingPoint, "dogpoint", s) {
    s.field("animalcontrols", &LoadingPoint::animalcontrols);
    s.field("truckcontrols", &LoadingPoint::truckcontrols);
    s.field("nexttargert", &LoadingPoint::nexttargert);
    s.field("truckdog", &LoadingPoint::truckdog);
    s.field("back1", &LoadingPoint::back1);
    s.field("back2", &LoadingPoint::back2);
    s.field("_target", &LoadingPoint::_target);
    s.field("vehiclecam", &LoadingPoint::vehiclecam);
    s.field("maincam", &LoadingPoint::maincam);
    s.field("_player", &LoadingPoint::_player);
}

AT_REGISTER_AS(HerdPen, "detectanimal1", s) {
    s.field("_player", &HerdPen::_player);
    s.field("_nextarrows", &HerdPen::_nextarrows);
    s.field("_nextdestinations", &HerdPen::_nextdestinations);
    s.op("_nextpoints", &HerdPen::_nextpoints);
}

}  // namespace game
