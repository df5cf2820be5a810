#pragma once
// The hand-over between the truck and an animal, and the mission panels' operations. The
// truck, the zones, the mission scripts and both flow controllers (the Gameplay flow and the
// herd mission) use these, so that a hand-over reads the same everywhere.
#include "engine/core/Node.h"

#include <array>

namespace engine {
class Image;
}

namespace game {

// The nodes that say who has the player's control. Any of them may be null: a caller that
// has no such node leaves it out.
struct ControlNodes {
    engine::Node* truck_controls = nullptr;   // the on-screen panel for driving
    engine::Node* animal_controls = nullptr;  // the on-screen panel for walking an animal
    engine::Node* driving_camera = nullptr;
    engine::Node* follow_camera = nullptr;    // the camera that follows the walking animal
    engine::Node* animal_back = nullptr;      // the back button shown while an animal walks
    engine::Node* truck_back = nullptr;       // the back button shown while the truck drives
};

// An animal riding in the truck steps into the world as a walkable body: detached from the
// truck (it stays where it stands when the truck drives on), the mesh collider at `collider`
// (child indices from the animal, -1 ends the path) on, its walking controller on, its body
// dynamic.
void release_animal(engine::Node& animal, std::array<int, 2> collider = {0, -1});

// The animal walks where it is: walking controller on, body dynamic; it stays a rider.
void let_animal_walk(engine::Node& animal);

// The animal takes the player's control: the truck's body is let go, the truck's back button
// and driving camera go off, the animal's back button, the follow camera and the animal panel
// come on, the driving panel goes off.
void give_control_to_animal(engine::Node& truck, const ControlNodes& c);

// The truck takes the player's control back: driving camera on, follow camera off, the
// animal's back button and panel off, the driving panel and the truck's back button on, the
// truck's body dynamic again.
void give_control_to_truck(engine::Node& truck, const ControlNodes& c);

// One step of a parking gauge (fill 0..1, +0.005 a step): true when it reads exactly full.
bool fill_gauge(engine::Image& gauge);

// The operations of the pause, level-complete and level-fail panels.
namespace panels {
void pause(engine::Node& pause_panel);   // the game stops and the panel shows
void resume(engine::Node& pause_panel);  // the game runs again and the panel goes
void restart();                          // the Gameplay scene again, at normal speed
void home();                             // the main menu, at normal speed
}  // namespace panels

}  // namespace game
