// The helicopter mission's set-up by the app run's helicopter level index and its panel buttons.
#include "HeliFixture.h"

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliMission.h"
#include "game/state/Keys.h"

#include <gtest/gtest.h>

namespace {

// A mission with five levels, five markers, a pause panel and a statement label. Levels, markers
// and panel start inactive, so one that is active later was switched on by the script.
struct Mission : test::HeliFixture {
    game::HeliMission* script = nullptr;
    std::vector<engine::Node*> levels;
    std::vector<engine::Node*> markers;
    engine::Node* pause = nullptr;
    engine::Text* statement = nullptr;

    Mission() {
        script = &node("Manager").add<game::HeliMission>();
        for (int i = 0; i < 5; ++i) {
            levels.push_back(&node("Level" + std::to_string(i + 1), false));
            script->ActiveLevels.items().emplace_back(levels.back());
            markers.push_back(&node("Marker" + std::to_string(i), false));
        }
        // The markers are matched to the levels by their place here and not by field name: the
        // tests expect marker i to be active together with level i.
        script->parking_elephant = markers[0];
        script->parking_cheta = markers[1];
        script->parking_horse = markers[2];
        script->parking_line = markers[3];
        script->parking_hippoo = markers[4];
        pause = &node("PausePanel", false);
        script->_pausepannel = pause;
        statement = &label("Statement");
        script->textStatment = statement;
    }
    // Gives the place of the first active level, or -1 when none is active, as is the case before
    // run(). active_marker() works the same way, so the two results can be compared with the same
    // level number.
    int active_level() const {
        for (int i = 0; i < 5; ++i)
            if (levels[i]->active_self()) return i;
        return -1;
    }
    int active_marker() const {
        for (int i = 0; i < 5; ++i)
            if (markers[i]->active_self()) return i;
        return -1;
    }
};

// The last two cases go past the fifth level: 7 mod 5 = 2 and 10 mod 5 = 0, each with the
// statement of the level it falls back to. The texts are compared character by character,
// including the space at the end of the Hippo and Crocodile lines.
TEST(HeliMission, SetsUpTheLevelOfTheIndexModFive) {
    struct Case {
        int index;
        int level;
        const char* statement;
    };
    const Case cases[] = {
        {0, 0, "Okay driver in this mission your task is to transport tiger safely to the nearest Zoo"},
        {1, 1, "Well done! for the last mission. Try to transport Elephant to Zoo in time"},
        {2, 2, "You look good with your driving skills Let's see what you got this time for Hippo "},
        {3, 3, "Be careful with this one your task is to deliver Crocodile "},
        {4, 4, "Hello' You are hero and somewhere animal want help huury up!!!"},
        {7, 2, "You look good with your driving skills Let's see what you got this time for Hippo "},
        {10, 0, "Okay driver in this mission your task is to transport tiger safely to the nearest Zoo"},
    };
    for (const Case& c : cases) {
        Mission f;
        // The index has to be set before run(), because the level is already chosen when the
        // script is created.
        game::app_run().heli_level_index = c.index;
        f.run();
        EXPECT_EQ(f.active_level(), c.level) << "index " << c.index;  // on creation
        f.frames(1);
        // The level is checked straight after run(); the remainder, the statement and the marker
        // are checked once the first frame has passed.
        EXPECT_EQ(f.script->remainder, c.level) << "index " << c.index;
        EXPECT_EQ(f.statement->text, c.statement) << "index " << c.index;
        EXPECT_EQ(f.active_marker(), c.level) << "index " << c.index;
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

// No index is set here, so the mission goes by the launch value. That is 4, counted from 0 and
// therefore the fifth level, and playing it leaves the index as it was.
TEST(HeliMission, AFreshLaunchPlaysTheFifthLevel) {
    Mission f;
    f.run();
    f.frames(1);
    EXPECT_EQ(game::app_run().heli_level_index, 4);
    EXPECT_EQ(f.active_level(), 4);
    EXPECT_EQ(f.active_marker(), 4);
}

// Time scale and panel change as a pair: pausing stops time and shows the panel, resuming undoes
// both.
TEST(HeliMission, PauseAndResume) {
    Mission f;
    f.run();
    f.frames(1);
    f.script->heli_pause();
    EXPECT_EQ(engine::Time::time_scale(), 0.0);
    EXPECT_TRUE(f.pause->active_self());
    f.script->resume();
    EXPECT_EQ(engine::Time::time_scale(), 1.0);
    EXPECT_FALSE(f.pause->active_self());
}

TEST(HeliMission, RestartHomeAndNextSetTheTimeScaleBackAndLoadTheirScenes) {
    struct Case {
        // A pointer to the button's method lets the three buttons go through the same steps and
        // differ only in the scene they should reach.
        void (game::HeliMission::*op)();
        const char* scene;
    };
    for (const Case c : {Case{&game::HeliMission::restart, "Gameplayhelicopter"},
                         Case{&game::HeliMission::home, "MainMenu"},
                         Case{&game::HeliMission::next, "mode_selection"}}) {
        Mission f;
        f.run();
        f.frames(1);
        engine::Time::set_time_scale(0);  // as after the drop-off
        (f.script->*c.op)();
        // The scale is checked straight after the call, before a frame runs: it has to be 1 again
        // by the time the next scene starts, or that scene would begin standing still. The scene
        // itself is checked a frame later.
        EXPECT_EQ(engine::Time::time_scale(), 1.0) << c.scene;
        f.frames(1);
        EXPECT_EQ(f.scene_name(), c.scene);
    }
}

TEST(HeliMission, NextRaisesTheIndexAndWrapsAfterTheFifthLevel) {
    // Two plain steps up, and then the wrap: 4 + 1 would be a sixth level, so the index returns to
    // 0.
    for (const auto& [from, to] : {std::pair{0, 1}, std::pair{3, 4}, std::pair{4, 0}}) {
        Mission f;
        game::app_run().heli_level_index = from;
        f.run();
        f.frames(1);
        f.script->next();
        EXPECT_EQ(game::app_run().heli_level_index, to) << from;
        f.frames(1);
        EXPECT_EQ(f.scene_name(), "mode_selection") << from;  // not the next level
    }
}

TEST(HeliMission, ButtonEventsCarryTheSelectedLevelOnlyWithTheSwitchOn) {
    for (const bool on : {false, true}) {
        Mission f;
        // The number in the event names comes from this stored key. The helicopter level index is
        // not set in this test, so it cannot be mistaken for the 3.
        f.store().set_int(game::keys::SelectedLevel, 3);
        f.run();
        f.frames(1);
        // The switch is set after the mission has started, so the buttons have to look at it when
        // they are pressed.
        game::app_run().analytics_on = on;
        // The five calls follow each other with no frame between them, so the same mission handles
        // them all, even after restart has asked for a load.
        f.script->heli_pause();
        f.script->resume();
        f.script->restart();
        f.script->home();
        f.script->next();
        const std::vector<std::string> want =
            on ? std::vector<std::string>{"pause3", "restart3", "home3", "next3"} : std::vector<std::string>{};
        // The whole list is compared, which fixes the order of the events and also that resume
        // sends none: five buttons are pressed but four events are expected. With the switch off
        // the list has to be empty.
        EXPECT_EQ(f.analytics_events(), want) << (on ? "on" : "off");
    }
}

}  // namespace
