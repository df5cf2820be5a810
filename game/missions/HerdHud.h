#pragma once
// The herd-count mission's side of the shared Gameplay HUD ("HerdHud"), on the herd mode
// object. The herd mission has panels of its own whose buttons call GameManager's
// operations: when the herd mode object comes up, the truck's complete and fail panels, the
// timer's time-up panel and the animal panel become the herd's, the campaigns' pause button
// gives way to the herd's, the campaigns' start call (which would start the countdown a
// second time) is switched off, and the timer's seconds are set for the herd levels. At
// start-up the dialogue bar types the level's text.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class MissionTruck;
class MissionCountdown;
class StartCalls;
class DialogueBar;

class HerdHud : public engine::Behaviour {
public:
    engine::Ref<MissionTruck> truck;
    engine::Ref<MissionCountdown> countdown;
    engine::Ref<engine::Node> level_complete;
    engine::Ref<engine::Node> level_fail;
    engine::Ref<engine::Node> time_up;
    engine::Ref<engine::Node> animal_controls;
    engine::Ref<engine::Node> campaign_pause_button;
    engine::Ref<StartCalls> campaign_start_calls;
    float seconds = 0;  // the seconds on the clock at the start of a herd level
    engine::Ref<DialogueBar> dialogue;
    engine::Array<std::string> texts;  // element n - 1 for herd level n

    void awake() override;
    void start() override;
};

}  // namespace game
