#pragma once
// The cow campaign ("CowManager"): a cow and a buffalo from the market to the landlord's city farm.
#include "game/missions/TruckMission.h"

namespace game {

class CowMission : public TruckMission {
public:
    NodeRef market_cow;  // "_1stlevelcow"
    NodeRef walking_buffalo;  // "_2ndlevelcow"
    NodeRef rider1;  // "_truckcow1"
    NodeRef rider2;  // "_truckcow2"
    NodeRef truck_at_market;  // "seconpositiontruck"
    NodeRef arrow_level4;  // "arrowlevel4"
    NodeRef arrow_level5;  // "arrowlevel5"
    CowMission() : TruckMission(AnimalMode::Cow, true) {}

protected:
    void run_level(int level) override;
};

}  // namespace game
