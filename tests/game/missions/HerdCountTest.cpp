// The herd-count mission controller on a small scene: ten level nodes with spawn points, the
// truck, the timer, an environment template, the herd on "Animals", the follow camera, the
// pen, and the mission panels.
#include "../GameFixture.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/StoreSystem.h"
#include "game/missions/HerdMission.h"
#include "game/state/AppRun.h"
#include "game/missions/WalkingAnimal.h"
#include "game/missions/LevelHerd.h"
#include "game/hud/Timers.h"
#include "game/missions/Zones.h"
#include "game/missions/MissionTruck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Node;
using game::HerdMission;

constexpr float kSceneMinutes = 9;
constexpr float kSceneSeconds = 7;

glm::vec3 spawn_position(int level) { return {5.0f * level, 0.5f, 2.0f * level}; }

struct HerdScene : test::GameFixture {
    game::MissionCountdown* timer = nullptr;
    Node* levels = nullptr;
    Node* truck = nullptr;
    Node* env = nullptr;
    Node* pause = nullptr;
    Node* animals = nullptr;
    std::vector<Node*> herd;
    engine::FollowCamera* camera = nullptr;
    Node* vehicle_cam = nullptr;
    Node* animal_controls = nullptr;
    Node* truck_controls = nullptr;
    game::HerdPen* pen = nullptr;
    HerdMission* manager = nullptr;

    // `key` is written to "LeveNo" (0 leaves it unset). start() runs the scene, which creates
    // GameManager and so runs its set-up; before that a test can leave counters behind.
    explicit HerdScene(int key, int level_nodes = 10, bool with_herd = true) {
        if (key != 0) engine::save_store().set_int("LeveNo", key);
        // The timer comes first: the set-up starts its countdown while the scene is created.
        Node& clock = node("Timer");
        timer = &clock.add<game::MissionCountdown>();
        timer->TimerText = &clock.add<engine::Text>();
        timer->timeup = &node("TimeUp", false);
        timer->Minutes = kSceneMinutes;
        timer->Seconds = kSceneSeconds;

        levels = &node("Levels");
        for (int i = 1; i <= level_nodes; ++i) {
            Node& level = levels->add_child(std::make_unique<Node>("Level" + std::to_string(i)));
            level.set_active(false);
            Node& spawn = level.add_child(std::make_unique<Node>("Spawn"));
            spawn.set_position(spawn_position(i));
            spawn.set_euler_angles({0, 15.0f * i, 0});
        }

        Node& world = node("World");
        world.local_position = {100, 0, 0};
        env = &world.add_child(std::make_unique<Node>("Env"));
        env->local_position = {1, 2, 3};
        env->add_child(std::make_unique<Node>("Tree"));

        pause = &node("PausePanel", false);
        camera = &node("MainCam").add<engine::FollowCamera>();
        vehicle_cam = &node("VehicleCam");
        animal_controls = &node("AnimalControls", false);
        truck_controls = &node("TruckControls");

        truck = &node("Truck");
        truck->add<engine::Rigidbody>().use_gravity = false;
        truck->add<engine::BoxCollider>();
        auto& truck_script = with_mission(truck->add<game::MissionTruck>());
        truck_script.driving_camera = vehicle_cam;
        truck_script.follow_camera = &camera->node();
        truck_script.animal_back = &node("Back", false);
        truck_script.animal_controls = animal_controls;
        truck_script.truck_controls = truck_controls;

        if (with_herd) {
            animals = &node("Animals");
            auto& list = animals->add<game::LevelHerd>();
            for (int i = 0; i < 6; ++i) {
                Node& a = node("Animal" + std::to_string(i));
                a.local_position = {-20.0f - 4.0f * i, 0, -20};
                auto& body = a.add<engine::Rigidbody>();
                body.use_gravity = false;
                body.is_kinematic = true;
                a.add<game::WalkingAnimal>().set_enabled(false);
                a.add<engine::Animation>().add_clip({"Idle", 1.0f, true, {}});
                a.add<engine::AudioSource>();
                Node& hull = a.add_child(std::make_unique<Node>("Collider"));
                hull.set_tag("animal");
                hull.add<engine::MeshCollider>();
                list._Animals.items().emplace_back(&a);
                herd.push_back(&a);
            }
        }

        Node& pen_node = node("Pen");
        pen_node.add<engine::MeshRenderer>();
        pen = &pen_node.add<game::HerdPen>();
        pen->truck = &truck_script;
        pen->next_arrows = &node("NextArrow", false);
        for (int i = 1; i <= 10; ++i) pen->next_destinations.items().emplace_back(&node("Next" + std::to_string(i), false));

        manager = &node("GameManager").add<HerdMission>();
        manager->flow = &mission_flow();
        pen->herd = manager;
        manager->levels = levels;
        manager->truck = truck;
        manager->pause_panel = pause;
        manager->follow_camera = camera;
        manager->environment = env;
        manager->countdown = timer;
    }
    HerdScene& start() {
        run();
        return *this;
    }

    bool walking(int i) const { return herd[i]->get<game::WalkingAnimal>().enabled(); }
    // An animal of the herd walks into the pen (the pen's trigger reports its collider).
    void arrive(int i) { pen->on_trigger_enter(herd[i]->child(0).get<engine::MeshCollider>()); }
    static bool logged(const std::string& line) {
        const auto& lines = engine::Log::lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int env_copies() const {
        int n = 0;
        for (const auto& root : engine.scene()->roots()) n += root->name() == "Env";
        return n;
    }
};

TEST(HerdCount, LevelSetUpPerLeveNo) {
    struct Case {
        int key;
        int level_nodes;
        bool placed;     // the level node is activated and the truck put on its spawn point
        float minutes;   // on the clock after set-up
        int totalcount;  // 2 only for 1 to 10; else the value an earlier level left (7 here) stays
        bool counting;   // the countdown was started
    };
    for (const Case& c : {Case{1, 10, true, 4, 2, true}, Case{2, 10, true, 4, 2, true}, Case{3, 10, true, 5, 2, true},
                          Case{10, 10, true, 5, 2, true}, Case{11, 11, true, kSceneMinutes, 7, true},
                          Case{0, 10, false, kSceneMinutes, 7, false}, Case{11, 10, false, kSceneMinutes, 7, false}}) {
        SCOPED_TRACE("LeveNo " + std::to_string(c.key) + ", " + std::to_string(c.level_nodes) + " level nodes");
        HerdScene h(c.key, c.level_nodes);
        // Left by an earlier level that was left halfway.
        game::app_run().herd_counted = 1;
        game::app_run().herd_walking = 3;
        game::app_run().herd_size = 7;
        h.start();
        EXPECT_EQ(game::app_run().herd_counted, 0);
        EXPECT_EQ(game::app_run().herd_walking, 0);
        EXPECT_EQ(game::app_run().herd_size, c.totalcount);
        EXPECT_TRUE(HerdScene::logged(std::to_string(c.key)));

        for (int i = 0; i < c.level_nodes; ++i) EXPECT_EQ(h.levels->child(i).active_self(), c.placed && i == c.key - 1);
        const glm::vec3 truck_at = c.placed ? spawn_position(c.key) : glm::vec3(0.0f);
        EXPECT_NEAR(glm::distance(h.truck->position(), truck_at), 0.0f, 1e-4f);
        EXPECT_EQ(h.timer->Minutes, c.minutes);
        EXPECT_EQ(h.timer->Seconds, kSceneSeconds);  // never written

        h.seconds(1.1);
        EXPECT_EQ(h.timer->Seconds, c.counting ? kSceneSeconds - 1 : kSceneSeconds);
        h.seconds(4);
        EXPECT_EQ(h.manager->handing_over, c.placed);
    }
}

TEST(HerdCount, ASavedLevelOutsideTheLevelNodesStopsTheSetUpWithoutAFault) {
    for (int key : {std::numeric_limits<int>::min(), -1, 11, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE("LeveNo " + std::to_string(key));
        engine::Log::clear();
        HerdScene h(key);
        h.start();
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(h.levels->child(i).active_self());
        EXPECT_EQ(h.truck->position(), glm::vec3(0.0f));
        EXPECT_EQ(h.timer->Minutes, kSceneMinutes);
        h.seconds(5);
        EXPECT_FALSE(h.manager->handing_over);
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

TEST(HerdCount, SetUpCopiesTheEnvironmentAsARootAtItsWorldPose) {
    HerdScene h(1);
    h.start();
    ASSERT_EQ(h.env_copies(), 1);  // the template stays under its parent
    const Node* copy = nullptr;
    for (const auto& root : h.engine.scene()->roots())
        if (root->name() == "Env") copy = root.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(glm::distance(copy->position(), glm::vec3(101, 2, 3)), 0.0f, 1e-4f);
    EXPECT_EQ(copy->child_count(), 1u);
    EXPECT_EQ(h.env->parent()->name(), "World");
}

TEST(HerdCount, HandsCameraAndControlsOnOnlyFourSecondsAfterSetUp) {
    HerdScene h(1);
    h.start();
    h.frames(1);
    EXPECT_EQ(h.manager->herd.try_get(), h.animals);  // found by name
    h.frames(236);                                           // 3.95 s
    game::app_run().herd_walking = 1;
    h.frames(1);
    EXPECT_FALSE(h.walking(1));
    EXPECT_NE(h.camera->target.try_get(), h.herd[1]);
    h.seconds(0.1);  // past 4 s
    EXPECT_TRUE(h.manager->handing_over);
    EXPECT_TRUE(h.walking(1));
    EXPECT_EQ(h.camera->target.try_get(), h.herd[1]);

    // From then on the camera and controller follow `percount` in the next frame, and keep being applied.
    game::app_run().herd_walking = 2;
    h.frames(1);
    EXPECT_EQ(h.camera->target.try_get(), h.herd[2]);
    EXPECT_TRUE(h.walking(2));
    h.camera->set_target(h.truck);
    h.herd[2]->get<game::WalkingAnimal>().set_enabled(false);
    h.frames(1);
    EXPECT_EQ(h.camera->target.try_get(), h.herd[2]);
    EXPECT_TRUE(h.walking(2));

    // Index 4 is the last one handed over; 0 and 5 are left alone.
    game::app_run().herd_walking = 4;
    h.frames(1);
    EXPECT_EQ(h.camera->target.try_get(), h.herd[4]);
    for (int index : {5, 0}) {
        game::app_run().herd_walking = index;
        h.camera->set_target(h.truck);
        h.frames(1);
        EXPECT_EQ(h.camera->target.try_get(), h.truck) << index;
        EXPECT_FALSE(h.walking(index)) << index;
    }
}

TEST(HerdCount, TheHerdWalksIntoThePenOneAnimalAfterAnother) {
    HerdScene h(3);
    h.start();
    h.seconds(4.5);
    EXPECT_EQ(h.camera->target.try_get(), h.herd[0]);  // the truck points the camera at animal 0
    // The truck has parked in the herd bay and handed animal 0 over.
    h.herd[0]->get<game::WalkingAnimal>().set_enabled(true);
    h.vehicle_cam->set_active(false);
    h.animal_controls->set_active(true);
    h.truck_controls->set_active(false);

    h.arrive(0);
    EXPECT_EQ(game::app_run().herd_counted, 1);
    EXPECT_EQ(game::app_run().herd_walking, 1);
    EXPECT_FALSE(h.walking(0));
    h.frames(1);
    EXPECT_EQ(h.camera->target.try_get(), h.herd[1]);
    EXPECT_TRUE(h.walking(1));

    h.arrive(1);  // the second of two: control goes back to the truck
    EXPECT_EQ(game::app_run().herd_counted, 2);
    EXPECT_EQ(game::app_run().herd_walking, 1);
    EXPECT_TRUE(h.vehicle_cam->active_self());
    EXPECT_TRUE(h.truck_controls->active_self());
    EXPECT_FALSE(h.animal_controls->active_self());
    EXPECT_TRUE(h.pen->next_arrows->active_self());
    EXPECT_EQ(h.pen->next_arrows.try_get(), h.pen->next_destinations[2].try_get());
    h.seconds(1);
    // The penned animal is not given its controller back, so the truck's input does not walk it.
    EXPECT_FALSE(h.walking(1));
    EXPECT_FALSE(h.walking(2));
}

TEST(HerdCount, WithoutAnAnimalsNodeTheHandOverLooksAgainAndDoesNothingElse) {
    HerdScene h(1, 10, false);
    h.start();
    h.seconds(4.5);
    game::app_run().herd_walking = 1;
    engine::Log::clear();
    h.frames(5);
    EXPECT_EQ(h.manager->herd.try_get(), nullptr);
    EXPECT_EQ(engine::Log::error_count(), 0);
    game::app_run().herd_walking = 0;
    Node& late = h.engine.scene()->create_root("Animals");
    late.add<game::LevelHerd>();
    h.frames(1);
    EXPECT_EQ(h.manager->herd.try_get(), &late);
}

struct ScenesByName : HerdScene {
    ScenesByName() : HerdScene(2) {
        engine.set_scene_list({"Splash", "MainMenu", "Gameplay"});
        engine.set_scene_factory([](const std::string& name, int) { return std::make_unique<engine::Scene>(name); });
        start();
    }
};

TEST(HerdCount, PanelOperations) {
    struct Case {
        void (HerdMission::*op)();
        const char* name;
        double time_scale;
        bool panel;
        const char* scene;  // loaded at the end of the frame; "" = stays
    };
    for (const Case& c : {Case{&HerdMission::pause, "_pause", 0, true, ""},
                          Case{&HerdMission::resume, "_resume", 1, false, ""},
                          Case{&HerdMission::restart, "_restart", 1, true, "Gameplay"},
                          Case{&HerdMission::home, "_home", 1, true, "MainMenu"},
                          Case{&HerdMission::play_again, "_Next", 1, true, "Gameplay"}}) {
        SCOPED_TRACE(c.name);
        ScenesByName s;
        game::app_run().analytics_on = true;
        s.frames(1);
        // Each operation is called from the pause panel of a paused game.
        s.manager->pause();
        engine::Log::clear();
        (s.manager->*c.op)();
        EXPECT_EQ(s.engine.time_scale(), c.time_scale);
        EXPECT_EQ(s.pause->active_self(), c.panel);
        EXPECT_FALSE(engine::Log::contains("analytics"));
        s.frames(1);
        EXPECT_EQ(s.engine.scene()->name(), *c.scene ? c.scene : "Gameplay");
        EXPECT_EQ(s.engine.scene()->roots().empty(), *c.scene != '\0');  // a fresh scene was loaded
        EXPECT_EQ(engine::save_store().get_int("LeveNo"), 2);             // _Next replays the same level
    }
}

}  // namespace
