/*
 * Compares the parent's walker with its state at the previous update and plays the sound only on a
 * change to enabled, which includes a walker already enabled at the first update.
 */
#include "game/missions/AnimalCall.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/Registration.h"

namespace game {

void AnimalCall::update() {
    engine::Node* animal = node().parent();
    const WalkingAnimal* walker = animal ? animal->find<WalkingAnimal>() : nullptr;
    const bool walking = walker && walker->enabled();
    if (walking && !was_walking_)
        if (auto* source = node().find<engine::AudioSource>()) source->play();
    was_walking_ = walking;
}

AT_REGISTER(AnimalCall, s) {}

}  // namespace game
