#pragma once
// The horse campaign ("HorseManager"): an elephant is fetched from the farm (level 1), walked
// into the truck (level 2), two elephants are driven to the city (level 3), and the first and
// then the second are walked off the truck into the farm (levels 4 and 5). Unlike the other
// campaigns its rear-up and kick buttons lock for a moment after each press.
#include "game/missions/TruckMission.h"

namespace engine {
class Button;
}

namespace game {

class HorseMission : public TruckMission {
public:
    NodeRef level2_camera_target;  // "_2ndhorse": the animal the follow camera watches in level 2
    NodeRef parked_truck;          // "truck": its playerscript and body are switched in levels 4 and 5
    NodeRef rider1;                // "_1sthorsetruck": the first elephant riding in the truck
    NodeRef rider2;                // "_2ndhorsetruck": the second elephant riding in the truck
    NodeRef level2_goal;           // "destination"
    NodeRef farm_elephant;         // "_1sthorse": driven by the action buttons in level 1
    NodeRef walking_elephant;      // "_2ndlevelhorse": driven by the action buttons in level 2
    NodeRef rear_up_button;        // "upbtn"
    NodeRef kick_button;           // "kickbtn"
    NodeRef arrow_level4;          // "horsearrowlevel4"
    NodeRef arrow_level5;          // "horsearrowlevel5"
    engine::Array<NodeRef> colour_buttons;  // "_colorbtn": hidden in levels 4 and 5
    NodeRef dog, attack_button, up_buttons;  // declared by the content, read by nothing

    // How long each action button stays locked after a press, in seconds of play.
    static constexpr double kRearUpLock = 2.7;
    static constexpr double kKickLock = 1.0;

    HorseMission() : TruckMission(AnimalMode::Horse, true) {}

    void rear_up() override;
    void kick() override;
    void first_rider_walks();   // "wait11": the first rider's walking controller on
    void hide_colour_buttons();

protected:
    void run_level(int level) override;

private:
    // Locks the button on `holder` now and unlocks exactly that button after `seconds`.
    void lock(NodeRef& holder, double seconds);
    engine::Routine unlock_after(engine::Ref<engine::Button> button, double seconds);
};

}  // namespace game
