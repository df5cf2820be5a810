#pragma once
// The herd-count mission's side of the shared Gameplay HUD ("HerdHud"), on the herd mode
// object. The herd mission has panels of its own, named in content where they are used (the
// truck's and the herd mission's fields): this script only switches off what belongs to the
// campaigns when the herd mode object comes up (their pause button, and their start call,
// which would start the countdown a second time), and at start-up types the herd level's
// text on the dialogue bar. While the level runs it shows how much of the herd is in the pen.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/missions/GameplayFlow.h"

#include <string>

namespace game {

class StartCalls;
class DialogueBar;

class HerdHud : public engine::Behaviour {
public:
    engine::Ref<engine::Node> campaign_pause_button;
    engine::Ref<StartCalls> campaign_start_calls;
    engine::Ref<DialogueBar> dialogue;
    engine::Array<std::string> texts;  // element n - 1 for herd level n
    engine::Ref<GameplayFlow> flow;    // what the scene plays
    engine::Ref<engine::Text> count_text;  // optional: "1 of 2 in the pen"

    void awake() override;
    void start() override;
    void update() override;
};

}  // namespace game
