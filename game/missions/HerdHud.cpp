#include "game/missions/HerdHud.h"

#include "game/hud/DialogueBar.h"
#include "game/missions/StartCalls.h"
#include "game/state/Registration.h"

namespace game {

void HerdHud::awake() {
    if (engine::Node* button = campaign_pause_button.try_get()) button->set_active(false);
    if (StartCalls* calls = campaign_start_calls.try_get()) calls->set_enabled(false);
}

void HerdHud::start() {
    DialogueBar* bar = dialogue.try_get();
    const int level = mission_of(flow).herd_level;
    if (bar && level >= 1 && level <= texts.length()) bar->show_message(texts[level - 1]);
}

AT_REGISTER_AS(HerdHud, "HerdHud", s) {
    s.field("campaignpause", &HerdHud::campaign_pause_button);
    s.field("campaignstart", &HerdHud::campaign_start_calls);
    s.field("_type", &HerdHud::dialogue);
    s.field("texts", &HerdHud::texts);
    s.field("mission", &HerdHud::flow);
}

}  // namespace game
