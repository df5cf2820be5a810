#pragma once
// The animal's call when the player takes it over: on the animal's sound node (a child of the
// walkable animal), it plays that node's AudioSource once each time the WalkingAnimal on the
// parent becomes enabled, so the hand-over at the bay is heard as the animal answering.
#include "engine/core/Behaviour.h"

namespace game {

class AnimalCall : public engine::Behaviour {
public:
    void update() override;

private:
    bool was_walking_ = false;
};

}  // namespace game
