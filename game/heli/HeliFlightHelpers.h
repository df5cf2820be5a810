#pragma once
// Small helpers that make the helicopter levels fly well for a first-time player. None of
// them decides a level: the rules live in HeliMission and HeliPickup.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

namespace game {

// Keeps the helicopter inside the level's airspace, softly: above `ceiling` its climb is
// taken away, and beyond `radius` from `centre` (on the ground plane) the outward part of its
// velocity fades, so a new player cannot lose the map by holding a button too long. Sits on
// the helicopter's node after its HeliController and adjusts the velocity that it set.
class HeliAirspace : public engine::Behaviour {
public:
    float ceiling = 35.0f;  // m above the ground
    float radius = 260.0f;  // m from centre
    glm::vec3 centre{0.0f};
    void fixed_update() override;
};

// Points the shared arrow at `goal` once, when its level comes up: before the pick-up the
// arrow shows the way to the animal.
class HeliArrowGoal : public engine::Behaviour {
public:
    engine::Ref<engine::Node> goal;
    void update() override;

private:
    bool done_ = false;
};

// The height readout of the HUD: the carried load's (or else the helicopter's skids') height
// above the ground, "ALT 12 m", so the player knows when the animal is low enough to set down.
// It is the height of this frame; once the game stands still (paused, or the drop-off's
// panel) the last one stays.
class HeliAltimeter : public engine::Behaviour {
public:
    engine::Ref<engine::Node> helicopter;
    engine::Array<engine::Ref<engine::Node>> loads;  // the first active one is measured
    engine::Ref<engine::Text> label;
    float ground = 0.0f;  // height of the ground, m
    float skids = 0.0f;   // how far the helicopter's skids are below its node, m
    void update() override;

private:
    int shown_ = -1000;
};

// The distance readout of the HUD: on the ground plane from the helicopter to the arrow's goal,
// "ANIMAL 120 m" before the pick-up and "DROP-OFF 85 m" while a load is carried.
class HeliDistance : public engine::Behaviour {
public:
    engine::Ref<engine::Node> helicopter;
    engine::Array<engine::Ref<engine::Node>> loads;  // one active: carrying
    engine::Ref<engine::Text> label;
    void update() override;

private:
    std::string shown_;
};

// A spot on the ground straight below the carried load (or else the helicopter): seen from
// behind and above, height and distance are hard to tell apart, and the spot shows where the
// animal will come down.
class HeliGroundSpot : public engine::Behaviour {
public:
    engine::Ref<engine::Node> helicopter;
    engine::Array<engine::Ref<engine::Node>> loads;  // the first active one is followed
    engine::Ref<engine::Node> spot;
    float ground = 0.0f;  // height of the ground, m
    void late_update() override;
};

// The load being carried: the first active node of `loads`, else the helicopter.
const engine::Node& carried_or_helicopter(const engine::Ref<engine::Node>& helicopter,
                                          const engine::Array<engine::Ref<engine::Node>>& loads);

}  // namespace game
