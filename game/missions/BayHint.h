#pragma once
// The line that tells the player what keeps the bay from taking the truck: shown while the truck
// touches a bay without standing on it ("drive fully onto the pad") or still rolls on it
// ("stop to park"); hidden otherwise.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

class MissionTruck;

class BayHint : public engine::Behaviour {
public:
    engine::Ref<MissionTruck> truck;
    engine::Ref<engine::Node> box;     // shown with the hint
    engine::Ref<engine::Text> label;

    void update() override;
};

}  // namespace game
