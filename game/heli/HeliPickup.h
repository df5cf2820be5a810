#pragma once
// HeliPickup: the pick-up and drop-off trigger of a helicopter level.
// - The helicopter (a collider tagged "Player") entering it picks the animal up: the
//   ground animal goes, the animal under the helicopter and the drop-off target come on,
//   and the shared arrow points at the node tagged "Empty" (kept when there is none).
// - The carried load (tagged "pingra") entering it sets the animal down: the animal at the
//   drop-off comes on, the carried one goes, the success panel shows, the next level opens
//   when the level just played is the newest open one, and the game pauses.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace game {

class HeliPickup : public engine::Behaviour {
public:
    engine::Ref<engine::Node> groundanimal;
    engine::Ref<engine::Node> helianimalanimal;
    engine::Ref<engine::Node> targetpodfinal;
    engine::Ref<engine::Node> finalgroundanimal;
    engine::Ref<engine::Node> success;
    engine::Ref<engine::Node> fail;  // declared for the scene; unused

    void on_trigger_enter(engine::Collider& other) override;

private:
    void pick_up();
    void set_down();
};

}  // namespace game
