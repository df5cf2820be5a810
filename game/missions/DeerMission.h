#pragma once
// The deer campaign ("DeerManager"): giraffes from the jungle to the zoo.
#include "game/missions/TruckMission.h"

namespace game {

class DeerMission : public TruckMission {
public:
    NodeRef jungle_giraffe;  // "_1stlevelDeer"
    NodeRef walking_giraffe;  // "_2ndlevelDeer"
    NodeRef rider1;  // "_truckDeer1"
    NodeRef rider2;  // "_truckDeer2"
    NodeRef truck_at_jungle;  // "seconpositiontruck"
    NodeRef arrow_level4;  // "arrowlevel4"
    NodeRef arrow_level5;  // "arrowlevel5"
    DeerMission() : TruckMission(AnimalMode::Deer, true) {}

protected:
    void run_level(int level) override;
};

}  // namespace game
