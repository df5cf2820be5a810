/*
 * Describes the dog campaign as data: each of the five table rows holds the steps that set up one
 * level. Steps name the mission's nodes through member pointers, so the constant table holds no
 * node itself and works on whichever mission object is passed with it. Running a level hands that
 * object, the table and the level number to the shared row runner. The registration at the end
 * binds the same members to the names they are stored under.
 */
#include "game/missions/DogMission.h"

#include "game/state/Registration.h"

namespace game {
namespace {

using M = DogMission;
using St = Steps<M>;

// Only level 1 writes the timer's seconds; `back` comes 1 second into the walk levels.
const LevelTable<M> kTable = {{
    {St::show("Farmer bought a Camel from his friend. Go to friend house to pick the camel.", 1, 20),
     St::point(0), St::act(&M::friends_camel)},
    {St::show_minutes("Load camel to Truck.", 2), St::deactivate(&M::truck_back), St::freeze_truck(),
     St::act(&M::friends_camel), St::back_after(1), St::animal_controls(), St::walk(&M::friends_camel), St::follow_on(),
     St::follow(&M::friends_camel), St::activate(&M::loading_goal), St::camera_off()},
    {St::show_minutes("Load camel to hospital for checkup.", 2), St::activate(&M::rider),
     St::act(&M::rider), St::point(1)},
    {St::deactivate(&M::truck_back), St::show_minutes("Load Camel  to truck and move to the farm.", 2),
     St::freeze_truck(), St::act(&M::farm_camel), St::back_after(1), St::animal_controls(),
     St::walk(&M::farm_camel), St::follow(&M::farm_camel), St::follow_on(), St::camera_off(),
     St::activate(&M::loading_goal2)},
    {St::activate(&M::arrow_level5), St::hide_pointer(), St::deactivate(&M::truck_back), St::back_after(1),
     St::show_minutes("Take camel to the dairy farm for protection of farm.", 1), St::freeze_truck(),
     St::act(&M::rider), St::animal_controls(), St::release(&M::rider, 0), St::activate(&M::rider),
     St::follow_on(), St::follow(&M::rider), St::camera_off()},
}};

}  // namespace

// Rows stand in level order starting at 1, so level 5 uses the last row, the one that shows
// `arrow_level5`.
void DogMission::run_level(int level) { run_level_row(*this, kTable, level); }

AT_REGISTER_AS(DogMission, "DogManager", s) {
    // The strings are lookup keys and keep their own spelling: `farm_camel` is bound to
    // "leve4dog". A member can be renamed freely, but a changed string no longer matches data
    // stored under the old one.
    register_truck_mission(s, TruckMissionNames{"Dogcontrols", "truckcontrolls", "vehicleCamera", "_targetLionCam", "_upmoveLion", "_kickLion"});
    s.field("firstdog", &DogMission::friends_camel);
    s.field("truckdog", &DogMission::rider);
    s.field("truckdesti", &DogMission::loading_goal);
    s.field("leve4dog", &DogMission::farm_camel);
    s.field("truckdesti2", &DogMission::loading_goal2);
    s.field("arrowlevel5", &DogMission::arrow_level5);
}

}  // namespace game
