#pragma once
// The way through a level for the autopilot: waypoints for the truck and for the animals
// the player walks, or for the helicopter, in the order they are reached. Level content carries one per level
// node; the game itself never reads it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class AutopilotRoute : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> truck_path;
    engine::Array<engine::Ref<engine::Node>> animal_path;
    // A herd's walks, one per animal in the order they are handed over: the children of
    // element i are the waypoints of the i-th animal walked. When set, animal_path is unused.
    engine::Array<engine::Ref<engine::Node>> herd_paths;
    float truck_radius = 4.0f;     // m: a truck waypoint counts as reached this close
    float animal_radius = 0.9f;    // m
    float cruise_speed = 30.0f;    // km/h between waypoints
    float arrive_speed = 10.0f;    // km/h towards the last truck waypoint
    // The helicopter's flight: waypoints in the air (height included); the last one is held
    // until the level ends, so it is where the load is set down.
    engine::Array<engine::Ref<engine::Node>> heli_path;
    float heli_radius = 3.0f;      // m on the ground plane; the height must be within 1.5 m
};

}  // namespace game
