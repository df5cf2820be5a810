/*
 * Drives the level screens of the six animal campaigns and of the herd mission on panels built
 * node by node. Most tests loop over one table of screens, so a single body covers the campaigns
 * and their differences show up as expected values. A panel is prepared in a fixed order: stored
 * count, buttons, screen script with its references, then the first frame, in which the locks are
 * set. The tests then call the screen's handlers directly and judge the result by the save store,
 * the loading panel, the log and the scene that gets loaded.
 */
#include "FrontendFixture.h"

#include "engine/core/Log.h"
#include "engine/store/StoreSystem.h"
#include "game/frontend/ActiveMirror.h"
#include "game/frontend/LevelScreens.h"
#include "game/state/AnimalMode.h"
#include "game/state/Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <functional>

namespace {

using game::AnimalMode;
using game::keys_of;

// One row of the test table. The name serves failure messages, and add() attaches the concrete
// screen but returns it as a LevelScreen, so the tests need not know which class they hold.
struct ScreenType {
    const char* name;
    AnimalMode mode;
    std::function<game::LevelScreen&(engine::Node&)> add;
};

// The table is built on first use and lives until the program ends, so the references to its rows
// that LevelPanel keeps stay valid.
const std::vector<ScreenType>& screens() {
    static const std::vector<ScreenType> all = {
        {"LevelSelection", AnimalMode::Horse, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::HorseLevelScreen>(); }},
        {"LevelSelection1", AnimalMode::Lion, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::LionLevelScreen>(); }},
        {"LevelSelection2", AnimalMode::Sheep, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::SheepLevelScreen>(); }},
        {"LevelSelection3", AnimalMode::Cow, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::CowLevelScreen>(); }},
        {"LevelSelection4", AnimalMode::Deer, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::DeerLevelScreen>(); }},
        {"levelselectiondog", AnimalMode::Dog, [](engine::Node& n) -> game::LevelScreen& { return n.add<game::DogLevelScreen>(); }},
    };
    return all;
}
// The enum value is used as the index without a check, so the rows above must stay in AnimalMode
// order, with Horse at 0.
const ScreenType& screen_of(AnimalMode mode) { return screens()[static_cast<std::size_t>(mode)]; }

// The parent takes ownership; the returned reference is good for as long as the node stays in the
// tree.
engine::Node& child(engine::Node& parent, const std::string& name) {
    return parent.add_child(std::make_unique<engine::Node>(name));
}

// A campaign panel as the scene builds it: level buttons whose child 0 is the lock image (on
// the Sheep screen child 1, "LockMark", follows it), a loading panel, and the screen script.
struct LevelPanel : test::FrontendFixture {
    const ScreenType& type;
    game::LevelScreen* screen = nullptr;
    engine::Node* levels = nullptr;
    LoadingPanel loading{};
    std::vector<engine::Node*> buttons;

    LevelPanel(const ScreenType& t, int stored_count, int button_count = 5) : type(t) {
        // A count of 0 leaves the key unwritten, which gives the screen a fresh save. keys() can
        // be used here because type is initialised before the body runs.
        if (stored_count != 0) store().set_int(keys().unlocked, stored_count);
        engine::Node& panel = node("Panel");
        levels = &child(panel, "Levels");
        for (int i = 1; i <= button_count; ++i) {
            engine::Node& b = child(*levels, "Level" + std::to_string(i));
            engine::Node& lock = child(b, "Lock");
            // Each button gets a child 1, so tests can address it on any campaign's panel; only on
            // the Sheep panel does it act as a lock.
            engine::Node& second = child(b, t.mode == AnimalMode::Sheep ? "LockMark" : "Label");
            if (t.mode == AnimalMode::Sheep) lock.add<game::ActiveMirror>().target = &second;
            buttons.push_back(&b);
        }
        loading = loading_panel(panel);
        screen = &t.add(panel);
        screen->loadingSlider = loading.bar;
        screen->loadingText = loading.label;
        screen->Levels = levels;
        screen->Loading = loading.panel;
        // Added in level order, so level n is item n - 1.
        for (engine::Node* b : buttons) screen->levelsContent.items().emplace_back(b);
        // The references must be in place before this, because start-up sets the locks through
        // them.
        run();
        frames(1);
        // Start-up lines are dropped so that screen_lines() reports only what the test itself
        // causes.
        engine::Log::clear();
    }
    engine::SaveStore& store() { return engine::save_store(); }
    const game::ModeKeys& keys() const { return keys_of(type.mode); }
    // Levels count from 1 and the vector from 0, so level 3 is buttons[2]. There is no range
    // check. This reads the node's own flag, whatever its parents do.
    bool lock_image_shown(int level) const { return buttons[level - 1]->child(0).active_self(); }
    // What the screen's own lock test reads.
    bool locked(int level) const {
        // Unlike the image check above, this depends on the parents too: while the panel is
        // hidden, each level reads as unlocked. The child tested comes from the screen's rules,
        // and on Sheep it is child 1.
        return buttons[level - 1]->child(screen->rules().lock_child).active_in_hierarchy();
    }
    // The screen's diagnostic lines, in order.
    static std::vector<std::string> screen_lines() {
        std::vector<std::string> out;
        // "in" and "levels" must match whole lines, while "level No" is matched as a prefix
        // because a number follows it. "levels" does not begin with "level No", so the two stay
        // apart.
        for (const std::string& l : engine::Log::lines())
            if (l == "in" || l == "levels" || l.rfind("level No", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST(LevelScreens, StartUpOpensTheStoredNumberOfLevels) {
    struct Case {
        int stored;
        int after;  // the stored count after start-up
        int open;   // buttons without their lock
    };
    // A count below 1 (a damaged save) opens the first level like a fresh one.
    const Case cases[] = {{0, 1, 1},  {1, 1, 1},  {3, 3, 3},  {5, 5, 5},
                          {6, 6, 5},  {9, 9, 5},  {-1, 1, 1}, {std::numeric_limits<int>::min(), 1, 1}};
    for (const ScreenType& t : screens())
        for (const Case& c : cases) {
            LevelPanel p(t, c.stored);
            EXPECT_EQ(p.store().get_int(p.keys().unlocked), c.after) << t.name << " stored " << c.stored;
            EXPECT_EQ(p.screen->lastno, 0);
            for (int level = 1; level <= 5; ++level) {
                const bool open = level <= c.open;
                // On Sheep the image and the node that the screen tests are different children, so
                // checking one would not prove the other. On a screen that tests child 0, both
                // lines read the same node.
                EXPECT_EQ(p.lock_image_shown(level), !open) << t.name << " stored " << c.stored << " level " << level;
                EXPECT_EQ(p.locked(level), !open) << t.name << " stored " << c.stored << " level " << level;
            }
        }
}

TEST(LevelScreens, ATapOnALockedLevelDoesNothing) {
    for (const ScreenType& t : screens()) {
        LevelPanel p(t, 2);
        // Level 1 is stored first so that any write by the refused tap, whether 3 or 0, would be
        // noticed.
        p.store().set_int(p.keys().level, 1);
        p.screen->on_level_select(3);
        EXPECT_TRUE(LevelPanel::screen_lines().empty()) << t.name;
        EXPECT_EQ(p.store().get_int(p.keys().level), 1) << t.name;
        EXPECT_FALSE(p.loading.panel->active_self()) << t.name;
        EXPECT_EQ(p.screen->lastno, 0) << t.name;
        // Longer than the 10 s an accepted tap takes to load, so an empty list shows that no load
        // was under way.
        p.seconds(12);
        EXPECT_TRUE(p.built.empty()) << t.name;
    }
}

TEST(LevelScreens, ATapOnAnOpenLevelStoresItAndLoadsGameplayBehindTheBar) {
    struct Case {
        AnimalMode mode;
        std::vector<std::string> lines;
    };
    // The log differs by screen: Sheep writes "in" first and Lion leaves out "levels". The
    // comparison covers order as well as content.
    const Case cases[] = {
        {AnimalMode::Horse, {"level No2", "levels"}}, {AnimalMode::Lion, {"level No2"}},
        {AnimalMode::Sheep, {"in", "level No2", "levels"}}, {AnimalMode::Cow, {"level No2", "levels"}},
        {AnimalMode::Deer, {"level No2", "levels"}}, {AnimalMode::Dog, {"level No2", "levels"}},
    };
    for (const Case& c : cases) {
        const ScreenType& t = screen_of(c.mode);
        LevelPanel p(t, 3);
        p.screen->on_level_select(2);
        EXPECT_EQ(LevelPanel::screen_lines(), c.lines) << t.name;
        EXPECT_EQ(p.store().get_int(p.keys().level), 2) << t.name;
        EXPECT_EQ(p.screen->lastno, 2) << t.name;
        EXPECT_TRUE(p.loading.panel->active_self()) << t.name;
        // The helper counts frames at 60 a second, so the tolerance of 0.05 s is three frames.
        EXPECT_NEAR(p.seconds_until_scene_change(12), 10.0, 0.05) << t.name;
        EXPECT_EQ(p.scene_name(), "Gameplay") << t.name;
    }
}

TEST(LevelScreens, LevelNumbersWithoutAButtonDoNothing) {
    // 0 and 6 lie just outside the buttons 1 to 5; -1 and 100 lie further out.
    for (int no : {0, -1, 6, 100}) {
        // A count of 9 opens all five buttons, so a lock cannot be what stops the tap.
        LevelPanel p(screen_of(AnimalMode::Cow), 9);
        p.screen->on_level_select(no);
        EXPECT_TRUE(LevelPanel::screen_lines().empty()) << no;
        EXPECT_EQ(p.store().get_int(keys_of(AnimalMode::Cow).level), 0) << no;
        EXPECT_FALSE(p.loading.panel->active_self()) << no;
        EXPECT_EQ(engine::Log::error_count(), 0) << no;
    }
}

TEST(LevelScreens, PlayBeforeAnyChoiceStoresLevelZero) {
    LevelPanel p(screen_of(AnimalMode::Deer), 3);
    // A 4 is stored first, so the 0 read afterwards must have been written by on_play(), which
    // stores lastno as it stands.
    p.store().set_int(keys_of(AnimalMode::Deer).level, 4);
    p.screen->on_play();
    EXPECT_EQ(p.store().get_int(keys_of(AnimalMode::Deer).level), 0);
    EXPECT_TRUE(p.loading.panel->active_self());
    // No "level No" line appears, because that one belongs to tapping a level.
    EXPECT_EQ(LevelPanel::screen_lines(), std::vector<std::string>{"levels"});
}

TEST(LevelScreens, BackShowsTheLoadingPanelForOneWaitThenLoadsGameplay) {
    for (const ScreenType& t : screens()) {
        // The same wait applies twice: once with the loading panel up, then again with it hidden
        // before the scene changes.
        const double wait = t.mode == AnimalMode::Dog ? 1.0 : 2.0;
        LevelPanel p(t, 1);
        p.screen->on_back();
        EXPECT_TRUE(p.loading.panel->active_self()) << t.name;
        // For a wait of 2 s the checks fall at 1.95 s (panel up), 2.05 s (panel gone), 3.9 s
        // (still the old scene) and 4.0 s (Gameplay). For Dog they fall at 0.95, 1.05, 1.9 and 2.0
        // s.
        p.seconds(wait - 0.05);
        EXPECT_TRUE(p.loading.panel->active_self()) << t.name;
        p.seconds(0.1);
        EXPECT_FALSE(p.loading.panel->active_self()) << t.name;
        EXPECT_EQ(p.scene_name(), "LevelSelection") << t.name;
        p.seconds(wait - 0.15);
        EXPECT_EQ(p.scene_name(), "LevelSelection") << t.name;
        p.seconds(0.1);
        EXPECT_EQ(p.scene_name(), "Gameplay") << t.name << ": loads after " << 2 * wait << " s";
        EXPECT_EQ(p.store().get_int(keys_of(t.mode).level), 0) << t.name << ": no level is chosen";
    }
}

TEST(LevelScreens, WaitLoadsGameplayAtOnceAndSelectedLevelOnlyWritesItsKey) {
    LevelPanel p(screen_of(AnimalMode::Horse), 2);
    // Level 4 is locked with a count of 2, yet the key is written: select_level() does not look at
    // the lock.
    p.screen->select_level(4);
    EXPECT_EQ(p.store().get_int(game::keys::SelectedLevel), 4);
    EXPECT_EQ(p.store().get_int(keys_of(AnimalMode::Horse).level), 0);
    EXPECT_FALSE(p.loading.panel->active_self());
    p.screen->wait();
    p.frames(1);
    EXPECT_EQ(p.scene_name(), "Gameplay");
}

TEST(LevelScreens, TheSheepScreenTestsChildOneOfAButton) {
    // Child 0 hidden but child 1 shown: the Sheep screen sees a lock, the Cow screen does not.
    for (AnimalMode mode : {AnimalMode::Sheep, AnimalMode::Cow}) {
        LevelPanel p(screen_of(mode), 1);
        // Index 1 is level 2, which starts locked because the stored count is 1.
        engine::Node& button = *p.buttons[1];
        // The mirror goes off first; left on, it could copy child 0's hidden state to child 1 and
        // spoil the setup.
        if (mode == AnimalMode::Sheep) button.child(0).get<game::ActiveMirror>().set_enabled(false);
        button.child(0).set_active(false);
        button.child(1).set_active(true);
        p.screen->on_level_select(2);
        // Sheep refuses the tap and its key stays 0; Cow looks at child 0, finds no lock and
        // stores 2.
        EXPECT_EQ(p.store().get_int(keys_of(mode).level), mode == AnimalMode::Sheep ? 0 : 2);
    }
}

TEST(LevelScreens, SheepLockMarksFollowTheirLockImagesWhenThePanelComesAndGoes) {
    LevelPanel p(screen_of(AnimalMode::Sheep), 2);
    engine::Node& panel = p.screen->node();
    // The panel is hidden and shown with no frame in between, so the marks have to be right as
    // soon as it is back.
    panel.set_active(false);
    panel.set_active(true);
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(p.locked(level), level > 2) << level;
}

}  // namespace

namespace {

// The herd-count mission's level screen: ten buttons, all open, no unlocked count of its own.
TEST(LevelScreens, TheHerdScreenOpensAllTenLevelsAndATapPlaysThatHerdLevelBehindTheBar) {
    // Built on the plain fixture, because LevelPanel needs a campaign row with its unlocked count,
    // and this screen has neither.
    test::FrontendFixture f;
    engine::Node& panel = f.node("HerdPanel");
    engine::Node& levels = child(panel, "Levels");
    std::vector<engine::Node*> buttons;
    for (int i = 1; i <= 10; ++i) {
        engine::Node& b = child(levels, "Level" + std::to_string(i));
        child(b, "Lock");
        buttons.push_back(&b);
    }
    auto loading = f.loading_panel(panel);
    auto& screen = panel.add<game::HerdLevelScreen>();
    screen.loadingSlider = loading.bar;
    screen.loadingText = loading.label;
    screen.Levels = &levels;
    screen.Loading = loading.panel;
    for (engine::Node* b : buttons) screen.levelsContent.items().emplace_back(b);
    f.run();
    f.frames(1);
    for (int level = 1; level <= 10; ++level) EXPECT_FALSE(buttons[level - 1]->child(0).active_self()) << level;
    // A campaign screen stores at least 1 at start-up. This one must leave the campaigns' counts
    // unwritten, or opening it would change their progress.
    for (const game::ModeKeys& m : game::kModes) EXPECT_EQ(engine::save_store().get_int(m.unlocked), 0) << m.unlocked;

    engine::Log::clear();
    screen.on_level_select(7);
    EXPECT_EQ(engine::save_store().get_int("LeveNo"), 7);
    // The herd level has its own key, so the tap must not show up as a chosen level in a campaign.
    for (const game::ModeKeys& m : game::kModes) EXPECT_EQ(engine::save_store().get_int(m.level), 0) << m.level;
    EXPECT_EQ(LevelPanel::screen_lines(), (std::vector<std::string>{"level No7", "levels"}));
    EXPECT_TRUE(loading.panel->active_self());
    EXPECT_NEAR(f.seconds_until_scene_change(12), 10.0, 0.05);
    EXPECT_EQ(f.scene_name(), "Gameplay");
}

}  // namespace
