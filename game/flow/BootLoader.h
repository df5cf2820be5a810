#pragma once
// The first scene's script: goes on to the scene at index 1 of the scene list, where the
// game's own screens begin.
#include "engine/core/Behaviour.h"

namespace game {

class BootLoader : public engine::Behaviour {
public:
    void start() override;
};

// Marks its node as a persistent root, so it survives scene loads (analytics start-up).
class PersistentRoot : public engine::Behaviour {
public:
    void awake() override;
};

}  // namespace game
