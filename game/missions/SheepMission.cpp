/*
 * Supplies the sheep campaign's rows to the shared TruckMission machinery, which places the truck
 * and then calls run_level(). Each row is a list of steps run from first to last, naming this
 * script's nodes by member pointer. Levels 1 and 3 are drives to a pointer goal, while 2, 4 and 5
 * hand control to one sheep.
 */
#include "game/missions/SheepMission.h"

#include "game/state/Registration.h"

namespace game {
namespace {

using M = SheepMission;
using St = Steps<M>;

// Level 4, for example, shows its text with 2 minutes 30 seconds, which is 150 seconds of level
// time, and releases `rider1` using the collider on its child 1. Two seconds later the animal's
// back button appears. The follow camera gets its target before its node is activated.
const LevelTable<M> kTable = {{
    {St::show("A landLord purcahse some sheeps from Animal Market. Go to Animal Market to bring them.", 2, 30),
     St::point(0), St::act(&M::market_sheep)},
    {St::deactivate(&M::truck_back), St::activate(&M::truck_at_market), St::activate(&M::rider1),
     St::follow(&M::walking_sheep), St::follow_on(), St::freeze_truck(), St::act(&M::walking_sheep),
     St::show("Take Sheep to truck.", 1, 30), St::hide_pointer(), St::camera_off(),
     St::activate(&M::animal_controls), St::deactivate(&M::truck_controls), St::walk(&M::walking_sheep),
     St::back_after(2)},
    {St::activate(&M::rider1), St::activate(&M::rider2),
     St::show("Take these Sheeps to LandLord Farm.", 2, 30), St::point(1), St::truck_script_off()},
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level4), St::follow(&M::rider1),
     St::act(&M::rider1), St::follow_on(), St::animal_controls(), St::activate(&M::rider1),
     St::activate(&M::rider2), St::release(&M::rider1, 1), St::truck_script_off(),
     St::show("Take first Sheep into farm.", 2, 30), St::hide_pointer(), St::animal_controls(),
     St::back_after(2), St::truck_kinematic(), St::camera_off()},
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level5), St::follow(&M::rider2),
     St::act(&M::rider2), St::follow_on(), St::animal_controls(), St::activate(&M::rider2),
     St::release(&M::rider2, 1), St::truck_script_off(), St::show("Take Second Sheep into farm.", 1, 30),
     St::hide_pointer(), St::animal_controls(), St::back_after(2), St::truck_kinematic(), St::camera_off()},
}};

}  // namespace

// The row is table[level - 1], so level 1 takes the first one.
void SheepMission::run_level(int level) { run_level_row(*this, kTable, level); }

AT_REGISTER_AS(SheepMission, "SheepManager", s) {
    // These six names are matched by position and are all plain strings, so a swapped pair would
    // still compile and bind the wrong field or operation.
    register_truck_mission(s, TruckMissionNames{"animalcontrolls", "_playercontrolls", "vehiclecam", "_targetSheep", "_upmoveSheep", "_kickSheep"});
    s.field("_1stlevelsheep", &SheepMission::market_sheep);
    s.field("_2ndlevelsheep", &SheepMission::walking_sheep);
    s.field("_trucksheep1", &SheepMission::rider1);
    s.field("_trucksheep2", &SheepMission::rider2);
    s.field("seconpositiontruck", &SheepMission::truck_at_market);
    s.field("sheeparrowlevel4", &SheepMission::arrow_level4);
    s.field("sheeparrowlevel5", &SheepMission::arrow_level5);
}

}  // namespace game
