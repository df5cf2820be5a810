#pragma once
// The truck's side of a mission: picks the campaign's animal panel, parks in a bay until the
// gauge fills and hands control to the animal, completes the level at the finish zone and
// fails it on a fatal obstacle or (2 seconds later) a traffic crash. Trigger and collision
// handling keeps working while the component is disabled.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Image;
class Animator;
}  // namespace engine

namespace game {

class playerscript : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _parkingimg;  // the parking gauge, fill 0..1
    engine::Ref<engine::Node> _back;
    engine::Ref<engine::Node> _sheep;        // the animal the hand-over gives control to
    engine::Ref<engine::Node> _vehicleCam;
    engine::Ref<engine::Node> maincam;
    engine::Ref<engine::Node> truckcontrol;
    engine::Ref<engine::Node> animalcontroller;
    engine::Ref<engine::Node> _nextdestipoint;
    engine::Ref<engine::Node> LevelComplete;
    engine::Ref<engine::Node> levelfail;
    engine::Ref<engine::Node> _1stanimal;    // the node named "Animals" as last looked up
    engine::Ref<engine::Node> _cube;         // where the lion campaign's marker goes
    engine::Ref<engine::Node> _horsecontrols;
    engine::Ref<engine::Node> lioncontrolsl;
    engine::Ref<engine::Node> sheepcontrols;
    engine::Ref<engine::Node> cowcontrols;
    engine::Ref<engine::Node> deercontrols;
    engine::Ref<engine::Node> dogcontrols;
    engine::Ref<engine::Animator> _door;
    engine::Ref<engine::Node> parkingimgg;
    engine::Ref<engine::Node> backk;

    void awake() override;
    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_collision_enter(engine::Collision& collision) override;

private:
    engine::Routine wait();
    engine::Routine waitfail();
    void bay_contact(engine::Node& bay);
    void hand_over_to_animal();
    void parking_bay_step(engine::Node& bay);
    void herd_bay_step(engine::Node& bay);
    bool take_first_animal();
    void finish();
    bool herd_bay_done(const engine::Node& bay) const;
    std::vector<engine::Ref<engine::Node>> herd_bays_done_;  // a "park1" bay hands over once
};

}  // namespace game
