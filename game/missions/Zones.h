#pragma once
// The trigger zones that end the walking part of a mission, reacting to the collider of the
// animal the player walks (tag "animal", or "animal1" for the second elephant and the herd):
//   DeliveryZone    ("detectanimal")  completion zone with the horse swap and the lion's closing door
//   CompletionZone  ("levecomletee")  plain completion zone, its unlock bounded per campaign
//   LoadingPoint    ("dogpoint")      the dog campaign's loading point: the animal boards, the truck drives on
//   HerdPen         ("detectanimal1") the herd pen: counts each animal once into its herd mission, then
//                                     hands back to the truck
// With `inside_only` set, an animal arrives only once its root (the middle of its body) stands
// over the zone's box as seen from above, so the level completes with the animal inside the
// zone that is drawn, not when its nose first touches the box.
// The completion zones complete the level of the Gameplay flow's mission they are given
// ("mission") through complete_level.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/missions/GameplayFlow.h"
#include "game/state/AnimalMode.h"

namespace engine {
class Animator;
}

namespace game {

// Whether the animal stands inside the zone: its root over the zone's box collider seen from above.
bool stands_inside(const engine::Node& zone, const engine::Node& animal);

class ArrowTarget;
class HerdMission;
class MissionTruck;

class DeliveryZone : public engine::Behaviour {
public:
    engine::Ref<engine::Node> level_complete;
    engine::Ref<engine::Node> lion_controls;
    engine::Array<engine::Ref<engine::Node>> riding_elephants;  // the elephants riding in the truck
    engine::Ref<engine::Animator> cage_door;              // "doorOpen"
    engine::Ref<GameplayFlow> flow;

    bool inside_only = false;  // an animal arrives once it stands inside, not at first touch

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;

private:
    void arrive(engine::Collider& other);
    engine::Routine waitdoor();
    void complete(AnimalMode campaign);
    bool door_closing_ = false;
};

class CompletionZone : public engine::Behaviour {
public:
    engine::Ref<engine::Node> level_complete;
    engine::Ref<GameplayFlow> flow;
    bool inside_only = false;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;

private:
    void arrive(engine::Collider& other);
};

class LoadingPoint : public engine::Behaviour {
public:
    engine::Ref<engine::Node> animal_controls;
    engine::Ref<engine::Node> truck_controls;
    engine::Ref<engine::Node> next_goal;
    engine::Ref<engine::Node> rider;
    engine::Ref<engine::Node> truck_back;
    engine::Ref<engine::Node> animal_back;
    engine::Ref<ArrowTarget> pointer;
    engine::Ref<engine::Node> driving_camera;
    engine::Ref<engine::Node> follow_camera;
    engine::Ref<engine::Node> truck;
    // The next leg's goal (a finish zone), switched on only once the animal is aboard, so the
    // level cannot be finished by driving there first. Optional.
    engine::Ref<engine::Node> next_leg;
    bool inside_only = false;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;

private:
    void arrive(engine::Collider& other);
};

class HerdPen : public engine::Behaviour {
public:
    engine::Ref<MissionTruck> truck;
    engine::Ref<HerdMission> herd;  // the herd mission whose animals this pen counts
    engine::Ref<engine::Node> next_arrows;
    engine::Array<engine::Ref<engine::Node>> next_destinations;  // element n - 1 for herd level n
    engine::Ref<ArrowTarget> pointer;  // the truck's arrow, turned to the next destination; optional
    bool inside_only = false;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void show_next_destination();

private:
    void arrive(engine::Collider& other);
    void herd_check();
};

}  // namespace game
