/*
 * Records which campaign the player picks and moves between the campaign list and its level
 * panels. The choice lives in the save store as one flag per row of kModes plus the separate herd
 * flag, and both writers, write_mode_flags() and choose_herd(), touch the whole set so that no
 * earlier choice lingers. The choose operations only write flags, while the back operations only
 * switch nodes through close().
 */
#include "game/frontend/CampaignList.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/store/StoreSystem.h"
#include "game/ads/AnalyticsEvents.h"
#include "game/state/AppRun.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"

#include <string>

namespace game {

void write_mode_flags(AnimalMode chosen) {
    auto& store = engine::save_store();
    // Writes each row, not just the chosen one: for Cow, the Cow row gets 1 and the rows of the
    // other campaigns get 0.
    for (const auto& m : kModes) store.set_int(m.flag, m.mode == chosen ? 1 : 0);
    store.set_int(keys::MHerd, 0);
}

void CampaignList::start() {
    // Without a herd request the panels stay as the scene set them up.
    if (!take_herd_level_screen_request()) return;
    ModeScrol->set_active(false);
    herd->set_active(true);
}

// Does not go through write_mode_flags(), which would leave one campaign flag at 1 and the herd
// flag at 0.
void CampaignList::choose_herd() {
    auto& store = engine::save_store();
    for (const auto& m : kModes) store.set_int(m.flag, 0);
    store.set_int(keys::MHerd, 1);
}

void CampaignList::choose_horse() { write_mode_flags(AnimalMode::Horse); }
void CampaignList::choose_lion() { write_mode_flags(AnimalMode::Lion); }
void CampaignList::choose_sheep() { write_mode_flags(AnimalMode::Sheep); }
void CampaignList::choose_cow() { write_mode_flags(AnimalMode::Cow); }
void CampaignList::choose_deer() { write_mode_flags(AnimalMode::Deer); }

void CampaignList::choose_dog() {
    // The event has to be logged before the flags are written, because choosing Dog sets MHorse to
    // 0. After choose_horse() it reads "modenumber1".
    if (app_run().analytics_on)
        log_analytics_event("modenumber" + std::to_string(engine::save_store().get_int(keys::MHorse)));
    write_mode_flags(AnimalMode::Dog);
}

// Stores i unchecked under its own key; the campaign flags are not affected.
void CampaignList::set_mode(int i) { engine::save_store().set_int(keys::MODE, i); }

void CampaignList::back() { engine::Engine::current().load_scene(scenes::MainMenu); }

// Shared by the back operations: each passes its own panel, and the list is what reappears.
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

// Leaves the campaign flags as they were and shows the loading panel before asking for the scene.
void CampaignList::sheephelimode() {
    loadingpanel->set_active(true);
    engine::Engine::current().load_scene(scenes::HeliLevelSelection);
}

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
    s.op("_horsemood", &CampaignList::choose_horse);
    s.op("_lionemood", &CampaignList::choose_lion);
    s.op("_sheepemood", &CampaignList::choose_sheep);
    s.op("_cowmood", &CampaignList::choose_cow);
    s.op("_Deermood", &CampaignList::choose_deer);
    s.op("_Dogmood", &CampaignList::choose_dog);
    s.op("SetingMode", &CampaignList::set_mode);
    s.op("_back", &CampaignList::back);
    s.op("horback", &CampaignList::horback);
    s.op("liback", &CampaignList::liback);
    s.op("sheback", &CampaignList::sheback);
    s.op("cowback", &CampaignList::cowback);
    s.op("deerback", &CampaignList::deerback);
    s.op("dogback", &CampaignList::dogback);
    s.op("_herdmood", &CampaignList::choose_herd);
    s.op("herdback", &CampaignList::herdback);
    s.op("sheephelimode", &CampaignList::sheephelimode);
}

}  // namespace game
