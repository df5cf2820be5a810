// The front end's scene files as the game loads them from content/.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/state/AnimalMode.h"
#include "tests/game/ContentGame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kFrontEndScenes[] = {"MainMenu", "Gun Selection", "mode_selection", "LevelSelection"};

// The game's own scene list and files, on an in-memory store.
struct Game {
    engine::Engine engine;
    engine::SceneLoader loader{"content"};
    // Class state and the log are reached through static calls and outlive an engine. Each Game
    // resets them before it installs the loader, or a test would see what the previous one left.
    Game() {
        engine::ClassState::reset_all();
        engine::Log::clear();
        engine::Platform::set_headless(true);
        loader.install(engine);
    }
    // The scene change takes effect during the first frame, which is why the name is checked after
    // it; the second frame lets the new scene run once more. A failed ASSERT here returns from
    // load() only, so the calling test carries on.
    void load(const std::string& name) {
        ASSERT_TRUE(engine.load_scene(name));
        engine.frame(kFrame);
        // A null scene reads as an empty name, so a failed load gives a readable mismatch and not
        // a crash.
        ASSERT_EQ(engine.scene() ? engine.scene()->name() : "", name);
        engine.frame(kFrame);
    }
    // Reports the UI system's reason on a refused click and also returns the result, so a caller
    // can stop with ASSERT_TRUE.
    bool click(const std::string& path) {
        std::string why;
        const bool ok = engine.system<engine::UiSystem>().click(path, &why);
        EXPECT_TRUE(ok) << why;
        return ok;
    }
    // A node under a hidden parent counts as inactive. A path that does not exist fails the test
    // here, because the false returned for it would otherwise satisfy an EXPECT_FALSE on a
    // mistyped path.
    bool active(const std::string& path) const {
        engine::Node* n = engine.scene()->find_path(path);
        EXPECT_NE(n, nullptr) << path;
        return n && n->active_in_hierarchy();
    }
    engine::SaveStore& store() { return engine::save_store(); }
};

TEST(FrontEndContent, SceneListStartsWithTheSplashAndTheMainMenuAndNamesEveryScreen) {
    Game g;
    const auto list = g.loader.read_scene_list();
    // An ASSERT, because the next two lines index the list.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], "Splash");
    EXPECT_EQ(list[1], "MainMenu");
    // For these screens only presence matters; their place in the list is not checked.
    for (const char* name : {"Gun Selection", "mode_selection", "LevelSelection", "Gameplay", "lvl_selection_heli",
                             "Gameplayhelicopter"})
        EXPECT_NE(std::find(list.begin(), list.end(), name), list.end()) << name;
}

TEST(FrontEndContent, ScreensLoadAndRunWithoutProblems) {
    for (const char* name : kFrontEndScenes) {
        // A new Game for each screen keeps log lines from one from being counted against the next.
        Game g;
        test::expect_scene_runs_clean(g, name, 30);
    }
}

TEST(FrontEndContent, EachCampaignButtonChoosesItsModeAndOpensItsLevelPanel) {
    // panels, buttons and game::kModes are read with the same index, so their orders must match:
    // index 1 is LionPanel, Lion and the second mode.
    const char* panels[] = {"HorsePanel", "LionPanel", "SheepPanel", "CowPanel", "DeerPanel", "DogPanel"};
    const char* buttons[] = {"Horse", "Lion", "Sheep", "Cow", "Deer", "Dog"};
    for (std::size_t i = 0; i < 6; ++i) {
        Game g;
        const auto& keys = game::kModes[i];
        // Written before the load, so the panel finds the count when it starts.
        g.store().set_int(keys.unlocked, 2);
        g.load("LevelSelection");
        const std::string panel = std::string("/Canvas/") + panels[i];
        ASSERT_TRUE(g.click(std::string("/Canvas/ModeScrol/") + buttons[i]));
        EXPECT_EQ(game::active_mode(), keys.mode) << buttons[i];
        EXPECT_FALSE(g.active("/Canvas/ModeScrol")) << buttons[i];
        EXPECT_TRUE(g.active(panel)) << buttons[i];
        // The locks are compared with the count after the newly shown panel has had a frame.
        g.engine.frame(kFrame);
        // With a count of 2, levels 1 and 2 are open and 3 to 5 keep their lock.
        for (int level = 1; level <= 5; ++level)
            EXPECT_EQ(g.active(panel + "/Levels/Level" + std::to_string(level) + "/Lock"), level > 2) << buttons[i];
        // A locked level does nothing; an open one starts loading.
        ASSERT_TRUE(g.click(panel + "/Levels/Level3"));
        // The key has not been written in this test, so 0 means the refused tap stored nothing.
        EXPECT_EQ(g.store().get_int(keys.level), 0) << buttons[i];
        EXPECT_FALSE(g.active(panel + "/Loading")) << buttons[i];
        // The back button returns to the list and changes no flag.
        ASSERT_TRUE(g.click(panel + "/Back"));
        EXPECT_FALSE(g.active(panel)) << buttons[i];
        EXPECT_TRUE(g.active("/Canvas/ModeScrol")) << buttons[i];
        ASSERT_TRUE(g.click(std::string("/Canvas/ModeScrol/") + buttons[i]));
        ASSERT_TRUE(g.click(panel + "/Levels/Level2"));
        EXPECT_EQ(g.store().get_int(keys.level), 2) << buttons[i];
        // The choice goes to two keys: the campaign's own and SelectedLevel, which is the same for
        // every campaign.
        EXPECT_EQ(g.store().get_int("SelectedLevel"), 2) << buttons[i];
        EXPECT_TRUE(g.active(panel + "/Loading")) << buttons[i];
        EXPECT_EQ(engine::Log::error_count(), 0) << buttons[i];
    }
}

TEST(FrontEndContent, ACountAboveTheButtonsOpensEveryLevel) {
    Game g;
    // Both counts exceed the five buttons, by one and by four, so opening the locks must cope with
    // a count that has no button to match.
    g.store().set_int("DogUnlockLevels", 6);
    g.store().set_int("SUnlockLevels", 9);
    g.load("LevelSelection");
    for (const char* campaign : {"Dog", "Sheep"}) {
        ASSERT_TRUE(g.click(std::string("/Canvas/ModeScrol/") + campaign));
        g.engine.frame(kFrame);
        const std::string panel = std::string("/Canvas/") + campaign + "Panel";
        for (int level = 1; level <= 5; ++level) EXPECT_FALSE(g.active(panel + "/Levels/Level" + std::to_string(level) + "/Lock"));
        ASSERT_TRUE(g.click(panel + "/Back"));
    }
    // The larger counts stay as they were and are not cut down to 5.
    EXPECT_EQ(g.store().get_int("DogUnlockLevels"), 6);
    EXPECT_EQ(g.store().get_int("SUnlockLevels"), 9);
}

}  // namespace

// EXIT shows only where the player can leave the game from inside it (not in a browser page).
TEST(FrontEndContent, MainMenuShowsExitOnlyWhereTheGameCanBeLeft) {
    for (const bool can_quit : {true, false}) {
        // Set before the Game is built, so the menu sees the setting when it loads.
        engine::Platform::set_can_quit(can_quit);
        Game g;
        g.load("MainMenu");
        EXPECT_EQ(g.active("/Canvas/Exit"), can_quit) << "can quit: " << can_quit;
        EXPECT_TRUE(g.active("/Canvas/Play"));
    }
    // The setting belongs to the platform and outlives the Game, so it is put back for the tests
    // that follow.
    engine::Platform::set_can_quit(true);
}
