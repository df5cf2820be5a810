#include "../GameFixture.h"
#include "engine/store/StoreSystem.h"
#include "game/hud/Timers.h"
#include "game/missions/LevelStars.h"
#include "game/state/Stars.h"

#include <gtest/gtest.h>

namespace {

using game::AnimalMode;

TEST(Stars, ThresholdsByShareOfTheLevelTimeLeft) {
    struct Case {
        double left, level;
        int stars;
    };
    for (const Case& c : {Case{150, 150, 3}, Case{75, 150, 3}, Case{74, 150, 2}, Case{30, 150, 2}, Case{29, 150, 1},
                          Case{1, 150, 1}, Case{0, 150, 1}, Case{-3, 150, 1}, Case{400, 150, 3},
                          // A level with no clock has nothing to be late for.
                          Case{0, 0, 3}, Case{12, -1, 3}})
        EXPECT_EQ(game::stars_for_time_left(c.left, c.level), c.stars) << c.left << " of " << c.level;
}

TEST(Stars, BestPerLevelIsKeptAndNeverLowered) {
    test::GameFixture f;
    EXPECT_EQ(game::best_stars_key(AnimalMode::Sheep, 2), "BestStarsSheep2");
    EXPECT_EQ(game::best_stars_key(AnimalMode::Dog, 5), "BestStarsDog5");
    EXPECT_EQ(game::best_stars(AnimalMode::Sheep, 2), 0);  // never finished
    EXPECT_EQ(game::record_stars(AnimalMode::Sheep, 2, 2), 2);
    EXPECT_EQ(game::record_stars(AnimalMode::Sheep, 2, 1), 2);
    EXPECT_EQ(engine::save_store().get_int("BestStarsSheep2"), 2);
    EXPECT_EQ(game::record_stars(AnimalMode::Sheep, 2, 3), 3);
    // Other levels and campaigns keep their own.
    EXPECT_EQ(game::best_stars(AnimalMode::Sheep, 1), 0);
    EXPECT_EQ(game::best_stars(AnimalMode::Cow, 2), 0);
    // A damaged value reads within 0..3.
    engine::save_store().set_int("BestStarsCow4", 99);
    EXPECT_EQ(game::best_stars(AnimalMode::Cow, 4), 3);
}

// A finish with a mission clock in the scene: the award rates the time left against the level's
// time, keeps the best and shows itself on the level-complete panel.
struct Finish : test::GameFixture {
    game::MissionCountdown* clock = nullptr;
    engine::Node* panel = nullptr;
    engine::Text* stars = nullptr;
    engine::Text* note = nullptr;
    Finish() {
        clock = &node("Clock").add<game::MissionCountdown>();
        clock->TimerText = &label("ClockText");
        clock->timeup = &node("TimeUp", false);
        panel = &node("LevelComplete", false);
        engine::Node& row = panel->add_child(std::make_unique<engine::Node>("Stars"));
        stars = &row.add<engine::Text>();
        note = &panel->add_child(std::make_unique<engine::Node>("Note")).add<engine::Text>();
        auto& shown = row.add<game::LevelCompleteStars>();
        shown.note = note;
        shown.flow = &mission_flow();
        run();
        frames(1);
    }
    int finish_with(float minutes, float seconds) {
        clock->Minutes = minutes;
        clock->Seconds = seconds;
        game::GameplayFlow& flow = mission_flow();
        const game::StarAward award =
            game::award_level_stars(AnimalMode::Cow, engine::save_store().get_int("CLevel"), flow.level_time());
        flow.set_level_result(award);
        panel->set_active(true);
        return award.stars;
    }
};

TEST(Stars, AwardedAtTheFinishFromTheClockAndShownOnThePanel) {
    Finish f;
    engine::save_store().set_int("CLevel", 3);
    f.mission_flow().note_level_time(150);  // the mission put 2:30 on the clock
    EXPECT_EQ(f.finish_with(0, 40), 2);
    EXPECT_EQ(game::best_stars(AnimalMode::Cow, 3), 2);
    EXPECT_EQ(f.stars->shown_text(), "\u2605 \u2605 \u2605");  // three stars, two of them gold
    EXPECT_NE(f.stars->text.find("<color=#FFD94D>\u2605</color> <color=#FFD94D>\u2605</color> <color=#5A6170>"),
              std::string::npos);
    EXPECT_EQ(f.note->text, "0:40 of 2:30 left");

    // A slower run later: one star, and the panel says the best stays two.
    f.panel->set_active(false);
    EXPECT_EQ(f.finish_with(0, 10), 1);
    EXPECT_EQ(game::best_stars(AnimalMode::Cow, 3), 2);
    EXPECT_EQ(f.note->text, "0:10 of 2:30 left  \u2022  best: 2 \u2605");
}

TEST(Stars, AChosenLevelOutsideTheCampaignKeepsNoBest) {
    Finish f;
    engine::save_store().set_int("CLevel", 9);
    f.mission_flow().note_level_time(100);
    EXPECT_EQ(f.finish_with(1, 30), 3);
    EXPECT_EQ(engine::save_store().get_int("BestStarsCow9"), 0);
}

}  // namespace
