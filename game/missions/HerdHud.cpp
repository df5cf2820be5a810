#include "game/missions/HerdHud.h"

#include "engine/store/StoreSystem.h"
#include "game/hud/DialogueBar.h"
#include "game/hud/Timers.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/StartCalls.h"
#include "game/state/Keys.h"
#include "game/state/Registration.h"

namespace game {

void HerdHud::awake() {
    truck->level_complete = level_complete;
    truck->level_fail = level_fail;
    truck->animal_controls = animal_controls;
    countdown->timeup = time_up;
    countdown->Seconds = seconds;
    if (engine::Node* button = campaign_pause_button.try_get()) button->set_active(false);
    if (StartCalls* calls = campaign_start_calls.try_get()) calls->set_enabled(false);
}

void HerdHud::start() {
    DialogueBar* bar = dialogue.try_get();
    const int level = engine::save_store().get_int(keys::LeveNo);
    if (bar && level >= 1 && level <= texts.length()) bar->show_message(texts[level - 1]);
}

AT_REGISTER_AS(HerdHud, "HerdHud", s) {
    s.field("_player", &HerdHud::truck);
    s.field("_time", &HerdHud::countdown);
    s.field("levelcomplete", &HerdHud::level_complete);
    s.field("levelfaild", &HerdHud::level_fail);
    s.field("timeup", &HerdHud::time_up);
    s.field("animalcontroller", &HerdHud::animal_controls);
    s.field("campaignpause", &HerdHud::campaign_pause_button);
    s.field("campaignstart", &HerdHud::campaign_start_calls);
    s.field("seconds", &HerdHud::seconds);
    s.field("_type", &HerdHud::dialogue);
    s.field("texts", &HerdHud::texts);
}

}  // namespace game
