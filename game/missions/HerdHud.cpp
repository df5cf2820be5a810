/*
 * Fits the shared HUD to the herd mission: campaign parts go off in awake(), the level text is
 * shown in start(), and the pen count is rewritten each frame from HerdMission's static counters.
 * Every reference is optional, and a missing one just skips its part.
 */
#include "game/missions/HerdHud.h"

#include "game/hud/DialogueBar.h"
#include "game/missions/HerdMission.h"
#include "game/missions/StartCalls.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <string>

namespace game {

void HerdHud::awake() {
    if (engine::Node* button = campaign_pause_button.try_get()) button->set_active(false);
    if (StartCalls* calls = campaign_start_calls.try_get()) calls->set_enabled(false);
}

// Levels count from 1 and texts from 0, so level 1 shows texts[0]. Without a flow the level is 0
// and nothing is shown.
void HerdHud::start() {
    DialogueBar* bar = dialogue.try_get();
    const int level = mission_of(flow).herd_level;
    if (bar && level >= 1 && level <= texts.length()) bar->show_message(texts[level - 1]);
}

void HerdHud::update() {
    engine::Text* count = count_text.try_get();
    if (!count) return;
    const int size = HerdMission::herd_size();
    // The count is capped at the herd size, so 3 counted of 2 still reads "2 of 2". A size of 0
    // blanks the text.
    count->set_text(size > 0 ? std::to_string(std::min(HerdMission::counted(), size)) + " of " + std::to_string(size) +
                                   " in the pen"
                             : "");
}

AT_REGISTER_AS(HerdHud, "HerdHud", s) {
    s.field("countText", &HerdHud::count_text);
    s.field("campaignpause", &HerdHud::campaign_pause_button);
    s.field("campaignstart", &HerdHud::campaign_start_calls);
    s.field("_type", &HerdHud::dialogue);
    s.field("texts", &HerdHud::texts);
    s.field("mission", &HerdHud::flow);
}

}  // namespace game
