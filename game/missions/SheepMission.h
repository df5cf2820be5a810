#pragma once
// The sheep campaign ("SheepManager"): the sheep is bought at the market, walked into the truck,
// driven to the landlord's farm and walked off the truck into the farm one after the other.
#include "game/missions/TruckMission.h"

namespace game {

class SheepMission : public TruckMission {
public:
    NodeRef market_sheep;  // "_1stlevelsheep"
    NodeRef walking_sheep;  // "_2ndlevelsheep"
    NodeRef rider1;  // "_trucksheep1"
    NodeRef rider2;  // "_trucksheep2"
    NodeRef truck_at_market;  // "seconpositiontruck"
    NodeRef arrow_level4;  // "sheeparrowlevel4"
    NodeRef arrow_level5;  // "sheeparrowlevel5"
    SheepMission() : TruckMission(AnimalMode::Sheep, true) {}

protected:
    void run_level(int level) override;
};

}  // namespace game
