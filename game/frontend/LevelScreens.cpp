/*
 * Drives the numbered level panels from one shared class, with a constant rules row per screen
 * supplying the differences. start() hides the locks of open levels and fills in the best stars. A
 * tap then runs on_level_select(), which checks the lock and sets lastno, then on_play(), which
 * stores that number and starts the background load. The back path is separate: two chained waits
 * that end in a direct scene load. Levels and levelsContent must hold the same buttons in the same
 * order, since locks are hidden through one and tested through the other.
 */
#include "game/frontend/LevelScreens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/Registration.h"
#include "engine/platform/Platform.h"
#include "engine/store/StoreSystem.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/SceneNames.h"
#include "game/state/Keys.h"
#include "game/state/Stars.h"
#include "engine/ui/Text.h"

#include <array>
#include <string>

namespace game {
namespace {

// One row per screen, in AnimalMode order.
constexpr std::array<LevelScreenRules, 6> kRules = {{
    // unlocked count, chosen level, "levels", "in", lock child, each wait of on_back, stars, mode
    {keys::HUnlockLevels, keys::HLevel, true, false, 0, 2.0, true, AnimalMode::Horse}, // HorseLevelScreen
    {keys::LUnlockLevels, keys::LLevel, false, false, 0, 2.0, true, AnimalMode::Lion}, // LionLevelScreen
    {keys::SUnlockLevels, keys::SLevel, true, true, 1, 2.0, true, AnimalMode::Sheep},  // SheepLevelScreen
    {keys::CUnlockLevels, keys::CLevel, true, false, 0, 2.0, true, AnimalMode::Cow},   // CowLevelScreen
    {keys::DUnlockLevels, keys::DLevel, true, false, 0, 2.0, true, AnimalMode::Deer},  // DeerLevelScreen
    {keys::DogUnlockLevels, keys::DogLevel, true, false, 0, 1.0, true, AnimalMode::Dog}, // DogLevelScreen
}};
// The empty first key means no unlocked count is read or written. The mode is consulted only when
// stars_name is empty.
constexpr LevelScreenRules kHerdRules = {{}, keys::LeveNo, true, false, 0, 2.0, true, AnimalMode::Sheep, kHerdStars};  // HerdLevelScreen

// The background load fills the bar in 10 seconds of scaled time.
constexpr float kBarFillPerSecond = 0.1f;

}  // namespace

// The enum value is the array index, so kRules must keep the order of AnimalMode. The screen holds
// a reference to its row, not a copy, so the rules must outlive it; the constants here do.
LevelScreen::LevelScreen(AnimalMode mode) : rules_(kRules[static_cast<std::size_t>(mode)]) {}

HerdLevelScreen::HerdLevelScreen() : LevelScreen(kHerdRules) {}

void LevelScreen::start() {
    lastno = 0;
    auto& store = engine::save_store();
    const auto key = rules_.unlocked_key;
    // Without an unlocked count every button is open.
    int count = key.empty() ? levelsContent.length() : store.get_int(key);
    // A count below 1 (never opened, or a damaged save) opens the first level.
    if (!key.empty() && count < 1) {
        // Written back so that the save also holds the repaired value: a stored 0 becomes 1 and
        // the first button's lock is hidden. With a stored 3 and ten buttons, the loop below
        // clears the locks at indexes 0, 1 and 2.
        store.set_int(key, 1);
        count = 1;
    }
    // A count above the number of buttons opens them all.
    for (int i = 0; i < count && i < levelsContent.length(); ++i) levelsContent[i]->child(0).set_active(false);
    show_best_stars();
}

void LevelScreen::show_best_stars() {
    if (!rules_.shows_stars) return;
    // A button's "Stars" child (where the content has one) shows the level's best finish.
    for (int i = 0; i < levelsContent.length(); ++i) {
        engine::Node* row = levelsContent[i]->find_child("Stars");
        if (!row) continue;
        // Stars are kept by 1-based level number, so the button at index 0 asks for level 1. A
        // name in the rules takes precedence over the mode.
        const int best = rules_.stars_name.empty() ? best_stars(rules_.mode, i + 1) : best_stars(rules_.stars_name, i + 1);
        // A level with no stars hides its whole row.
        row->set_active(best > 0);
        if (auto* text = row->find<engine::Text>()) text->set_text(star_row_text(best));
    }
}

void LevelScreen::on_level_select(int no) {
    // The test for no < 1 comes first, so the cast to an unsigned type never sees a negative
    // number.
    if (no < 1 || static_cast<std::size_t>(no) > Levels->child_count()) return;  // no such button
    // Tap 3 tests the button at index 2. The Sheep rules test child 1 while start() hides child 0,
    // so that screen depends on its content switching child 1 off along with child 0.
    if (Levels->child(no - 1).child(rules_.lock_child).active_in_hierarchy()) {  // locked
        if (engine::Text* note = lockedNote.try_get()) note->set_text(locked_message(no));
        return;
    }
    lastno = no;
    if (rules_.logs_in) engine::Log::info("in");
    engine::Log::info("level No" + std::to_string(no));
    on_play();
}

// For level 4 the text is "Level 4 opens when you finish level 3".
std::string LevelScreen::locked_message(int no) {
    return "Level " + std::to_string(no) + " opens when you finish level " + std::to_string(no - 1);
}

// Expects on_level_select() to have set lastno, which start() resets to 0. The number is stored
// before the load begins, so it is in place when the new scene comes up.
void LevelScreen::on_play() {
    Loading->set_active(true);
    if (rules_.logs_levels) engine::Log::info("levels");
    engine::save_store().set_int(rules_.level_key, lastno);
    load_gameplay();
}

// Writes a key shared by all the screens, apart from the campaign's own key that on_play() writes.
void LevelScreen::select_level(int i) { engine::save_store().set_int(keys::SelectedLevel, i); }

void LevelScreen::wait() { engine::Engine::current().load_scene(scenes::Gameplay); }

void LevelScreen::on_back() {
    Loading->set_active(true);
    loadingwait();
}

void LevelScreen::on_more_apps() { engine::Platform::open_url(""); }

void LevelScreen::load_gameplay() {
    // The routine keeps references to the slider and text fields and reads them each frame, so
    // pass members here, never temporaries.
    start_routine(progress_bar_load(loadingSlider, loadingText, scenes::Gameplay, kBarFillPerSecond));
}

void LevelScreen::loadingwait() { start_routine(first_wait()); }

void LevelScreen::loadingwait1() { start_routine(second_wait()); }

// Runs the first half of the back path, then hands over to second_wait(). A back_wait of 2.0 puts
// the scene load about 4 seconds after on_back(); Dog's 1.0 makes it about 2.
engine::Routine LevelScreen::first_wait() {
    co_await engine::seconds(rules_.back_wait);
    Loading->set_active(false);
    loadingwait1();
}

engine::Routine LevelScreen::second_wait() {
    co_await engine::seconds(rules_.back_wait);
    engine::Engine::current().load_scene(scenes::Gameplay);
}

namespace {

// Registers the shared members once for each screen type, so a field or operation added here
// reaches all seven. T is the concrete screen, though the members belong to LevelScreen.
template <typename T>
void describe_level_screen(engine::ScriptBuilder<T>& s) {
    s.field("loadingSlider", &LevelScreen::loadingSlider);
    s.field("loadingText", &LevelScreen::loadingText);
    s.field("lastno", &LevelScreen::lastno);
    s.field("Levels", &LevelScreen::Levels);
    s.field("Loading", &LevelScreen::Loading);
    s.field("lockedNote", &LevelScreen::lockedNote);
    s.field("levelsContent", &LevelScreen::levelsContent);
    s.op("OnLevelSelect", &LevelScreen::on_level_select);
    s.op("OnPlay", &LevelScreen::on_play);
    s.op("SelectedLevel", &LevelScreen::select_level);
    s.op("wait", &LevelScreen::wait);
    s.op("OnBack", &LevelScreen::on_back);
    s.op("OnMoreApps", &LevelScreen::on_more_apps);
    s.op("LoadScene", &LevelScreen::load_gameplay);
    s.op("loadingwait", &LevelScreen::loadingwait);
    s.op("loadingwait1", &LevelScreen::loadingwait1);
}

}  // namespace

AT_REGISTER_AS(HorseLevelScreen, "LevelSelection", s) { describe_level_screen(s); }
AT_REGISTER_AS(LionLevelScreen, "LevelSelection1", s) { describe_level_screen(s); }
AT_REGISTER_AS(SheepLevelScreen, "LevelSelection2", s) { describe_level_screen(s); }
AT_REGISTER_AS(CowLevelScreen, "LevelSelection3", s) { describe_level_screen(s); }
AT_REGISTER_AS(DeerLevelScreen, "LevelSelection4", s) { describe_level_screen(s); }
AT_REGISTER_AS(DogLevelScreen, "levelselectiondog", s) { describe_level_screen(s); }
AT_REGISTER_AS(HerdLevelScreen, "herdlevelselection", s) { describe_level_screen(s); }

}  // namespace game
