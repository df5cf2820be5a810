#pragma once
// The trigger zones that end the walking part of a mission, reacting to the collider of the
// animal the player walks (tag "animal", or "animal1" for the second elephant and the herd):
//   DeliveryZone    ("detectanimal")  completion zone with the horse swap and the lion's closing door
//   CompletionZone  ("levecomletee")  plain completion zone, its unlock bounded per campaign
//   LoadingPoint    ("dogpoint")      the dog campaign's loading point: the animal boards, the truck drives on
//   HerdPen         ("detectanimal1") the herd pen: counts each animal once, then hands back to the truck
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/state/AnimalMode.h"

namespace engine {
class Animator;
}

namespace game {

class ArrowTarget;
class MissionTruck;

class DeliveryZone : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _levelComplete;
    engine::Ref<engine::Node> lioncontrols;
    engine::Array<engine::Ref<engine::Node>> _horse;  // the elephants riding in the truck
    engine::Ref<engine::Animator> _door;              // "doorOpen"

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;

private:
    engine::Routine waitdoor();
    void complete(const ModeKeys& mode);
};

class CompletionZone : public engine::Behaviour {
public:
    engine::Ref<engine::Node> _levelcomplete;

    void on_trigger_enter(engine::Collider& other) override;
};

class LoadingPoint : public engine::Behaviour {
public:
    engine::Ref<engine::Node> animalcontrols;
    engine::Ref<engine::Node> truckcontrols;
    engine::Ref<engine::Node> nexttargert;
    engine::Ref<engine::Node> truckdog;
    engine::Ref<engine::Node> back1;
    engine::Ref<engine::Node> back2;
    engine::Ref<ArrowTarget> _target;
    engine::Ref<engine::Node> vehiclecam;
    engine::Ref<engine::Node> maincam;
    engine::Ref<engine::Node> _player;

    void on_trigger_enter(engine::Collider& other) override;
};

class HerdPen : public engine::Behaviour {
public:
    engine::Ref<MissionTruck> _player;
    engine::Ref<engine::Node> _nextarrows;
    engine::Array<engine::Ref<engine::Node>> _nextdestinations;  // element n - 1 for herd level n

    void on_trigger_enter(engine::Collider& other) override;
    void _nextpoints();

private:
    void herd_check();
};

}  // namespace game
