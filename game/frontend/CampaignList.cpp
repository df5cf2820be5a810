/*
 * Turns button presses on the campaign list into flags in the save store and swaps the list with
 * the level panels. Campaign and herd choices overwrite the same set of flags, so the last press
 * decides. The mode operations only write data; showing a panel is separate, except in start(),
 * which can open the herd screen directly. Two operations leave the scene altogether.
 */
#include "game/frontend/CampaignList.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"

#include <string>

namespace game {

void write_mode_flags(AnimalMode chosen) {
    auto& store = engine::save_store();
    // Every row is rewritten, which clears the previous choice without having to know it: with Cow
    // chosen, the Cow flag becomes 1 and the other five 0.
    for (const auto& m : kModes) store.set_int(m.flag, m.mode == chosen ? 1 : 0);
    // Without this, an earlier herd choice would stay set beside the new campaign.
    store.set_int(keys::MHerd, 0);
}

void CampaignList::start() {
    // With no request pending, the panels stay as the scene set them up.
    if (!take_herd_level_screen_request()) return;
    ModeScrol->set_active(false);
    herd->set_active(true);
}

void CampaignList::_herdmood() {
    auto& store = engine::save_store();
    // write_mode_flags() cannot serve here, because it leaves one campaign flag at 1 and clears
    // MHerd.
    for (const auto& m : kModes) store.set_int(m.flag, 0);
    store.set_int(keys::MHerd, 1);
}

void CampaignList::_horsemood() { write_mode_flags(AnimalMode::Horse); }
void CampaignList::_lionemood() { write_mode_flags(AnimalMode::Lion); }
void CampaignList::_sheepemood() { write_mode_flags(AnimalMode::Sheep); }
void CampaignList::_cowmood() { write_mode_flags(AnimalMode::Cow); }
void CampaignList::_Deermood() { write_mode_flags(AnimalMode::Deer); }

void CampaignList::_Dogmood() {
    // The log has to come before the write, which sets MHorse to 0. Coming from the Horse campaign
    // it logs "modenumber1"; coming from Lion, "modenumber0".
    if (Vex_AdIDs::Check_Analytics)
        LogAnalyticsEvent("modenumber" + std::to_string(engine::save_store().get_int(keys::MHorse)));
    write_mode_flags(AnimalMode::Dog);
}

// Stores i without a range check, under a key of its own that the flag writers above leave alone.
void CampaignList::SetingMode(int i) { engine::save_store().set_int(keys::MODE, i); }

void CampaignList::_back() { engine::Engine::current().load_scene(scenes::MainMenu); }

// Shared by all the back operations: whichever panel is closed, the same list comes back.
void CampaignList::close(engine::Ref<engine::Node>& panel) {
    panel->set_active(false);
    ModeScrol->set_active(true);
}

void CampaignList::horback() { close(hor); }
void CampaignList::liback() { close(li); }
void CampaignList::sheback() { close(she); }
void CampaignList::cowback() { close(cow); }
void CampaignList::deerback() { close(deer); }
void CampaignList::dogback() { close(dog); }
void CampaignList::herdback() { close(herd); }

void CampaignList::sheephelimode() {
    // The loading panel goes up before the load is requested, so it can cover the change of scene.
    loadingpanel->set_active(true);
    engine::Engine::current().load_scene(scenes::HeliLevelSelection);
}

// The script is registered as "ModeSelection", not under its class name. Content refers to these
// strings, so a C++ rename must leave them unchanged.
AT_REGISTER_AS(CampaignList, "ModeSelection", s) {
    s.field("hor", &CampaignList::hor);
    s.field("li", &CampaignList::li);
    s.field("she", &CampaignList::she);
    s.field("cow", &CampaignList::cow);
    s.field("deer", &CampaignList::deer);
    s.field("dog", &CampaignList::dog);
    s.field("ModeScrol", &CampaignList::ModeScrol);
    s.field("loadingpanel", &CampaignList::loadingpanel);
    s.field("herd", &CampaignList::herd);
    s.op("_horsemood", &CampaignList::_horsemood);
    s.op("_lionemood", &CampaignList::_lionemood);
    s.op("_sheepemood", &CampaignList::_sheepemood);
    s.op("_cowmood", &CampaignList::_cowmood);
    s.op("_Deermood", &CampaignList::_Deermood);
    s.op("_Dogmood", &CampaignList::_Dogmood);
    s.op("SetingMode", &CampaignList::SetingMode);
    s.op("_back", &CampaignList::_back);
    s.op("horback", &CampaignList::horback);
    s.op("liback", &CampaignList::liback);
    s.op("sheback", &CampaignList::sheback);
    s.op("cowback", &CampaignList::cowback);
    s.op("deerback", &CampaignList::deerback);
    s.op("dogback", &CampaignList::dogback);
    s.op("_herdmood", &CampaignList::_herdmood);
    s.op("herdback", &CampaignList::herdback);
    s.op("sheephelimode", &CampaignList::sheephelimode);
}

}  // namespace game
