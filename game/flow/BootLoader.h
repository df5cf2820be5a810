#pragma once
// The quick-start scene "Boot": goes straight on to the scene at index 1 of the scene list (the
// main menu), skipping the consent splash; for tests and development.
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
