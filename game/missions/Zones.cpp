#include "game/missions/Zones.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/Helpers.h"
#include "game/missions/GameManager.h"
#include "game/missions/Human_Controller1.h"
#include "game/missions/LevelUnlock.h"
#include "game/missions/playerscript.h"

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

// --- detectanimal ------------------------------------------------------------------------------

void detectanimal::start() {
    if (mode_flag_set(keys_of(AnimalMode::Lion))) _door->set_bool("doorOpen", true);  // open for the lion
}

void detectanimal::complete(const ModeKeys& mode) {
    engine::Time::set_time_scale(0);
    unlock_next_level(mode);
    _levelComplete->set_active(true);
}

void detectanimal::on_trigger_enter(engine::Collider& other) {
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

engine::Routine detectanimal::waitdoor() {
    co_await engine::seconds(5.0);
    complete(keys_of(AnimalMode::Lion));
}

// --- levecomletee ------------------------------------------------------------------------------

void levecomletee::on_trigger_enter(engine::Collider& other) {
    if (!other.node().compare_tag("animal")) return;
    for (const ModeKeys& mode : kModes) {
        if (!mode_flag_set(mode)) continue;
        engine::Time::set_time_scale(0);
        // Horse opens up to a sixth count; the other campaigns stop at level 4.
        unlock_next_level(mode, mode.mode == AnimalMode::Horse ? 5 : 4);
        _levelcomplete->set_active(true);
    }
}

// --- dogpoint ----------------------------------------------------------------------------------

void dogpoint::on_trigger_enter(engine::Collider& other) {
    if (!other.node().compare_tag("animal")) return;
    vehiclecam->set_active(true);
    _player->get<engine::Rigidbody>().is_kinematic = false;
    parent_of(other.node()).set_active(false);  // the animal boards the truck
    animalcontrols->set_active(false);
    truckcontrols->set_active(true);
    _target->_target = nexttargert;
    truckdog->set_active(true);
    back1->set_active(true);
    back2->set_active(false);
    maincam->set_active(false);
    node().set_active(false);  // the loading point works once
}

// --- detectanimal1 -----------------------------------------------------------------------------

void detectanimal1::on_trigger_enter(engine::Collider& other) {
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
    animal->get<Human_Controller1>().set_enabled(false);
    animal->get<engine::Animation>().cross_fade("Idle");
    animal->get<engine::Rigidbody>().is_kinematic = true;
    GameManager::count += 1;
    herd_check();
}

void detectanimal1::herd_check() {
    if (GameManager::count == GameManager::totalcount) {
        // The whole herd is in: the player drives on.
        playerscript& truck = *_player;
        truck._vehicleCam->set_active(true);
        truck.maincam->set_active(false);
        truck._back->set_active(false);
        truck.animalcontroller->set_active(false);
        truck.truckcontrol->set_active(true);
        truck.node().get<engine::Rigidbody>().is_kinematic = false;
        _nextpoints();
    } else {
        GameManager::percount += 1;  // the next animal of the herd takes over
    }
    _nextarrows->set_active(true);
    engine::Log::info(std::to_string(GameManager::count));
}

void detectanimal1::_nextpoints() {
    const int level = engine::save_store().get_int(keys::LeveNo);
    if (level >= 1 && level <= 10) _nextarrows = _nextdestinations[level - 1];
}

// --- registration ------------------------------------------------------------------------------

AT_REGISTER(detectanimal, s) {
    s.field("_levelComplete", &detectanimal::_levelComplete);
    s.field("lioncontrols", &detectanimal::lioncontrols);
    s.field("_horse", &detectanimal::_horse);
    s.field("_door", &detectanimal::_door);
}

AT_REGISTER(levecomletee, s) { s.field("_levelcomplete", &levecomletee::_levelcomplete); }

AT_REGISTER(dogpoint, s) {
    s.field("animalcontrols", &dogpoint::animalcontrols);
    s.field("truckcontrols", &dogpoint::truckcontrols);
    s.field("nexttargert", &dogpoint::nexttargert);
    s.field("truckdog", &dogpoint::truckdog);
    s.field("back1", &dogpoint::back1);
    s.field("back2", &dogpoint::back2);
    s.field("_target", &dogpoint::_target);
    s.field("vehiclecam", &dogpoint::vehiclecam);
    s.field("maincam", &dogpoint::maincam);
    s.field("_player", &dogpoint::_player);
}

AT_REGISTER(detectanimal1, s) {
    s.field("_player", &detectanimal1::_player);
    s.field("_nextarrows", &detectanimal1::_nextarrows);
    s.field("_nextdestinations", &detectanimal1::_nextdestinations);
    s.op("_nextpoints", &detectanimal1::_nextpoints);
}

}  // namespace game
