/*
 * Describes each level of the horse campaign as a row of steps, which run_level() hands to the
 * shared row runner together with this mission. Steps name their nodes by member pointer, so the
 * one constant table works on whichever mission object is passed in. The action buttons extend the
 * base class versions with a check for an acting animal and a timed lock. Level 5 also schedules
 * first_rider_walks() by its registered name.
 */
#include "game/missions/HorseMission.h"

#include "engine/ui/Button.h"
#include "game/missions/WalkingAnimal.h"
#include "game/state/Registration.h"

namespace game {
namespace {

using M = HorseMission;
using St = Steps<M>;

// Levels 2, 4 and 5 hand the player an elephant at once; the truck that stays behind is held
// still. Levels 1 and 3 start on the truck.
const LevelTable<M> kTable = {{
    {St::show("Land Lord want his Elephants to transport to city from farm. Go to farm and bring the Elephant.", 2, 20),
     St::point(0), St::act(&M::farm_elephant)},
    {St::follow(&M::level2_camera_target), St::act(&M::walking_elephant), St::deactivate(&M::truck_back),
     St::show("Take Elephant to truck.", 1, 20), St::hide_pointer(), St::follow_on(), St::camera_off(),
     St::truck_kinematic(), St::activate(&M::rider1), St::activate(&M::level2_goal),
     St::activate(&M::animal_controls), St::deactivate(&M::truck_controls), St::back_after(2)},
    {St::activate(&M::rider1), St::activate(&M::rider2), St::show("Drive Truck and take Elephant to the city.", 2, 20),
     St::point(1)},
    {St::own(&M::hide_colour_buttons), St::deactivate(&M::truck_back), St::activate(&M::arrow_level4),
     St::script_off(&M::parked_truck), St::act(&M::rider1), St::say("Take first Elephant into farm"),
     St::activate(&M::rider1), St::countdown(2, 20), St::activate(&M::rider2), St::hide_pointer(),
     St::deactivate(&M::truck_controls), St::activate(&M::animal_controls), St::follow(&M::rider1),
     St::back_after(2), St::kinematic(&M::parked_truck), St::camera_off(), St::follow_on(),
     // Last: the elephant steps off the truck and stays where it stands when the truck moves.
     St::release(&M::rider1, 0)},
    {St::own(&M::hide_colour_buttons), St::deactivate(&M::truck_back), St::act(&M::rider2),
     St::activate(&M::arrow_level5), St::script_off(&M::parked_truck), St::follow(&M::rider2),
     St::say("Take second Elephant into farm"), St::deactivate(&M::rider1), St::countdown(2, 20),
     St::activate(&M::rider2), St::hide_pointer(), St::deactivate(&M::truck_controls),
     St::activate(&M::animal_controls), St::back_after(2), St::schedule("wait11", 2),
     St::kinematic(&M::parked_truck), St::camera_off(), St::follow_on(), St::release(&M::rider2, 0)},
}};

}  // namespace

// The first row is level 1. To change what a level does, edit its row; the order of steps within
// it can matter, as the release in level 4 shows.
void HorseMission::run_level(int level) { run_level_row(*this, kTable, level); }

// Without an acting animal the press is dropped before the base action and the lock, so the button
// stays usable. Otherwise the action starts first and the button is then locked for 2.7 seconds.
void HorseMission::rear_up() {
    if (!acting_animal.try_get()) return;  // no elephant to drive in this level
    TruckMission::rear_up();
    lock(rear_up_button, kRearUpLock);
}

// Same guard and order as rear_up(), with a lock of 1 second. The two buttons lock separately, so
// a kick does not block rearing up.
void HorseMission::kick() {
    if (!acting_animal.try_get()) return;
    TruckMission::kick();
    lock(kick_button, kKickLock);
}

// The holder must be set and carry a Button. The routine is given the button itself, not the
// holder, so pointing the holder at another node during the wait cannot leave this button locked.
void HorseMission::lock(NodeRef& holder, double seconds) {
    auto& button = holder->get<engine::Button>();
    button.interactable = false;
    start_routine(unlock_after(&button, seconds));
}

// The reference is taken by value because a coroutine keeps its own copy of such parameters across
// the wait, while a reference to the caller's temporary would be gone by the time it resumes.
engine::Routine HorseMission::unlock_after(engine::Ref<engine::Button> button, double seconds) {
    co_await engine::seconds(seconds);
    button->interactable = true;
}

// Level 5 schedules this with a delay of 2 while the player is given the second elephant; it
// switches on only the controller and leaves the node's active state as it is.
void HorseMission::first_rider_walks() { rider1->get<WalkingAnimal>().set_enabled(true); }

// An empty list is fine, but every entry in it must refer to a node, since none is checked before
// use.
void HorseMission::hide_colour_buttons() {
    for (NodeRef& b : colour_buttons.items()) b->set_active(false);
}

AT_REGISTER_AS(HorseMission, "HorseManager", s) {
    // The members shared by the truck campaigns are registered by this helper under the names this
    // campaign's content uses; only the horse campaign's own fields follow.
    register_truck_mission(s, TruckMissionNames{"animalcontrolls", "truckcontrolls", "vehiclecam", "_targethorse",
                                                "_upmovehorse", "_kickhorse"});
    s.field("_2ndhorse", &HorseMission::level2_camera_target);
    s.field("truck", &HorseMission::parked_truck);
    s.field("_1sthorsetruck", &HorseMission::rider1);
    s.field("_2ndhorsetruck", &HorseMission::rider2);
    s.field("destination", &HorseMission::level2_goal);
    s.field("_1sthorse", &HorseMission::farm_elephant);
    s.field("_2ndlevelhorse", &HorseMission::walking_elephant);
    s.field("upbtn", &HorseMission::rear_up_button);
    s.field("kickbtn", &HorseMission::kick_button);
    s.field("horsearrowlevel4", &HorseMission::arrow_level4);
    s.field("horsearrowlevel5", &HorseMission::arrow_level5);
    s.field("_colorbtn", &HorseMission::colour_buttons);
    s.field("_dog", &HorseMission::dog);
    s.field("attackbtn", &HorseMission::attack_button);
    s.field("upbtns", &HorseMission::up_buttons);
    // This string must stay equal to the one in the level 5 row, which finds the operation by
    // name.
    s.op("wait11", &HorseMission::first_rider_walks);
}

}  // namespace game
