/*
 * Switches the player's control between truck and animal, steps a parking gauge and runs the
 * mission panels. The functions keep no state of their own: everything they change is in the nodes
 * passed in, the global time scale or the loaded scene. Releasing an animal only makes it
 * walkable; handing over the controls and cameras is a separate call.
 */
#include "game/missions/HandOver.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/flow/SceneNames.h"
#include "game/missions/WalkingAnimal.h"

namespace game {
namespace {

// Absorbs null nodes, which is what lets a caller leave entries of ControlNodes unset.
void set_active(engine::Node* n, bool on) {
    if (n) n->set_active(on);
}

void set_dynamic(engine::Node& body_node) { body_node.get<engine::Rigidbody>().is_kinematic = false; }

}  // namespace

void release_animal(engine::Node& animal, std::array<int, 2> collider) {
    animal.detach();
    // The path counts from the animal, so detaching it first does not change the indices: {0, -1}
    // means its child 0, and {0, 2} means child 2 of that child.
    engine::Node* at = &animal.child(collider[0]);
    if (collider[1] >= 0) at = &at->child(collider[1]);
    at->get<engine::MeshCollider>().set_enabled(true);
    let_animal_walk(animal);
}

void let_animal_walk(engine::Node& animal) {
    animal.get<WalkingAnimal>().set_enabled(true);
    set_dynamic(animal);
}

void give_control_to_animal(engine::Node& truck, const ControlNodes& c) {
    set_dynamic(truck);
    set_active(c.truck_back, false);
    set_active(c.animal_back, true);
    set_active(c.driving_camera, false);
    set_active(c.follow_camera, true);
    set_active(c.truck_controls, false);
    set_active(c.animal_controls, true);
}

// Sets the same six nodes as the hand-over to the animal, each to the opposite state. The truck's
// body is the exception: it becomes dynamic in both directions.
void give_control_to_truck(engine::Node& truck, const ControlNodes& c) {
    set_active(c.driving_camera, true);
    set_dynamic(truck);
    set_active(c.animal_controls, false);
    set_active(c.truck_controls, true);
    set_active(c.truck_back, true);
    set_active(c.animal_back, false);
    set_active(c.follow_camera, false);
}

// The fill is read before it is raised, so a call that adds a step returns false even if it
// completes the gauge; a later call reports it full. From empty that takes about 200 steps.
bool fill_gauge(engine::Image& gauge) {
    const float fill = gauge.fill_amount;
    if (fill < 1.0f) {
        gauge.set_fill_amount(fill + 0.005f);
        return false;
    }
    return fill == 1.0f;
}

namespace panels {

void pause(engine::Node& pause_panel) {
    engine::Time::set_time_scale(0);
    pause_panel.set_active(true);
}

void resume(engine::Node& pause_panel) {
    engine::Time::set_time_scale(1);
    pause_panel.set_active(false);
}

void restart() {
    // These panels can be used while the game is paused at scale 0, and the scale outlives the
    // scene, so it is restored before loading.
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::Gameplay);
}

void home() {
    engine::Time::set_time_scale(1);
    engine::Engine::current().load_scene(scenes::MainMenu);
}

}  // namespace panels
}  // namespace game
