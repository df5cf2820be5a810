/*
 * Supplies the lion campaign's level table, its cage set-up and its registration, on top of what
 * TruckMission provides. run_level shows the cage and then hands the table and the level to
 * run_level_row, which works on this object's fields through the member pointers in the rows.
 */
#include "game/missions/LionMission.h"

#include "game/state/Registration.h"

namespace game {
namespace {

using M = LionMission;
using St = Steps<M>;

// The order within a row matters: in the third, the cage door is opened and the truck frozen
// before `rider1` is made dynamic and set walking.
const LevelTable<M> kTable = {{
    {St::show("Zoo Owner want new lion for Zoo. Go to Jungle to bring a lion!", 3, 50), St::point(0),
     St::act(&M::jungle_lion)},
    {St::show("Take Lion to Zoo for people entertainment.", 2, 30), St::animator_off(&M::cage), St::point(1),
     St::activate(&M::rider1)},
    // The cage door opens and the lion walks off the truck; it is not detached from it.
    {St::deactivate(&M::truck_back), St::activate(&M::arrow_level3), St::show_minutes("Take Lion to his Zoo cage", 2),
     St::open_door(&M::cage), St::freeze_truck(), St::back_after(2), St::make_dynamic(&M::rider1),
     St::act(&M::rider1), St::animal_controls(), St::activate(&M::rider1), St::hide_pointer(),
     St::walk(&M::rider1), St::camera_off(), St::follow_on(), St::follow(&M::rider1)},
    {St::show("Lion is not in good condition. GO to Zoo and take them to hospital.", 2, 30), St::point(2),
     St::act(&M::zoo_lion)},
    {St::deactivate(&M::truck_back), St::act(&M::rider2), St::truck_script_off(),
     St::show("Take Lion to veterinary Hospital for check up.", 2, 30), St::point(3),
     St::animator_off(&M::cage), St::activate(&M::rider2)},
}};

}  // namespace

void LionMission::run_level(int level) {
    // The cage is shown before the row, whatever the level.
    cage->set_active(true);
    // The level is passed on as received; no range check is made here.
    run_level_row(*this, kTable, level);
}

AT_REGISTER_AS(LionMission, "LionManager", s) {
    // The six names passed here are this campaign's own names for shared truck-mission parts. The
    // fields listed after it are the ones LionMission itself declares, and their registered names
    // differ from the members: "cage1" fills `cage`, "trucklion" fills `rider1`.
    register_truck_mission(s, TruckMissionNames{"lioncontrols", "truckcontrolls", "vehicleCamera", "_targetLionCam", "_upmoveLion", "_kickLion"});
    s.field("cage1", &LionMission::cage);
    s.field("firstlion", &LionMission::jungle_lion);
    s.field("secondlion", &LionMission::zoo_lion);
    s.field("trucklion", &LionMission::rider1);
    s.field("trucklion2", &LionMission::rider2);
    s.field("arrowlevel3", &LionMission::arrow_level3);
}

}  // namespace game
