// The herd-count mission as the game's own Gameplay scene carries it: the herd mode object that
// "MHerd" brings up, its ten levels, the countdown per level, the hand-over and the counters.
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/FollowCamera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/StoreSystem.h"
#include "game/hud/Timers.h"
#include "game/missions/HerdMission.h"
#include "game/state/AppRun.h"
#include "game/missions/LevelHerd.h"
#include "game/missions/MissionTruck.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/Zones.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct HerdGame {
    engine::Engine engine;
    engine::SceneLoader loader{"content"};
    HerdGame() {
        engine::ClassState::reset_all();
        engine::Log::clear();
        engine::Platform::set_headless(true);
        loader.install(engine);
    }
    // Chooses the herd mission at `level` and loads "Gameplay" (the load takes effect at the
    // end of the first frame).
    void play(int level) {
        engine::save_store().set_int("MHerd", 1);
        engine::save_store().set_int("LeveNo", level);
        ASSERT_TRUE(engine.load_scene("Gameplay"));
        engine.frame(kFrame);
        ASSERT_EQ(engine.scene() ? engine.scene()->name() : "", "Gameplay");
    }
    void seconds(double s) { engine.frames(static_cast<int>(s * 60.0 + 0.5), kFrame); }
    engine::Node& at(const std::string& path) {
        engine::Node* n = engine.scene()->find_path(path);
        if (!n) ADD_FAILURE() << "no node " << path;
        return *n;
    }
    std::string timer_text() {
        engine.frame(kFrame);
        return engine.find_component<game::MissionCountdown>()->TimerText->text;
    }
    game::LevelHerd& herd() { return engine.find("Animals")->get<game::LevelHerd>(); }
};

TEST(HerdLevels, EachLevelComesUpWithItsBayHerdPenAndHiddenNextDestination) {
    for (int level = 1; level <= game::kHerdLevels; ++level) {
        SCOPED_TRACE("herd level " + std::to_string(level));
        HerdGame g;
        g.play(level);
        EXPECT_TRUE(g.at("/Modes/HerdMode").active_in_hierarchy());
        for (const char* campaign : {"Lion", "Sheep", "Cow", "Deer", "Dog"})
            EXPECT_FALSE(g.at(std::string("/Modes/") + campaign + "Mode").active_in_hierarchy()) << campaign;
        const std::string node = "/Modes/HerdMode/Levels/Level" + std::to_string(level);
        engine::Node& level_node = g.at(node);
        EXPECT_TRUE(level_node.active_in_hierarchy());
        EXPECT_EQ(g.at("/Truck").position(), level_node.child(0).position());

        // The herd waits, every animal ready to be walked but none walking yet.
        game::LevelHerd& herd = g.herd();
        ASSERT_GE(herd._Animals.length(), game::app_run().herd_size);
        EXPECT_EQ(game::app_run().herd_size, 2);
        for (int i = 0; i < herd._Animals.length(); ++i)
            EXPECT_FALSE(herd._Animals[i]->get<game::WalkingAnimal>().enabled()) << i;

        bool bay = false;
        for (std::size_t i = 0; i < level_node.child_count(); ++i) bay = bay || level_node.child(i).compare_tag("park1");
        EXPECT_TRUE(bay);
        auto& pen = g.at(node + "/Pen").get<game::HerdPen>();
        ASSERT_EQ(pen.next_destinations.length(), game::kHerdLevels);
        engine::Node& next = *pen.next_destinations[level - 1];
        EXPECT_EQ(next.parent(), &level_node);
        EXPECT_TRUE(next.compare_tag("Finish"));
        EXPECT_FALSE(next.active_self()) << "the finish opens only once the herd is in";

        // The herd's own panels stand in for the campaigns'.
        auto& truck = g.at("/Truck").get<game::MissionTruck>();
        EXPECT_EQ(truck.level_complete.try_get(), &g.at("/Modes/HerdMode/Hud/LevelComplete"));
        EXPECT_FALSE(g.at("/Canvas/PauseButton").active_self());
        EXPECT_EQ(g.timer_text(), level <= 2 ? "4:00" : "5:00");
    }
}

TEST(HerdLevels, TheClockTicksOnceASecondAfterTheHerdSetUpStartsIt) {
    HerdGame g;
    g.play(2);
    g.seconds(3.05);
    EXPECT_EQ(g.timer_text(), "3:57");
}

TEST(HerdLevels, NoHandOverDuringTheFirstFourSecondsThenTheNextAnimalTakesOver) {
    HerdGame g;
    g.play(3);
    g.seconds(1.0);
    game::app_run().herd_walking = 1;  // as the pen does when animal 0 arrives
    engine::Node& second = *g.herd()._Animals[1];
    auto& camera = g.at("/Cameras/FollowCamera").get<engine::FollowCamera>();
    g.seconds(2.8);  // 3.8 s after set-up
    EXPECT_FALSE(second.get<game::WalkingAnimal>().enabled());
    EXPECT_NE(camera.target.try_get(), &second);
    g.seconds(0.4);  // past 4 s
    EXPECT_TRUE(second.get<game::WalkingAnimal>().enabled());
    EXPECT_EQ(camera.target.try_get(), &second);
}

TEST(HerdLevels, CountersStartAtZeroAgainAfterALevelWasLeftHalfway) {
    HerdGame g;
    g.play(5);
    g.seconds(5.0);
    // Halfway: one animal counted in, the second one walking.
    game::app_run().herd_counted = 1;
    game::app_run().herd_walking = 1;
    g.engine.find_component<game::HerdMission>()->home();
    g.engine.frame(kFrame);
    ASSERT_EQ(g.engine.scene()->name(), "MainMenu");
    EXPECT_EQ(game::app_run().herd_counted, 1);  // class-wide: they outlive the scene
    g.play(6);
    EXPECT_EQ(game::app_run().herd_counted, 0);
    EXPECT_EQ(game::app_run().herd_walking, 0);
    EXPECT_EQ(game::app_run().herd_size, 2);
    EXPECT_EQ(engine::Time::time_scale(), 1.0);
}

}  // namespace
