#include "game/frontend/MainMenu.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Font.h"
#include "game/ads/Vex_AdIDs.h"
#include "game/flow/SceneNames.h"
#include "game/frontend/WebPages.h"
#include "game/state/Keys.h"

namespace game {

void MainMenu::start() {
    auto& store = engine::save_store();
    if (store.get_int(keys::User) == 0) {
        store.set_int(keys::User, 1);
        UserPanel->set_active(true);
    }
    // The store may hold anything (an edited file): show no more than the fields let a player type.
    const auto shown = [](const std::string& saved, int limit) {
        return limit > 0 ? engine::utf8_prefix(saved, static_cast<std::size_t>(limit)) : saved;
    };
    UserName->set_text(shown(store.get_string(keys::user), userfield->character_limit));
    UserAge->set_text(shown(store.get_string(keys::age), ageField->character_limit));
    engine::Platform::keep_screen_awake(true);
}

void MainMenu::SaveProfile() {
    const std::string name = userfield->text;
    const std::string years = ageField->text;
    if (name.empty() || years.empty()) return;
    auto& store = engine::save_store();
    store.set_string(keys::user, name);
    store.set_string(keys::age, years);
    UserName->set_text(name);
    UserAge->set_text(years);
    UserPanel->set_active(false);
}

void MainMenu::_play() {
    if (Vex_AdIDs::Check_Analytics) LogAnalyticsEvent("mainmenu");
    engine::Engine::current().load_scene(scenes::GunSelection);
}

void MainMenu::_exit() {
    _exitpannel->set_active(true);
    if (Vex_AdIDs::Check_Analytics) LogAnalyticsEvent("yes");
}

void MainMenu::no() {
    if (Vex_AdIDs::Check_Analytics) LogAnalyticsEvent("no");
    _exitpannel->set_active(false);
}

void MainMenu::yes() { engine::Platform::quit(); }

void MainMenu::_rateus() { engine::Platform::open_url(web_page(kRatePage)); }
void MainMenu::_moregame() { engine::Platform::open_url(web_page(kMoreGamesPage)); }
void MainMenu::_Privacy() { engine::Platform::open_url(web_page(kPrivacyPage)); }

AT_REGISTER(MainMenu, s) {
    s.field("_exitpannel", &MainMenu::_exitpannel);
    s.field("UserPanel", &MainMenu::UserPanel);
    s.field("UserName", &MainMenu::UserName);
    s.field("UserAge", &MainMenu::UserAge);
    s.field("userfield", &MainMenu::userfield);
    s.field("ageField", &MainMenu::ageField);
    s.op("SaveProfile", &MainMenu::SaveProfile);
    s.op("_play", &MainMenu::_play);
    s.op("_exit", &MainMenu::_exit);
    s.op("no", &MainMenu::no);
    s.op("yes", &MainMenu::yes);
    s.op("_rateus", &MainMenu::_rateus);
    s.op("_moregame", &MainMenu::_moregame);
    s.op("_Privacy", &MainMenu::_Privacy);
}

}  // namespace game
