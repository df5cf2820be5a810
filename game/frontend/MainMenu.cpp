/*
 * Runs the main menu: the player profile, the exit panel and the links to other scenes and web
 * pages. start() opens the profile panel on the first launch and shows the stored name and age.
 * While the player types, age_typed() strips non-digits, and save_checked_profile() passes the
 * input through profile_problem() before save_profile() stores it and closes the panel. An empty
 * problem text is the signal that the input is good.
 */
#include "game/frontend/MainMenu.h"

#include "engine/core/Engine.h"
#include "game/state/Registration.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Font.h"
#include "game/ads/AnalyticsEvents.h"
#include "game/state/AppRun.h"
#include "game/flow/SceneNames.h"
#include "game/frontend/WebPages.h"
#include "game/state/Keys.h"

#include <algorithm>

namespace game {

void MainMenu::start() {
    auto& store = engine::save_store();
    if (store.get_int(keys::User) == 0) {
        // Marked as soon as the panel is opened, not when a profile is saved, so later launches do
        // not open it even if nothing was entered.
        store.set_int(keys::User, 1);
        UserPanel->set_active(true);
    }
    // The store may hold anything (an edited file): show no more than the fields let a player type.
    const auto shown = [](const std::string& saved, int limit) {
        // A limit of 0 or less means no limit and leaves the text whole.
        return limit > 0 ? engine::utf8_prefix(saved, static_cast<std::size_t>(limit)) : saved;
    };
    UserName->set_text(shown(store.get_string(keys::user), userfield->character_limit));
    UserAge->set_text(shown(store.get_string(keys::age), ageField->character_limit));
    engine::Platform::keep_screen_awake(true);
}

// Checks only that both fields are filled; if either is empty, nothing is stored and the panel
// stays open. The range and digit rules apply only through save_checked_profile().
void MainMenu::save_profile() {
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

// Returns the first problem found, or an empty string. A name of only spaces and tabs counts as
// missing.
std::string MainMenu::profile_problem(const std::string& name, const std::string& age) {
    const bool blank_name = name.find_first_not_of(" \t") == std::string::npos;
    if (blank_name && age.empty()) return "Please type your name and your age.";
    if (blank_name) return "Please type your name.";
    if (age.empty()) return "Please type your age.";
    // Also turns away signs and spaces, so std::stoi below only ever sees digits.
    if (age.find_first_not_of("0123456789") != std::string::npos) return "Your age must be a number, like 12.";
    // Leading zeros do not make an age longer; more than three digits is out of range anyway.
    const std::string digits = age.substr(std::min(age.find_first_not_of('0'), age.size() - 1));
    // "0012" is cut to "12" and gives 12; "000" keeps its last zero and gives 0. Longer numbers
    // become 1000 without being parsed, which keeps std::stoi from overflowing on a long row of
    // digits.
    const int years = digits.size() > 3 ? 1000 : std::stoi(digits);
    if (years < kYoungestAge || years > kOldestAge)
        return "Please type an age from " + std::to_string(kYoungestAge) + " to " + std::to_string(kOldestAge) + ".";
    return "";
}

void MainMenu::save_checked_profile() {
    const std::string problem = profile_problem(userfield->text, ageField->text);
    // Runs for an empty problem too, which clears the message left by an earlier attempt.
    if (profileMessage) profileMessage->set_text(problem);
    if (problem.empty()) save_profile();
}

void MainMenu::age_typed() {
    std::string digits;
    for (char c : ageField->text)
        if (c >= '0' && c <= '9') digits += c;
    // Nothing was removed, so the field and any message stay untouched. Typing "1a2" gets past
    // this and turns into "12". Should set_text report a change again, the second pass would stop
    // here.
    if (digits == ageField->text) return;
    ageField->set_text(digits);
    if (profileMessage) profileMessage->set_text("Your age takes digits only.");
}

void MainMenu::play() {
    if (app_run().analytics_on) log_analytics_event("mainmenu");
    engine::Engine::current().load_scene(scenes::TruckShop);
}

// Only opens the exit panel; no() closes it again and yes() quits.
void MainMenu::exit_game() {
    _exitpannel->set_active(true);
    if (app_run().analytics_on) log_analytics_event("yes");
}

void MainMenu::no() {
    if (app_run().analytics_on) log_analytics_event("no");
    _exitpannel->set_active(false);
}

void MainMenu::yes() { engine::Platform::quit(); }

void MainMenu::rate_us() { engine::Platform::open_url(web_page(kRatePage)); }
void MainMenu::more_games() { engine::Platform::open_url(web_page(kMoreGamesPage)); }
void MainMenu::privacy() { engine::Platform::open_url(web_page(kPrivacyPage)); }

AT_REGISTER_AS(MainMenu, "MainMenu", s) {
    s.field("_exitpannel", &MainMenu::_exitpannel);
    s.field("UserPanel", &MainMenu::UserPanel);
    s.field("UserName", &MainMenu::UserName);
    s.field("UserAge", &MainMenu::UserAge);
    s.field("userfield", &MainMenu::userfield);
    s.field("ageField", &MainMenu::ageField);
    s.field("profileMessage", &MainMenu::profileMessage);
    s.op("SaveProfile", &MainMenu::save_profile);
    s.op("SaveCheckedProfile", &MainMenu::save_checked_profile);
    s.op("AgeTyped", &MainMenu::age_typed);
    s.op("_play", &MainMenu::play);
    s.op("_exit", &MainMenu::exit_game);
    s.op("no", &MainMenu::no);
    s.op("yes", &MainMenu::yes);
    s.op("_rateus", &MainMenu::rate_us);
    s.op("_moregame", &MainMenu::more_games);
    s.op("_Privacy", &MainMenu::privacy);
}

}  // namespace game
