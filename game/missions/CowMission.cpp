/*
 * Describes the cow campaign as a table with one row of steps per level. The base TruckMission
 * supplies the shared fields and asks for a level through run_level, which has the row carried out
 * on this object. Registration ties the member names to the names used from outside, such as
 * rider1 to _truckcow1.
 */
#include "game/missions/CowMission.h"

#include "game/state/Registration.h"

namespace game {
namespace {

using M = CowMission;
using St = Steps<M>;

// Rows repeat what they need: rider1 is activated in the second, third and fourth, since a run
// plays a single level and cannot count on an earlier row.
const LevelTable<M> kTable = {{
    {St::show("A LandLord purchase cow and buffalo from Animal Market. Go to Animal Market to bring them.", 2,
              30),
     St::point(0), St::act(&M::market_cow)},
    {St::deactivate(&M::truck_back), St::activate(&M::truck_at_market), St::activate(&M::rider1),
     St::follow(&M::walking_buffalo), St::follow_on(), St::freeze_truck(), St::act(&M::walking_buffalo),
     St::show("Take Buffalo in to the truck", 1, 30), St::hide_pointer(), St::camera_off(),
     St::activate(&M::animal_controls), St::deactivate(&M::truck_controls), St::walk(&M::walking_buffalo),
     St::back_after(2)},
    {St::activate(&M::rider1), St::activate(&M::rider2),
     St::show("Take them to city farm of landlord", 2, 30), St::point(1), St::truck_script_off()},
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level4), St::follow(&M::rider1),
     St::act(&M::rider1), St::follow_on(), St::animal_controls(), St::activate(&M::rider1),
     St::activate(&M::rider2), St::release(&M::rider1, 0, 0), St::truck_script_off(),
     St::show("Take Cow into Farm", 2, 30), St::hide_pointer(), St::animal_controls(), St::back_after(2),
     St::truck_kinematic(), St::camera_off()},
    // The truck keeps control: it drives on and parks at the next farm (the truck's bay step).
    {St::activate(&M::arrow_level5), St::point(2), St::follow(&M::rider2), St::act(&M::rider2),
     St::activate(&M::rider2),
     St::show("Drive Truck to next farm ahead to you and take buffalo in farm", 2, 30)},
}};

}  // namespace

// Passing *this lets the table's member pointers pick the nodes of this instance; kTable itself
// holds no state.
void CowMission::run_level(int level) { run_level_row(*this, kTable, level); }

AT_REGISTER_AS(CowMission, "CowManager", s) {
    // The six names are matched by position, so a swapped pair still compiles and registers the
    // wrong members.
    register_truck_mission(s, TruckMissionNames{"animalcontrolls", "_playercontrolls", "vehiclecam", "_targetSheep", "_upmoveSheep", "_kickSheep"});
    s.field("_1stlevelcow", &CowMission::market_cow);
    s.field("_2ndlevelcow", &CowMission::walking_buffalo);
    s.field("_truckcow1", &CowMission::rider1);
    s.field("_truckcow2", &CowMission::rider2);
    s.field("seconpositiontruck", &CowMission::truck_at_market);
    s.field("arrowlevel4", &CowMission::arrow_level4);
    s.field("arrowlevel5", &CowMission::arrow_level5);
}

}  // namespace game
