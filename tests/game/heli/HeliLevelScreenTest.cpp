// The helicopter level screen: progress normalised at start-up, open buttons, the timed bar
// and the scheduled load, the back button.
#include "HeliFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliLevelScreen.h"
#include "game/state/Keys.h"

#include <gtest/gtest.h>

namespace {

// The level screen with its loading panel and a row of buttons, all wired up before run(). The
// panel starts hidden and the buttons start locked, so whatever the tests find shown or open was
// changed by the screen.
struct LevelScreen : test::HeliFixture {
    game::HeliLevelScreen* screen = nullptr;
    engine::Node* panel = nullptr;
    engine::Slider* bar = nullptr;
    engine::Text* label = nullptr;
    std::vector<engine::Node*> buttons;

    explicit LevelScreen(int button_count = 5) : HeliFixture("lvl_selection_heli") {
        engine::Node& root = node("HeliLevels");
        root.add<engine::AudioSource>();
        screen = &root.add<game::HeliLevelScreen>();
        panel = &node("Loading", false);
        bar = &panel->add_child(std::make_unique<engine::Node>("Bar")).add<engine::Slider>();
        label = &panel->add_child(std::make_unique<engine::Node>("Percent")).add<engine::Text>();
        screen->loading = panel;
        screen->loadingslider = bar;
        screen->loadingtext = label;
        for (int i = 0; i < button_count; ++i) {
            engine::Node& b = node("Level" + std::to_string(i + 1));
            b.add<engine::Button>().interactable = false;
            // The lock has to be the button's first child, because open() looks at child 0.
            b.add_child(std::make_unique<engine::Node>("Lock"));
            buttons.push_back(&b);
            screen->levelsContent.items().emplace_back(&b);
        }
    }
    // A button counts as open when it can be pressed and its lock is hidden as well; one without
    // the other is not enough.
    bool open(int i) const {
        return buttons[i]->get<engine::Button>().interactable && !buttons[i]->child(0).active_self();
    }
    int open_count() const {
        int n = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i) n += open(static_cast<int>(i)) ? 1 : 0;
        return n;
    }
};

// Progress is held between 1 and 10 and written back to the store: 0 and -3 become 1, 12 becomes
// 10. There are 12 buttons, more than the upper limit, so the 10 open ones come from the limit and
// not from running out of buttons.
TEST(HeliLevelScreen, NormalisesTheStoredProgressAndOpensThatManyButtons) {
    struct Case {
        int stored;  // 0 = never written
        int written;
        int open;
    };
    for (const Case c : {Case{0, 1, 1}, Case{-3, 1, 1}, Case{1, 1, 1}, Case{3, 3, 3}, Case{9, 9, 9}, Case{10, 10, 10},
                         Case{12, 10, 10}}) {
        LevelScreen f(12);
        // For the case of 0 the key is left unwritten, as on a first start.
        if (c.stored != 0) f.store().set_int(game::keys::Tank1, c.stored);
        f.run();
        f.frames(1);
        EXPECT_EQ(f.store().get_int(game::keys::Tank1), c.written) << "stored " << c.stored;
        EXPECT_EQ(f.screen->levelOpen, c.written) << "stored " << c.stored;
        EXPECT_EQ(f.open_count(), c.open) << "stored " << c.stored;
        // The count alone would also fit the wrong buttons; this shows that the open ones are the
        // first in the row.
        for (int i = 0; i < c.open; ++i) EXPECT_TRUE(f.open(i)) << "button " << i << ", stored " << c.stored;
        // The log line carries the value as it was stored, before it is brought into range: 12 is
        // logged although 10 is written.
        EXPECT_TRUE(engine::Log::contains("Open Tanks1 Level: " + std::to_string(c.stored))) << c.stored;
    }
}

// Eight open levels meet five buttons, so the opening has to stop at the end of the list, and
// without logging an error.
TEST(HeliLevelScreen, MoreOpenLevelsThanButtonsOpensEveryButton) {
    LevelScreen f(5);
    f.store().set_int(game::keys::Tank1, 8);
    f.run();
    f.frames(2);
    EXPECT_EQ(f.open_count(), 5);
    EXPECT_EQ(engine::Log::error_count(), 0);
}

TEST(HeliLevelScreen, ThirdLevelButtonLoadsTheMissionFiveSecondsLaterAtOneHundredPercent) {
    LevelScreen f;
    f.refused = "Gameplayhelicopter";  // keeps the screen up to read its bar
    f.store().set_int(game::keys::Tank1, 3);
    f.run();
    f.frames(1);
    EXPECT_EQ(game::app_run().heli_level_index, 4);  // a fresh launch
    // The button number counts from 0, so 2 is the third level. The index was 4 just before, which
    // shows that the press set it.
    f.screen->on_level_button(2);
    EXPECT_EQ(game::app_run().heli_level_index, 2);
    EXPECT_TRUE(f.panel->active_self());
    EXPECT_TRUE(f.screen->loadcheck);
    // The bar fills by 0.1 a second, so after 4.9 s it is at 0.49 and the load has not been asked
    // for yet.
    f.seconds(4.9);
    EXPECT_TRUE(f.built.empty());
    EXPECT_NEAR(f.bar->get_value(), 0.49f, 0.01f);
    while (f.built.empty() && f.engine.time() < 6.0) f.frames(1);
    EXPECT_EQ(f.built, std::vector<std::string>{"Gameplayhelicopter"});
    // The clock also holds the one frame that ran before the press, hence a tolerance of more than
    // a frame. The bar is only half full at that moment; the label shows twice its value, so 0.5
    // reads 100%.
    EXPECT_NEAR(f.engine.time(), 5.0, 1.5 * test::kFrame);
    EXPECT_NEAR(f.bar->get_value(), 0.5f, 0.01f);
    EXPECT_EQ(f.label->text, "100%");
    EXPECT_TRUE(engine::Log::contains("loadingslider = "));
}

TEST(HeliLevelScreen, NothingMovesWhileTheTimeScaleIsZero) {
    LevelScreen f;
    f.run();
    f.frames(1);
    f.screen->on_level_button(0);
    f.frames(6);
    const float before = f.bar->get_value();
    engine::Time::set_time_scale(0);
    // Twelve seconds would be enough for both the five-second load and a full bar at 0.1 a second.
    // Neither may happen, so both have to follow the scaled time.
    f.seconds(12);
    EXPECT_EQ(f.bar->get_value(), before);
    EXPECT_EQ(f.scene_name(), "lvl_selection_heli");
    engine::Time::set_time_scale(1);
    // Five more seconds finish the wait: the standstill has not cancelled the load that was asked
    // for.
    f.seconds(5);
    EXPECT_EQ(f.scene_name(), "Gameplayhelicopter");
}

TEST(HeliLevelScreen, ABarThatFillsFirstLoadsTheMissionAtOnce) {
    LevelScreen f;
    f.refused = "Gameplayhelicopter";
    f.run();
    f.frames(1);
    // From 0.95 the bar is full after about half a second, long before the five-second load is
    // due, so the load seen here comes from the full bar.
    f.bar->set_value(0.95f);
    f.screen->on_level_button(1);
    while (f.built.empty() && f.engine.time() < 2.0) f.frames(1);
    ASSERT_EQ(f.built, std::vector<std::string>{"Gameplayhelicopter"});
    EXPECT_NEAR(f.engine.time() - test::kFrame, 0.5, 2 * test::kFrame);  // 0.05 of bar at 0.1 per second
    EXPECT_FALSE(f.screen->loadcheck);
}

// In the fixture's scene list mode_selection stands directly before lvl_selection_heli. The scene
// name is read one frame after the press.
TEST(HeliLevelScreen, BackLoadsTheSceneBeforeItInTheList) {
    LevelScreen f;
    f.run();
    f.frames(1);
    f.screen->on_back();
    f.frames(1);
    EXPECT_EQ(f.scene_name(), "mode_selection");
}

TEST(HeliLevelScreen, LabelIsTwiceTheBarAsAWholePercent) {
    EXPECT_EQ(game::heli_loading_label(0.0f), "0%");
    EXPECT_EQ(game::heli_loading_label(0.1234f), "25%");
    EXPECT_EQ(game::heli_loading_label(0.4999f), "100%");
    EXPECT_EQ(game::heli_loading_label(1.0f), "200%");
}

}  // namespace
