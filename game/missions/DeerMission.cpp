/*
 * Holds the deer campaign as data: a table of step rows, one per level, and a run_level that hands
 * the requested row to the shared runner. What the campaigns have in common, such as truck_back
 * and the two sets of controls, comes from the base TruckMission. The members declared here are
 * the nodes particular to this campaign.
 */
#include "game/missions/DeerMission.h"

#include "game/state/Registration.h"

namespace game {
namespace {

using M = DeerMission;
using St = Steps<M>;

// The second, fourth and fifth rows lead an animal on foot, and each names one node for follow and
// act, so that the camera and the buttons agree. A new row of that kind needs the same pairing.
const LevelTable<M> kTable = {{
    {St::show(" Owner want add more animals in zoo collection...Go to jungle and take Giraffe ", 2, 30),
     St::point(0), St::act(&M::jungle_giraffe)},
    {St::deactivate(&M::truck_back), St::activate(&M::truck_at_jungle), St::activate(&M::rider1),
     St::follow(&M::walking_giraffe), St::follow_on(), St::freeze_truck(), St::act(&M::walking_giraffe),
     St::show("Take Giraffe to truck", 1, 30), St::hide_pointer(), St::camera_off(),
     St::activate(&M::animal_controls), St::deactivate(&M::truck_controls), St::walk(&M::walking_giraffe),
     St::back_after(2)},
    {St::activate(&M::rider1), St::activate(&M::rider2), St::show("Take them to Zoo Safely..", 2, 30),
     St::point(1), St::truck_script_off()},
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level4), St::follow(&M::rider1),
     St::act(&M::rider1), St::follow_on(), St::animal_controls(), St::activate(&M::rider1),
     St::activate(&M::rider2), St::release(&M::rider1, 0), St::truck_script_off(),
     St::show("Load first Giraffe in the truck", 2, 30), St::hide_pointer(), St::animal_controls(),
     St::back_after(2), St::truck_kinematic(), St::camera_off()},
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level5), St::follow(&M::rider2),
     St::act(&M::rider2), St::follow_on(), St::animal_controls(), St::activate(&M::rider2),
     St::release(&M::rider2, 0), St::truck_script_off(), St::show("Load Second Deer in the truck", 2, 30),
     St::hide_pointer(), St::back_after(2), St::truck_kinematic(), St::camera_off()},
}};

}  // namespace

// The level number goes through unchanged; the rows stand in level order, so inserting one shifts
// those after it.
void DeerMission::run_level(int level) { run_level_row(*this, kTable, level); }

AT_REGISTER_AS(DeerMission, "DeerManager", s) {
    // Registers the members inherited from TruckMission; the lines after it add those of this
    // class. The fourth name is this campaign's own, _targetDeer.
    register_truck_mission(s, TruckMissionNames{"animalcontrolls", "_playercontrolls", "vehiclecam", "_targetDeer", "_upmoveSheep", "_kickSheep"});
    s.field("_1stlevelDeer", &DeerMission::jungle_giraffe);
    s.field("_2ndlevelDeer", &DeerMission::walking_giraffe);
    s.field("_truckDeer1", &DeerMission::rider1);
    s.field("_truckDeer2", &DeerMission::rider2);
    s.field("seconpositiontruck", &DeerMission::truck_at_jungle);
    s.field("arrowlevel4", &DeerMission::arrow_level4);
    s.field("arrowlevel5", &DeerMission::arrow_level5);
}

}  // namespace game
