#pragma once
// The dog campaign ("DogManager"): a camel fetched from a friend's house, to the hospital and on to
// the dairy farm. It leaves the time scale as the Gameplay flow set it.
#include "game/missions/TruckMission.h"

namespace game {

class DogMission : public TruckMission {
public:
    NodeRef friends_camel;  // "firstdog"
    NodeRef rider;  // "truckdog"
    NodeRef loading_goal;  // "truckdesti"
    NodeRef farm_camel;  // "leve4dog"
    NodeRef loading_goal2;  // "truckdesti2"
    NodeRef arrow_level5;  // "arrowlevel5"
    DogMission() : TruckMission(AnimalMode::Dog, false) {}

protected:
    void run_level(int level) override;
};

}  // namespace game
