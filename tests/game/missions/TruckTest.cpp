// The truck's mission logic: the animal panel, the parking bays and their hand-over, the
// finish zone and the fatal and traffic collisions, on a real vehicle in a physics scene.
#include "WalkScene.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/physics/PathMover.h"
#include "engine/vehicles/VehicleController.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Image.h"
#include "game/missions/LevelHerd.h"
#include "game/missions/MissionTruck.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using engine::Node;
using game::AnimalMode;
using test::Animal;

// Notes the frame of the truck's first hit on a tagged body.
struct HitProbe : engine::Behaviour {
    std::string tag;
    // 0 stands for no hit yet; the tests poll it, and on_collision_enter writes it once, so later
    // contacts do not move it.
    std::uint64_t frame = 0;
    void on_collision_enter(engine::Collision& c) override {
        if (!frame && c.compare_tag(tag)) frame = engine::Time::frame_count();
    }
};

// A truck on the ground with the nodes its mission script refers to, plus one animal riding in a
// trailer. The members are built in the order they are declared, and many initialisers use an
// earlier one (rb and script use truck, gauge uses gauge_node, sheep uses trailer), so reordering
// them could use a reference that is not bound yet. Nodes that the script is expected to switch on
// start inactive.
struct TruckScene : test::WalkScene {
    Node& truck = root("Truck", {0, 1.2f, 0});
    engine::Rigidbody& rb = truck.add<engine::Rigidbody>();
    engine::VehicleController& vehicle = truck.add<engine::VehicleController>();
    game::MissionTruck& script = with_mission(truck.add<game::MissionTruck>());
    Node& gauge_node = root("Gauge", {}, false);
    engine::Image& gauge = gauge_node.add<engine::Image>();
    Node& gauge_frame = root("GaugeFrame", {}, false);
    Node& back = root("Back", {}, false);
    Node& backk = root("Backk");
    Node& vehicle_cam = root("VehicleCam");
    Node& main_cam = root("MainCam", {}, false);
    engine::FollowCamera& follow = main_cam.add<engine::FollowCamera>();
    Node& truck_controls = root("TruckControls");
    Node& marker = root("Marker", {}, false);
    Node& complete = root("LevelComplete", {}, false);
    Node& fail = root("LevelFail", {}, false);
    Node& cube = root("Cube", {30, 0, 40});
    Node& scene_panel = root("ScenePanel", {}, false);
    std::array<Node*, 6> panels{};
    engine::Animator& door = root("Door").add<engine::Animator>();
    engine::AudioListener& listener = root("Listener").add<engine::AudioListener>();
    Node& trailer = root("Trailer", {20, 1, 0});
    Animal sheep = animal(child(trailer, "Sheep"));

    // With script_enabled false the script component is off. Bays, finish and crashes must work
    // just the same, which several tests check by running both ways.
    explicit TruckScene(bool script_enabled = true) {
        ground();
        truck.set_tag("Player");
        box(truck, {2.4f, 1.6f, 6.0f}).center = {0, 0.5f, 0};
        for (const glm::vec3& p : vehicle.wheel_positions)
            vehicle.wheels.items().emplace_back(&child(truck, "Wheel", p));
        gauge.fill_amount = 0;
        script.gauge = &gauge;
        script.animal_back = &back;
        script.animal = sheep.root;
        script.driving_camera = &vehicle_cam;
        script.follow_camera = &main_cam;
        script.truck_controls = &truck_controls;
        script.animal_controls = &scene_panel;
        script.next_goal_marker = &marker;
        script.level_complete = &complete;
        script.level_fail = &fail;
        script.lion_marker_spot = &cube;
        // The order Horse, Lion, Sheep, Cow, Deer, Dog is also that of the flags in the panel test
        // and is relied on by index: panels[2] is the sheep panel.
        const char* names[] = {"HorsePanel", "LionPanel", "SheepPanel", "CowPanel", "DeerPanel", "DogPanel"};
        for (int i = 0; i < 6; ++i) panels[i] = &root(names[i], {}, false);
        script.horse_controls = panels[0];
        script.lion_controls = panels[1];
        script.sheep_controls = panels[2];
        script.cow_controls = panels[3];
        script.deer_controls = panels[4];
        script.dog_controls = panels[5];
        door.parameters = {{"doorOpen", false, false}};
        // Starts disabled, so finding it enabled later shows that the hand-over opened the door.
        door.set_enabled(false);
        script.cage_door = &door;
        script.gauge_frame = &gauge_frame;
        script.truck_back = &backk;
        script.set_enabled(script_enabled);
        sheep.walker->set_enabled(false);  // riding: the hand-over enables it
        sheep.collider->set_enabled(false);
    }
    // Steps until the first bay step shows the gauge; false when it never comes.
    bool park(int limit = 400) {
        // The loop ends on the step that shows the gauge, so the caller knows that exactly one bay
        // step has run and can count the rest from there. At 0.02 s a step the limit of 400 is 8
        // s.
        for (int i = 0; i < limit && !gauge_node.active_self(); ++i) steps(1);
        return gauge_node.active_self();
    }
    // The follow camera's node starts inactive and the hand-over switches it on, which makes it
    // the sign that the hand-over has happened.
    bool handed_over() const { return main_cam.active_self(); }
};

// ---------------------------------------------------------------------------------------------

TEST(Truck, FirstSetFlagPicksTheAnimalPanelWhenCreated) {
    struct Case {
        const char* name;
        std::array<int, 6> flags;  // Horse, Lion, Sheep, Cow, Deer, Dog
        int panel;                 // -1 = the scene's own panel
    };
    // Flags are tried in order and the first that equals 1 wins: with sheep and cow both set it is
    // index 2, the sheep; a horse flag of 2 is passed over and deer, index 4, is taken.
    for (const Case& c : {Case{"sheep and cow", {0, 0, 1, 1, 0, 0}, 2}, Case{"horse and dog", {1, 0, 0, 0, 0, 1}, 0},
                          Case{"lion", {0, 1, 0, 0, 0, 0}, 1}, Case{"a flag of 2 is not set", {2, 0, 0, 0, 1, 0}, 4},
                          Case{"none", {0, 0, 0, 0, 0, 0}, -1}}) {
        SCOPED_TRACE(c.name);
        TruckScene s(false);  // a disabled script still picks its panel when created
        for (int i = 0; i < 6; ++i) s.set_int(game::kModes[i].flag, c.flags[i]);
        s.run();
        EXPECT_EQ(s.script.animal_controls.try_get(), c.panel < 0 ? &s.scene_panel : s.panels[c.panel]);
    }
}

TEST(Truck, StartUpAimsTheCameraAtTheFirstAnimalThreeRealSecondsLaterAndPlacesTheLionMarker) {
    TruckScene s;
    s.campaign(AnimalMode::Lion, 2);
    Node& herd = s.root("Animals");
    Node& first = s.child(herd, "First");
    Node& second = s.child(herd, "Second");
    herd.add<game::LevelHerd>()._Animals = {&first, &second};
    s.cube.set_euler_angles({0, 70, 0});
    s.run();
    s.steps(1);
    EXPECT_NEAR(glm::distance(s.marker.position(), s.cube.position()), 0.0f, 1e-4f);
    EXPECT_NEAR(s.marker.euler_angles().y, 70.0f, 1e-3f);
    // The first step and these 2.9 s make 2.92 s, just short of three; the 0.2 s after the pause
    // brings it to 3.12 s.
    s.play(2.9);
    EXPECT_FALSE(s.follow.target);
    s.pause();  // real time: a pause does not hold it back
    s.play(0.2);
    EXPECT_EQ(s.follow.target.try_get(), &first);
    EXPECT_EQ(s.script.animal.try_get(), &first);
    EXPECT_EQ(s.script.herd.try_get(), &herd);
}

TEST(Truck, GaugeHandsOverWithThe202ndBayStepAndTheBayGoes) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "script enabled" : "script disabled");
        TruckScene s(enabled);
        s.campaign(AnimalMode::Sheep, 2);
        s.set_int(game::keys::LLevel, 5);  // keeps the marker off
        Node& market = s.root("Market");
        // The bay hangs under a parent so that the test can see it being detached when the truck
        // is taken.
        Node& bay = s.child(market, "Bay", {0, 2, 0});
        bay.set_tag("parking");
        s.box(bay, {6, 4, 10}, true);
        s.root("Park");
        s.run();

        ASSERT_TRUE(s.park());  // the first bay step
        EXPECT_EQ(s.gauge.fill_amount, 0.005f);
        EXPECT_TRUE(s.gauge_frame.active_self());
        EXPECT_FALSE(s.truck_controls.active_self());
        EXPECT_TRUE(s.rb.is_kinematic);
        EXPECT_EQ(bay.parent(), nullptr);
        EXPECT_EQ(s.engine.find("Park"), nullptr);

        // Each bay step adds 0.005. The first 200 come to about 1.0, the 201st is held at exactly
        // 1 by the clamp, and the hand-over waits for the step after that: 202 steps, or 4.04 s.
        s.steps(200);  // bay steps 2 to 201: full through the clamp, not yet handed over
        EXPECT_EQ(s.gauge.fill_amount, 1.0f);
        EXPECT_FALSE(s.handed_over());
        EXPECT_TRUE(s.rb.is_kinematic);

        s.steps(1);  // the 202nd
        EXPECT_TRUE(s.handed_over());
        EXPECT_EQ(s.gauge.fill_amount, 0.0f);
        EXPECT_FALSE(s.gauge_node.active_self());
        EXPECT_FALSE(s.gauge_frame.active_self());
        EXPECT_FALSE(s.backk.active_self());
        EXPECT_TRUE(s.back.active_self());
        EXPECT_FALSE(s.vehicle_cam.active_self());
        EXPECT_TRUE(s.panels[2]->active_self());
        EXPECT_FALSE(s.truck_controls.active_self());
        // Released again although its controls stay off: the animal is what the player moves now.
        EXPECT_FALSE(s.rb.is_kinematic);
        EXPECT_TRUE(s.sheep.walker->enabled());
        EXPECT_FALSE(s.sheep.rb->is_kinematic);
        EXPECT_FALSE(s.marker.active_self());
        // The bay has left the scene, so it is looked up by name; the reference held above must
        // not be used after this point.
        EXPECT_EQ(s.engine.find("Bay"), nullptr);
        // The truck still stands where the bay was; fifty more steps must neither refill the gauge
        // nor log an error.
        s.steps(50);
        EXPECT_EQ(s.gauge.fill_amount, 0.0f);
        EXPECT_FALSE(s.gauge_node.active_self());
        EXPECT_EQ(engine::Log::error_count(), 0);
    }
}

TEST(Truck, LaterStepsOfTheHandOverFrameDoNotParkAgainInTheBayThatIsGoing) {
    TruckScene s;
    s.campaign(AnimalMode::Deer, 2);
    s.zone("Bay", "parking", {0, 2, 0}, {6, 4, 10});
    s.run();
    ASSERT_TRUE(s.park());
    s.steps(200);
    // The 0.06 s frame holds three steps of 0.02 s, and a removed node goes only at the end of the
    // frame, so the second and third steps still touch the bay. Were they to count, the truck
    // would be held again and the gauge shown.
    s.engine.frame(0.06);  // a slow frame: the hand-over step and two more before the bay goes
    ASSERT_TRUE(s.handed_over());
    EXPECT_FALSE(s.rb.is_kinematic);
    EXPECT_EQ(s.gauge.fill_amount, 0.0f);
    EXPECT_FALSE(s.gauge_node.active_self());
    EXPECT_EQ(s.engine.find("Bay"), nullptr);
}

TEST(Truck, CannotBeDrivenOutOfABayBeforeTheHandOver) {
    TruckScene s;
    s.campaign(AnimalMode::Cow, 2);
    // A bay takes a truck that stands on it: this one stops on the pad, then goes full throttle.
    Node& bay = s.zone("Bay", "parking", {0, 2, 0}, {6, 4, 10});
    s.run();
    ASSERT_TRUE(s.park());
    s.axis("Vertical", 1);
    const glm::vec3 held = s.truck.position();
    // 151 bay steps in all stay below the 202 of the hand-over. The truck is kinematic for that
    // time, so the throttle cannot move it.
    s.steps(150);  // full throttle all the while
    EXPECT_LT(glm::distance(s.truck.position(), held), 1e-3f);
    EXPECT_FALSE(s.handed_over());
    EXPECT_TRUE(bay.active_self());
}

TEST(Truck, CampaignStepsOfTheHandOver) {
    struct Case {
        AnimalMode mode;
        int level;
        int lion_level;  // LLevel as stored, whatever the campaign
        bool marker;
        bool door_open;
        bool rider_released;  // detached with its collider on
        bool check_line;
    };
    // A stored LLevel of 5 opens the door whichever campaign is played. It also keeps the marker
    // off at deer level 3, but not at level 1 of the four campaigns listed. The rows that release
    // the rider leave the marker off too.
    const Case cases[] = {
        {AnimalMode::Sheep, 2, 0, true, false, false, false},   // LLevel never chosen
        {AnimalMode::Deer, 3, 5, false, true, false, false},    // LLevel 5 opens the door
        {AnimalMode::Horse, 1, 5, true, true, false, false},
        {AnimalMode::Sheep, 1, 5, true, true, false, false},
        {AnimalMode::Cow, 1, 5, true, true, false, false},
        {AnimalMode::Deer, 1, 5, true, true, false, false},
        {AnimalMode::Cow, 5, 0, false, false, true, true},
        {AnimalMode::Dog, 3, 0, false, false, true, false},
        {AnimalMode::Dog, 2, 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << test::mode_name(c.mode) << " level " << c.level << ", LLevel "
                                          << c.lion_level);
        TruckScene s;
        s.campaign(c.mode, c.level);
        s.set_int(game::keys::LLevel, c.lion_level);
        s.zone("Bay", "parking", {0, 2, 0}, {6, 4, 10});
        s.run();
        ASSERT_TRUE(s.park());
        // park() has run the first bay step, so 201 more reach the 202nd.
        s.steps(201);
        ASSERT_TRUE(s.handed_over());
        EXPECT_EQ(s.marker.active_self(), c.marker);
        EXPECT_EQ(s.door.enabled(), c.door_open);
        EXPECT_EQ(s.door.get_bool("doorOpen"), c.door_open);
        // The rider starts as a child of the trailer, so having no parent means it was let go.
        EXPECT_EQ(s.sheep.root->parent() == nullptr, c.rider_released);
        EXPECT_EQ(s.sheep.collider->enabled(), c.rider_released);
        EXPECT_EQ(engine::Log::contains("check"), c.check_line);
        // The walker comes on in every row, released or not, since the player walks the animal
        // next.
        EXPECT_TRUE(s.sheep.walker->enabled());
    }
}

TEST(Truck, HerdBayHandsTheFirstAnimalOverOnceAndThenLeavesTheTruckAlone) {
    TruckScene s;
    s.campaign(AnimalMode::Sheep, 1);
    Node& bay = s.zone("HerdBay", "park1", {0, 2, 0}, {6, 4, 10});
    Node& herd = s.root("Animals", {-20, 1, 0});
    Animal first = s.animal(s.child(herd, "First"));
    Animal second = s.animal(s.child(herd, "Second"));
    // Both start with walker and collider off, so whatever is on afterwards shows which of them
    // was handed over.
    for (Animal* a : {&first, &second}) {
        a->walker->set_enabled(false);
        a->collider->set_enabled(false);
    }
    herd.add<game::LevelHerd>()._Animals = {first.root, second.root};
    s.run();
    ASSERT_TRUE(s.park());
    EXPECT_EQ(s.script.animal.try_get(), first.root);  // taken from the herd list at the bay
    s.steps(200);
    EXPECT_FALSE(s.handed_over());
    s.steps(1);  // the 202nd bay step
    ASSERT_TRUE(s.handed_over());
    EXPECT_EQ(first.root->parent(), nullptr);
    EXPECT_TRUE(first.walker->enabled());
    EXPECT_FALSE(first.rb->is_kinematic);
    EXPECT_TRUE(first.collider->enabled());
    EXPECT_FALSE(second.walker->enabled());
    EXPECT_EQ(s.gauge.fill_amount, 1.0f);  // the herd bay keeps its gauge full
    EXPECT_FALSE(s.gauge_node.active_self());
    EXPECT_FALSE(s.rb.is_kinematic);

    // The pen takes the animal and gives the truck back while it still stands in the bay.
    first.walker->set_enabled(false);
    // The test does the pen's part by hand: truck controls and camera back on, follow camera off.
    // The herd bay stays in the scene, unlike a "parking" bay, so the next 30 steps run with the
    // truck still inside it; a second hand-over would take the controls away again.
    s.truck_controls.set_active(true);
    s.vehicle_cam.set_active(true);
    s.main_cam.set_active(false);
    s.steps(30);
    EXPECT_TRUE(bay.active_self());
    EXPECT_TRUE(s.truck_controls.active_self());
    EXPECT_TRUE(s.vehicle_cam.active_self());
    EXPECT_FALSE(s.main_cam.active_self());
    EXPECT_FALSE(s.rb.is_kinematic);
    EXPECT_FALSE(s.gauge_node.active_self());
    EXPECT_FALSE(s.gauge_frame.active_self());
    EXPECT_FALSE(first.walker->enabled());
}

TEST(Truck, FinishCompletesWithTheUnlockOfEachCampaign) {
    struct Case {
        AnimalMode mode;
        int level;
        int stored;
        int expected;
    };
    // The result is the larger of the stored value and level + 1: level 4 gives 5, level 1 over a
    // stored 0 gives 2, level 2 over a stored 5 stays 5. The dog's level 5 is the exception and
    // writes nothing.
    const Case cases[] = {
        {AnimalMode::Horse, 5, 5, 6}, {AnimalMode::Lion, 5, 5, 6}, {AnimalMode::Sheep, 5, 5, 6},
        {AnimalMode::Cow, 5, 5, 6},   {AnimalMode::Deer, 5, 5, 6}, {AnimalMode::Dog, 5, 5, 5},  // dog: nothing
        {AnimalMode::Dog, 4, 4, 5},   {AnimalMode::Deer, 1, 0, 2},
        {AnimalMode::Sheep, 2, 5, 5},  // a replay never takes levels away
    };
    for (bool enabled : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << test::mode_name(c.mode) << " level " << c.level << " stored "
                                              << c.stored << (enabled ? "" : ", script disabled"));
            TruckScene s(enabled);
            s.campaign(c.mode, c.level);
            s.set_int(game::keys_of(c.mode).unlocked, c.stored);
            s.zone("Finish", "Finish", {0, 2, 0}, {8, 6, 12});
            s.run();
            // The truck starts inside the zone, so a single step is enough.
            s.steps(1);
            EXPECT_EQ(s.engine.time_scale(), 0.0);
            EXPECT_EQ(s.get_int(game::keys_of(c.mode).unlocked), c.expected);
            EXPECT_TRUE(s.complete.active_self());
            EXPECT_FALSE(s.listener.enabled());
            for (const auto& other : game::kModes)
                if (other.mode != c.mode) {
                    EXPECT_EQ(s.get_int(other.unlocked), 0) << other.unlocked;
                }
        }
    }
}

TEST(Truck, FailObstacleFailsInTheSameStepAndSilencesTheGame) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "script enabled" : "script disabled");
        TruckScene s(enabled);
        Node& wall = s.root("Wall", {0, 1.5f, 12});
        wall.set_tag("Fail");
        s.box(wall, {8, 3, 1});
        auto& probe = s.truck.add<HitProbe>();
        probe.tag = "Fail";
        s.run();
        // Lets the truck settle on its wheels before the throttle opens.
        s.play(1.0);
        s.axis("Vertical", 1);
        for (int i = 0; i < 400 && !s.fail.active_self(); ++i) s.steps(1);
        ASSERT_TRUE(s.fail.active_self());
        // The loop stops on the step that opens the panel; a probe frame equal to the current one
        // proves that the contact happened in that same step, with no delay between.
        EXPECT_EQ(probe.frame, s.engine.frame_count());
        EXPECT_EQ(s.engine.time_scale(), 0.0);
        EXPECT_FALSE(s.listener.enabled());
        EXPECT_FALSE(s.complete.active_self());
    }
}

TEST(Truck, TrafficCrashStopsTheCarShowsItsChildAndFailsTwoSecondsOfPlayLater) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "script enabled" : "script disabled");
        TruckScene s(enabled);
        Node& car = s.root("Car", {0, 1.5f, 14});
        auto& mover = car.add<engine::PathMover>();
        // The car drives towards -Z through the place where the truck stands, so the truck needs
        // no throttle to be hit.
        mover.points = {glm::vec3(0, 1.5f, -40)};
        mover.loop = false;
        mover.speed = 6;
        // Tag, collider and body sit on a child while the mover is on its parent, so the script
        // has to look up the tree to stop the car.
        Node& body = s.child(car, "CarBody");
        body.set_tag("traffic");
        s.box(body, {2, 1.5f, 4});
        body.add<engine::Rigidbody>().is_kinematic = true;
        Node& smoke = s.child(body, "Smoke");
        smoke.set_active(false);
        auto& probe = s.truck.add<HitProbe>();
        probe.tag = "traffic";
        s.run();
        for (int i = 0; i < 400 && !probe.frame; ++i) s.steps(1);
        ASSERT_NE(probe.frame, 0u);
        EXPECT_TRUE(mover.paused());
        EXPECT_TRUE(smoke.active_self());
        EXPECT_FALSE(s.fail.active_self());
        const glm::vec3 stopped = car.position();

        s.play(1.0);
        s.pause();
        s.play(3.0);  // a pause holds the two seconds
        s.resume();
        // 1.0 + 0.96 = 1.96 s of play, still short of two; the 3 s of pause do not count. The 0.06
        // s that follows makes 2.02 s.
        s.play(0.96);
        EXPECT_FALSE(s.fail.active_self());
        EXPECT_LT(glm::distance(car.position(), stopped), 1e-4f);
        s.play(0.06);
        EXPECT_TRUE(s.fail.active_self());
        EXPECT_EQ(s.engine.time_scale(), 0.0);
        EXPECT_TRUE(s.listener.enabled());  // sound stays on this way
    }
}

}  // namespace

// A bay takes the truck only once it stands on the pad: all four wheels inside the outline,
// rolling slower than walking pace. Until then the bay's reading names what is missing.
TEST(Truck, ABayTakesTheTruckOnlyWhenItStandsFullyOnThePad) {
    struct Case {
        const char* name;
        glm::vec3 bay_at;
        glm::vec3 bay_size;
        game::BayFit reading;  // after a second at rest
        bool parks;
    };
    // The pad's outline is its centre plus and minus half its size. Centre -3 and length 6 cover z
    // from -6 to 0, which leaves the front wheels out. Centre 2.4 and width 3 cover x from 0.9 to
    // 3.9, which leaves one side out. Centre 0.6 and length 5.8 cover z from -2.3 to 3.5: the body
    // reaches back to -3, but only the wheels count.
    const Case cases[] = {
        {"the pad around the whole truck", {0, 2, 0}, {6, 4, 10}, game::BayFit::Outside, true},
        {"the front wheels off the pad", {0, 2, -3}, {6, 4, 6}, game::BayFit::PartlyOn, false},
        {"a wheel over the side line", {2.4f, 2, 0}, {3, 4, 10}, game::BayFit::PartlyOn, false},
        {"the rear bumper over the line, the wheels in", {0, 2, 0.6f}, {6, 4, 5.8f}, game::BayFit::Outside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TruckScene s;
        s.campaign(AnimalMode::Sheep, 1);
        s.zone("Bay", "parking", c.bay_at, c.bay_size);
        s.run();
        s.play(1.0);
        EXPECT_EQ(s.gauge_node.active_self(), c.parks);
        EXPECT_EQ(s.script.bay_reading(), c.reading);  // once held, the bay no longer reads the truck
        EXPECT_EQ(std::string(game::bay_hint_text(c.reading)), c.parks ? "" : "drive fully onto the pad");
    }
}

TEST(Truck, ATruckRollingOverThePadIsToldToStopAndParksOnceItHas) {
    TruckScene s;
    s.campaign(AnimalMode::Cow, 1);
    // The pad covers z from 14 to 34 and the truck is 6 m long, so at 19 it spans 16 to 22: wholly
    // on the pad but still rolling, with 12 m left to stop in.
    s.zone("Bay", "parking", {0, 2, 24}, {6, 4, 20});
    s.run();
    s.play(1.0);
    s.axis("Vertical", 1);
    bool told_to_stop = false;
    for (int i = 0; i < 600 && s.truck.position().z < 19.0f; ++i) {
        s.steps(1);
        told_to_stop = told_to_stop || s.script.bay_reading() == game::BayFit::TooFast;
        EXPECT_FALSE(s.gauge_node.active_self()) << "parked at " << s.truck.position().z;
    }
    EXPECT_TRUE(told_to_stop);
    EXPECT_EQ(std::string(game::bay_hint_text(game::BayFit::TooFast)), "stop to park");
    s.axis("Vertical", 0);
    s.axis("Brake", 1);
    EXPECT_TRUE(s.park(200));  // stopped on the pad: the bay takes it
}
