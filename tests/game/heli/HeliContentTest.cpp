// The helicopter campaign's scene files as the game loads them from content/: they load clean,
// carry the tags and nodes the scripts rely on, and sit where the index-based loads expect.
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiSystem.h"
#include "engine/vehicles/HeliController.h"
#include "engine/vehicles/RotorSpin.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneLoader.h"
#include "game/state/AppRun.h"
#include "game/heli/HeliMission.h"
#include "game/heli/HeliPickup.h"
#include "game/heli/LevelStatement.h"
#include "tests/game/ContentGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using Game = test::ContentGame;
constexpr double kFrame = Game::kFrame;

// Walks depth first, parent before children, and does not look at active flags, so nodes of hidden
// levels are visited too.
void visit(const engine::Node& n, const std::function<void(const engine::Node&)>& fn) {
    fn(n);
    for (const auto& c : n.children()) visit(*c, fn);
}

TEST(HeliContent, TheLevelScreenSitsRightAfterTheModeSelectionAndTheMainMenuStaysSecond) {
    Game g;
    const auto list = g.loader.read_scene_list();
    // A name not in the list yields the list's size, which is why the last check below, an index
    // under the size, means that the scene is listed.
    const auto at = [&](const char* name) { return std::find(list.begin(), list.end(), name) - list.begin(); };
    EXPECT_EQ(at("MainMenu"), 1);
    EXPECT_EQ(at("lvl_selection_heli"), at("mode_selection") + 1);
    EXPECT_LT(at("Gameplayhelicopter"), static_cast<long>(list.size()));
}

TEST(HeliContent, BothScenesLoadAndRunWithoutProblems) {
    for (const char* name : {"lvl_selection_heli", "Gameplayhelicopter"}) {
        // A new game for each scene, so the second load does not start from what the first one
        // left.
        Game g;
        test::expect_scene_runs_clean(g, name, 60);
    }
}

TEST(HeliContent, EachLevelHasItsAnimalTriggersMarkerAndTheEmptyGoal) {
    const char* animals[] = {"Tiger", "Elephant", "Hippo", "Crocodile", "Fawn"};
    for (int i = 0; i < 5; ++i) {
        Game g;
        game::app_run().heli_level_index = i;
        g.load("Gameplayhelicopter");
        const std::string level = "/Levels/Level" + std::to_string(i + 1);
        EXPECT_TRUE(g.node(level).active_in_hierarchy()) << level;
        EXPECT_TRUE(g.node(level + "/Pickup/" + animals[i]).active_in_hierarchy()) << level;
        EXPECT_TRUE(g.node(level + "/Pickup/Marker").active_in_hierarchy()) << level;
        EXPECT_NE(g.node(level + "/Pickup").find<game::HeliPickup>(), nullptr);
        EXPECT_TRUE(g.node(level + "/Pickup").get<engine::BoxCollider>().is_trigger);
        EXPECT_FALSE(g.node(level + "/DropOff").active_self());
        EXPECT_EQ(g.node(level + "/DropOff/Goal").tag(), "Empty");
        EXPECT_TRUE(g.node(level + "/DropOff/Zone").get<engine::BoxCollider>().is_trigger);
        engine::Node& load = g.node(std::string("/Helicopter/LoadPoint/") + animals[i]);
        EXPECT_EQ(load.tag(), "pingra");
        EXPECT_TRUE(load.get<engine::BoxCollider>().is_trigger);
        EXPECT_FALSE(load.active_self());
        for (int j = 0; j < 5; ++j) {
            if (j == i) continue;
            EXPECT_FALSE(g.node("/Levels/Level" + std::to_string(j + 1)).active_self()) << level;
        }
    }
}

TEST(HeliContent, PausedNothingFliesAndResumedTheHelicopterClimbsAgain) {
    Game g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    auto& input = g.engine.system<engine::Input>();
    input.set_axis_override("Lift", 1.0f);
    g.engine.frames(30, kFrame);
    engine::Node& heli = g.node("/Helicopter");
    const float climbed = heli.position().y;
    EXPECT_GT(climbed, 2.0f);
    g.engine.find_component<game::HeliMission>()->heli_pause();
    g.engine.frames(120, kFrame);
    EXPECT_EQ(heli.position().y, climbed);
    g.engine.find_component<game::HeliMission>()->resume();
    g.engine.frames(30, kFrame);
    EXPECT_GT(heli.position().y, climbed + 1.0f);
}

TEST(HeliContent, TheHelicopterIsThePlayerAndNoLevelCarriesTheEnemyStatements) {
    Game g;
    g.load("Gameplayhelicopter");
    engine::Node& heli = g.node("/Helicopter");
    EXPECT_EQ(heli.tag(), "Player");
    EXPECT_NE(heli.find<engine::HeliController>(), nullptr);
    EXPECT_NE(heli.find<engine::BoxCollider>(), nullptr);
    EXPECT_NE(g.node("/Cameras/FollowCamera").find<engine::Component>(), nullptr);
    int statements = 0;
    for (const auto& root : g.engine.scene()->roots())
        visit(*root, [&](const engine::Node& n) { statements += n.find<game::LevelStatement>() ? 1 : 0; });
    EXPECT_EQ(statements, 0);
}

// The main rotor as the player sees it: solid blades while it winds up, then a see-through
// disc with faint blades once it turns too fast for the eye; its sound rises with it.
TEST(HeliContent, TheRotorWindsUpAndBlursAtSpeed) {
    Game g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    engine::Node* heli = g.engine.find("Helicopter");
    ASSERT_NE(heli, nullptr);
    engine::Node& rotor = *heli->find_child("Rotor");
    const auto& spin = rotor.get<engine::RotorSpin>();
    const auto& blade = rotor.find_child("BladeA")->get<engine::MeshRenderer>();
    const auto& sound = heli->get<engine::AudioSource>();
    EXPECT_FALSE(spin.blurred());
    EXPECT_FALSE(rotor.find_child("Blur")->active_self());
    EXPECT_EQ(blade.color.a, 1.0f);
    const float early_pitch = sound.pitch;
    const glm::quat before = rotor.rotation();
    g.engine.frames(180, kFrame);
    EXPECT_FLOAT_EQ(spin.spin(), 5.0f);
    EXPECT_TRUE(spin.blurred());
    EXPECT_TRUE(rotor.find_child("Blur")->active_in_hierarchy());
    EXPECT_LT(blade.color.a, 0.5f);
    EXPECT_GT(sound.pitch, early_pitch);
    EXPECT_FLOAT_EQ(sound.pitch, 1.0f);
    EXPECT_LT(std::abs(glm::dot(before, rotor.rotation())), 0.999f) << "it turns";
}

// The mission statement at the top and the hint line at the bottom leave the view ahead
// clear: an animal or a ring on the ground straight ahead or a little to the side, at the
// distances and heights it is flown to, is not under either of them in the chase camera.
TEST(HeliContent, TheStatementAndTheHintLeaveTheGroundAheadInSight) {
    Game g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    engine::Node& heli = g.node("/Helicopter");
    auto& follow = g.node("/Cameras/FollowCamera").get<engine::FollowCamera>();
    const auto& eye = g.node("/Cameras/FollowCamera").get<engine::Camera>();
    const auto& ui = g.engine.system<engine::UiSystem>();
    engine::UiBox statement, hint;
    ASSERT_TRUE(ui.box_of(g.node("/Canvas/Statement"), statement));
    ASSERT_TRUE(ui.box_of(g.node("/Canvas/Tip"), hint));
    const glm::vec2 screen(1280, 720);
    const glm::vec3 start = heli.position();
    int checked = 0;
    for (float height : {2.0f, 8.0f, 15.0f, 25.0f})
        for (float ahead : {25.0f, 50.0f, 100.0f, 150.0f})
            for (float side : {-20.0f, 0.0f, 20.0f})
                for (float up : {0.0f, 2.0f}) {  // the ground and the top of an animal or a marker
                    heli.set_position(glm::vec3(start.x, height, start.z));
                    follow.snap();
                    follow.follow(0.0f);
                    const glm::vec3 target = start + heli.forward() * ahead + heli.right() * side;
                    const glm::vec3 p = eye.world_to_screen(glm::vec3(target.x, up, target.z), screen);
                    const glm::vec2 ref(p.x, screen.y - p.y);  // reference pixels, y up
                    if (p.z <= 0.0f || ref.x < 0 || ref.x > screen.x || ref.y < 0 || ref.y > screen.y) continue;
                    ++checked;
                    const std::string where = "height " + std::to_string(height) + ", ahead " + std::to_string(ahead) +
                                              ", side " + std::to_string(side) + ", up " + std::to_string(up);
                    EXPECT_FALSE(statement.contains(ref)) << "under the statement: " << where;
                    EXPECT_FALSE(hint.contains(ref)) << "under the hint: " << where;
                }
    EXPECT_GT(checked, 80);
}

// The chase camera turns with the helicopter: during a full-rate turn it trails the heading by
// a little, and half a second after the turn it looks the helicopter's way again.
TEST(HeliContent, TheChaseCameraTurnsWithTheHelicopter) {
    Game g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    auto& input = g.engine.system<engine::Input>();
    const engine::Node& heli = g.node("/Helicopter");
    const engine::Node& cam = g.node("/Cameras/FollowCamera");
    const auto yaw = [](const engine::Node& n) {
        const glm::vec3 f = n.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    const auto lag = [&] {
        float d = std::fmod(yaw(cam) - yaw(heli) + 540.0f, 360.0f) - 180.0f;
        return std::abs(d);
    };
    input.set_axis_override("Lift", 1.0f);
    g.engine.frames(60, kFrame);  // off the pad
    input.set_axis_override("Lift", 0.0f);
    const float before = yaw(heli);
    input.set_axis_override("Horizontal", 1.0f);
    float worst = 0.0f;
    for (int i = 0; i < 90; ++i) {
        g.engine.frame(kFrame);
        worst = std::max(worst, lag());
    }
    const float turned = std::abs(std::fmod(yaw(heli) - before + 540.0f, 360.0f) - 180.0f);
    EXPECT_GT(turned, 60.0f) << "the helicopter turned";
    EXPECT_LT(worst, 20.0f) << "the camera's lag during the turn";
    input.set_axis_override("Horizontal", 0.0f);
    g.engine.frames(30, kFrame);
    EXPECT_LT(lag(), 3.0f) << "half a second after the turn";
}

// The how-to line comes up with the flight controls the first time and goes after 20 s of
// play, so later it no longer covers the ground spot under a high load; it shows once a store.
TEST(HeliContent, TheHowToLineShowsOnceForTwentySeconds) {
    Game g;
    game::app_run().heli_level_index = 0;
    g.load("Gameplayhelicopter");
    g.frames(2);
    EXPECT_TRUE(g.active("/Canvas/Tip"));
    g.seconds(19.0);
    EXPECT_TRUE(g.active("/Canvas/Tip"));
    g.seconds(1.5);
    EXPECT_FALSE(g.active("/Canvas/Tip"));
    g.load("Gameplayhelicopter");
    g.frames(2);
    EXPECT_FALSE(g.active("/Canvas/Tip")) << "once a store";
}

}  // namespace
