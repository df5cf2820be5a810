#pragma once
// The lion campaign ("LionManager"): a lion from the jungle to its zoo cage, another from the zoo to
// the veterinary hospital. It leaves the time scale as the Gameplay flow set it.
#include "game/missions/TruckMission.h"

namespace game {

class LionMission : public TruckMission {
public:
    NodeRef cage;  // "cage1"
    NodeRef jungle_lion;  // "firstlion"
    NodeRef zoo_lion;  // "secondlion"
    NodeRef rider1;  // "trucklion"
    NodeRef rider2;  // "trucklion2"
    NodeRef arrow_level3;  // "arrowlevel3"
    LionMission() : TruckMission(AnimalMode::Lion, false) {}

protected:
    void run_level(int level) override;
};

}  // namespace game
