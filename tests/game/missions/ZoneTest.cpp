// The zones that end the walking part: the two completion zones with their unlocks, the
// horse swap and the lion's door, the dog's loading point and the herd pen.
#include "WalkScene.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "game/fx/ArrowTarget.h"
#include "game/missions/HerdMission.h"
#include "game/missions/Zones.h"
#include "game/state/AppRun.h"
#include "game/traffic/TrafficSensor.h"
#include "game/missions/MissionTruck.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;
using game::AnimalMode;
using game::HerdMission;
using test::Animal;

// Compares whole log lines, so looking for "1" is not satisfied by a line that merely contains
// that digit. The search covers everything the log still holds, which is why a test that cares
// about when a line was written clears the log first.
bool has_line(const std::string& text) {
    for (const auto& l : engine::Log::lines())
        if (l == text) return true;
    return false;
}

// Base for the zone tests. The trigger is a cube of side 4 around (0, 1, 0), so it reaches 2 units
// each way, and animals placed at z = -10 or z = 10 start well outside it. The panel begins
// inactive, so seeing it active later means a zone switched it on.
struct ZoneScene : test::WalkScene {
    Node& zone_node = zone("Zone", "Untagged", {0, 1, 0}, {4, 4, 4});
    Node& panel = root("LevelComplete", {}, false);

    // Walks the animal's body into the zone (one physics step).
    void enter(const Animal& a) {
        // The target is the centre of the zone, so the body lands deep inside the trigger rather
        // than on its edge. The move is followed by a step because the entry is only noticed when
        // physics runs; the expectations that come after enter() rely on that.
        a.rb->move_position(zone_node.position());
        steps(1);
    }
};

// ---------------------------------------------------------------------------------------------

TEST(Zones, CompletionThroughEitherZoneWritesItsUnlockWithinItsBound) {
    // Selects which component the row puts on the same zone node: DeliveryZone for Detect,
    // CompletionZone for Plain.
    enum class Zone { Detect, Plain };
    struct Case {
        Zone zone;
        AnimalMode mode;
        int level;
        int stored;
        int expected;
    };
    // Completing a level offers level + 1 as the new unlock, and it is stored only if that raises
    // the value: level 1 over 0 gives 2, while level 2 over 5 would give 3 and leaves 5. The bound
    // of the plain zone skips the write instead of clamping it, as the Deer row shows: level 5
    // over 0 stays 0. Lion has no Detect row because its completion there is delayed; the lion
    // door test covers it.
    const Case cases[] = {
        // detectanimal: no bound
        {Zone::Detect, AnimalMode::Horse, 5, 5, 6},
        {Zone::Detect, AnimalMode::Sheep, 5, 5, 6},
        {Zone::Detect, AnimalMode::Cow, 5, 5, 6},
        {Zone::Detect, AnimalMode::Deer, 5, 5, 6},
        {Zone::Detect, AnimalMode::Dog, 5, 5, 6},
        {Zone::Detect, AnimalMode::Cow, 1, 0, 2},
        {Zone::Detect, AnimalMode::Sheep, 2, 5, 5},  // a replay never takes levels away
        // levecomletee: horse up to level 5, the others up to level 4
        {Zone::Plain, AnimalMode::Horse, 5, 5, 6},
        {Zone::Plain, AnimalMode::Lion, 5, 5, 5},
        {Zone::Plain, AnimalMode::Sheep, 5, 5, 5},
        {Zone::Plain, AnimalMode::Deer, 5, 0, 0},
        {Zone::Plain, AnimalMode::Lion, 4, 4, 5},
        {Zone::Plain, AnimalMode::Cow, 4, 4, 5},
        {Zone::Plain, AnimalMode::Dog, 4, 4, 5},
        {Zone::Plain, AnimalMode::Sheep, 2, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.zone == Zone::Detect ? "detectanimal " : "levecomletee ")
                                          << test::mode_name(c.mode) << " level " << c.level << " stored "
                                          << c.stored);
        // A new scene for each row, since a completion stops time and shows the panel, and both
        // would spoil the next row.
        ZoneScene s;
        s.campaign(c.mode, c.level);
        s.set_int(game::keys_of(c.mode).unlocked, c.stored);
        Node& riding0 = s.root("Riding0", {}, false);
        Node& riding1 = s.root("Riding1", {}, false);
        if (c.zone == Zone::Detect) {
            auto& z = s.zone_node.add<game::DeliveryZone>();
            z.flow = &s.mission_flow();
            z.level_complete = &s.panel;
            z.riding_elephants = {&riding0, &riding1};
        } else {
            auto& z = s.zone_node.add<game::CompletionZone>();
            z.level_complete = &s.panel;
            z.flow = &s.mission_flow();
        }
        Animal a = s.animal_root("Walker", {0, 1, -10});
        s.run();
        // One step with the animal still outside, to show that starting the scene does not
        // complete the level by itself.
        s.steps(1);
        EXPECT_FALSE(s.panel.active_self());
        s.enter(a);
        // Completion sets the time scale to 0 within the very step of the entry, so nothing has to
        // be played before checking the panel and the stored unlock.
        EXPECT_EQ(s.engine.time_scale(), 0.0);
        EXPECT_TRUE(s.panel.active_self());
        EXPECT_EQ(s.get_int(game::keys_of(c.mode).unlocked), c.expected);
        // The swap needs both the delivery zone and the horse campaign. Then the walker disappears
        // and its riding copy takes its place; in the other rows the walker stays visible although
        // the level is complete.
        const bool swapped = c.zone == Zone::Detect && c.mode == AnimalMode::Horse;
        EXPECT_EQ(riding0.active_self(), swapped);
        EXPECT_EQ(a.root->active_self(), !swapped);
    }
}

// Checks the tag filter of both zones. "animal1" completes only at the delivery zone and only in
// the horse campaign; the same tag fails there for sheep and fails at the plain zone even for the
// horse.
TEST(Zones, OnlyTheirTagsCountAndTheSecondElephantSwapsForItsOwnCopy) {
    struct Case {
        const char* tag;
        bool detect;  // detectanimal, else levecomletee
        AnimalMode mode;
        bool completes;
    };
    const Case cases[] = {
        {"animal1", true, AnimalMode::Horse, true},   {"animal1", true, AnimalMode::Sheep, false},
        {"animal1", false, AnimalMode::Horse, false}, {"Player", true, AnimalMode::Cow, false},
        {"Untagged", false, AnimalMode::Dog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tag << (c.detect ? " at detectanimal " : " at levecomletee ")
                                          << test::mode_name(c.mode));
        ZoneScene s;
        s.campaign(c.mode, 2);
        Node& riding0 = s.root("Riding0", {}, false);
        Node& riding1 = s.root("Riding1", {}, false);
        if (c.detect) {
            auto& z = s.zone_node.add<game::DeliveryZone>();
            z.flow = &s.mission_flow();
            z.level_complete = &s.panel;
            z.riding_elephants = {&riding0, &riding1};
        } else {
            auto& z = s.zone_node.add<game::CompletionZone>();
            z.level_complete = &s.panel;
            z.flow = &s.mission_flow();
        }
        Animal a = s.animal_root("Walker", {0, 1, -10}, c.tag);
        s.run();
        s.steps(1);
        // Empties the log just before the entry, so a tag found afterwards was written by the
        // arrival and not during start-up.
        engine::Log::clear();
        s.enter(a);
        EXPECT_EQ(s.panel.active_self(), c.completes);
        EXPECT_EQ(s.engine.time_scale(), c.completes ? 0.0 : 1.0);
        // The level is 2, so a completion stores 3. A 0 means the key was left unwritten.
        EXPECT_EQ(s.get_int(game::keys_of(c.mode).unlocked), c.completes ? 3 : 0);
        // The accepted row arrives as "animal1", so the second rider must appear and the first
        // must stay hidden; mixing up the two indexes would fail here.
        EXPECT_EQ(riding1.active_self(), c.completes);
        EXPECT_FALSE(riding0.active_self());
        EXPECT_EQ(a.root->active_self(), !c.completes);
        if (c.detect) {
            // The delivery zone logs the tag before or regardless of its decision: the line is
            // expected for the sheep and "Player" rows too, although they complete nothing.
            EXPECT_TRUE(has_line(c.tag));  // the arriving tag goes to the log
        }
    }
}

// The lion's completion comes in two parts: the door, the controls and the animation react in the
// step of the entry, while the panel, the frozen time and the unlock wait for five seconds of
// scaled time.
TEST(Zones, LionDoorClosesAtOnceAndTheLevelCompletesFiveSecondsOfPlayLater) {
    ZoneScene s;
    s.campaign(AnimalMode::Lion, 5);
    s.set_int(game::keys::LUnlockLevels, 5);
    auto& door = s.root("Cage").add<engine::Animator>();
    // The parameter starts out false, so the true seen after the first step has to come from the
    // zone opening the door.
    door.parameters = {{"doorOpen", false, false}};
    Node& controls = s.root("LionControls");
    auto& z = s.zone_node.add<game::DeliveryZone>();
    z.flow = &s.mission_flow();
    z.level_complete = &s.panel;
    z.lion_controls = &controls;
    z.cage_door = &door;
    Animal lion = s.animal_root("Lion", {0, 1, -10});
    // Puts the lion on a different clip beforehand, so that "Idle" after the entry is a real
    // change.
    lion.anim->cross_fade("Walk");
    s.run();
    s.steps(1);
    EXPECT_TRUE(door.get_bool("doorOpen"));  // open for the lion from the start

    s.enter(lion);
    EXPECT_FALSE(door.get_bool("doorOpen"));
    EXPECT_FALSE(controls.active_self());
    EXPECT_EQ(lion.anim->current_clip(), "Idle");
    // Time has to keep running here, unlike in the other campaigns: the wait is counted in play
    // time and would never end at scale 0.
    EXPECT_EQ(s.engine.time_scale(), 1.0);
    EXPECT_FALSE(s.panel.active_self());

    s.play(2.0);
    s.pause();
    s.play(4.0);  // a pause holds the five seconds
    s.resume();
    // With steps of 0.02 s, 2.0 s is 100 steps and 2.94 s is 147, so 4.94 s of the wait have
    // passed and the level must still be open. The next 0.06 s adds the 3 steps that make 250, or
    // 5 s.
    s.play(2.94);
    EXPECT_FALSE(s.panel.active_self());
    EXPECT_EQ(s.get_int(game::keys::LUnlockLevels), 5);
    s.play(0.06);
    EXPECT_TRUE(s.panel.active_self());
    EXPECT_EQ(s.engine.time_scale(), 0.0);
    // Level 5 gives 6, because the delivery zone has no upper bound; the plain zone would have
    // left the lion at 5.
    EXPECT_EQ(s.get_int(game::keys::LUnlockLevels), 6);
}

// The loading point hands play from the animal to the truck in a single step. Each node starts in
// the state opposite to the expected one, so every expectation below proves a change.
TEST(Zones, DogPointLoadsTheAnimalOnceAndTheTruckDrivesOn) {
    ZoneScene s;
    s.campaign(AnimalMode::Dog, 2);
    Node& animal_panel = s.root("AnimalControls");
    Node& truck_panel = s.root("TruckControls", {}, false);
    Node& goal = s.root("NextGoal", {50, 0, 50});
    Node& riding = s.root("TruckCamel", {}, false);
    Node& back1 = s.root("Back1", {}, false);
    Node& back2 = s.root("Back2");
    Node& old_goal = s.root("OldGoal");
    auto& arrow = s.root("Arrow").add<game::ArrowTarget>();
    // The arrow begins on another goal, so that a zone which forgot to redirect it would be
    // noticed.
    arrow._target = &old_goal;
    Node& vehicle_cam = s.root("VehicleCam", {}, false);
    Node& main_cam = s.root("MainCam");
    Node& truck = s.root("Truck", {30, 1, 0});
    auto& truck_rb = truck.add<engine::Rigidbody>();
    // The truck is parked as a kinematic body and must be dynamic after the loading, or it could
    // not be driven by forces.
    truck_rb.is_kinematic = true;
    truck_rb.use_gravity = false;
    auto& z = s.zone_node.add<game::LoadingPoint>();
    z.animal_controls = &animal_panel;
    z.truck_controls = &truck_panel;
    z.next_goal = &goal;
    z.rider = &riding;
    z.truck_back = &back1;
    z.animal_back = &back2;
    z.pointer = &arrow;
    z.driving_camera = &vehicle_cam;
    z.follow_camera = &main_cam;
    z.truck = &truck;
    Animal camel = s.animal_root("Camel", {0, 1, -10});
    Animal other = s.animal_root("Other", {0, 1, 10});
    s.run();
    s.steps(1);

    s.enter(camel);
    EXPECT_TRUE(vehicle_cam.active_self());
    EXPECT_FALSE(truck_rb.is_kinematic);
    EXPECT_FALSE(camel.root->active_self());
    EXPECT_FALSE(animal_panel.active_self());
    EXPECT_TRUE(truck_panel.active_self());
    EXPECT_EQ(arrow._target.try_get(), &goal);
    EXPECT_TRUE(riding.active_self());
    EXPECT_TRUE(back1.active_self());
    EXPECT_FALSE(back2.active_self());
    EXPECT_FALSE(main_cam.active_self());
    // The zone switches off its own node. This is what makes the loading happen once: an inactive
    // trigger no longer reports the second animal.
    EXPECT_FALSE(s.zone_node.active_self());

    // Hidden by hand so that a second loading would betray itself by showing the panel again.
    truck_panel.set_active(false);
    s.enter(other);  // the same spot a second time: nothing happens
    EXPECT_TRUE(other.root->active_self());
    EXPECT_FALSE(truck_panel.active_self());
}

// The herd pen with a truck whose script holds the driving nodes.
struct Pen : ZoneScene {
    // The members depend on their order: the truck node comes first, then the components added to
    // it, and the pen goes on the zone node that the base class has already built. The constructor
    // body then links them, so a test only has to add animals and set the level and herd size.
    Node& truck = root("Truck", {40, 1, 0});
    engine::Rigidbody& truck_rb = truck.add<engine::Rigidbody>();
    game::MissionTruck& script = with_mission(truck.add<game::MissionTruck>());
    Node& vehicle_cam = root("VehicleCam", {}, false);
    Node& main_cam = root("MainCam");
    Node& back = root("Back");
    Node& animal_panel = root("AnimalPanel");
    Node& truck_panel = root("TruckControls", {}, false);
    Node& arrows = root("Arrows", {}, false);
    engine::MeshRenderer& marker = zone_node.add<engine::MeshRenderer>();
    game::HerdPen& pen = zone_node.add<game::HerdPen>();
    // The herd mission the pen counts into, not started: only its counters and level are used.
    game::HerdMission& herd = root("GameManager", {}, false).add<game::HerdMission>();
    std::vector<Node*> destinations;

    Pen() {
        truck_rb.is_kinematic = true;
        truck_rb.use_gravity = false;
        script.driving_camera = &vehicle_cam;
        script.follow_camera = &main_cam;
        script.animal_back = &back;
        script.animal_controls = &animal_panel;
        script.truck_controls = &truck_panel;
        pen.truck = &script;
        pen.herd = &herd;
        herd.flow = &mission_flow();
        pen.next_arrows = &arrows;
        // Names run from 1 to 10 but the list starts at 0, so level n belongs to destinations[n -
        // 1]. The pen receives the same nodes in the same order, and all begin hidden.
        for (int i = 1; i <= 10; ++i) {
            destinations.push_back(&root("Destination" + std::to_string(i), {}, false));
            pen.next_destinations.items().emplace_back(destinations.back());
        }
    }
    // True only when all six parts of the handover are done. A false therefore shows that the
    // handover is incomplete, not that none of it has happened.
    bool truck_has_control() const {
        return vehicle_cam.active_self() && !main_cam.active_self() && !back.active_self() &&
               !animal_panel.active_self() && truck_panel.active_self() && !truck_rb.is_kinematic;
    }
};

// Follows a herd of three through the pen. The first two animals show the arrows for the next one;
// the third ends the walk, returns the truck and shows the destination of the level instead.
TEST(Zones, HerdPenCountsThreeAnimalsOnceEachAndGivesTheTruckBackAtTheThird) {
    Pen s;
    s.set_int(game::keys::LeveNo, 2);
    Animal a0 = s.animal_root("Sheep0", {0, 1, -10});
    Animal a1 = s.animal_root("Sheep1", {0, 1, -20});
    Animal a2 = s.animal_root("Sheep2", {0, 1, -30}, "animal1", true);  // collider on a grandchild
    s.run();
    // The counters live in app_run() and not in the scene, so the test sets its own starting
    // values. The herd size of 3 decides which arrival is the last.
    game::app_run().herd_counted = 0;
    game::app_run().herd_walking = 0;
    game::app_run().herd_size = 3;
    s.steps(1);

    s.enter(a0);
    EXPECT_EQ(game::app_run().herd_counted, 1);
    // herd_walking rises together with herd_counted only while animals remain: the pairs are 1 and
    // 1, 2 and 2, then 3 and 2.
    EXPECT_EQ(game::app_run().herd_walking, 1);
    EXPECT_TRUE(s.arrows.active_self());
    EXPECT_FALSE(s.marker.enabled());
    // The counted animal becomes a child of the pen and is shut down: controller off, body
    // kinematic, collider untagged and disabled.
    EXPECT_EQ(a0.root->parent(), &s.zone_node);
    EXPECT_FALSE(a0.walker->enabled());
    EXPECT_EQ(a0.anim->current_clip(), "Idle");
    EXPECT_TRUE(a0.rb->is_kinematic);
    EXPECT_EQ(a0.body->tag(), "Untagged");
    EXPECT_FALSE(a0.collider->enabled());
    EXPECT_TRUE(has_line("1"));
    EXPECT_FALSE(s.truck_has_control());

    // The same animal cannot be counted again, by physics or by a repeated message.
    a0.root->set_parent(nullptr);
    // Taken out of the pen and brought back, with several steps each way, so physics has a full
    // chance to report a fresh entry.
    a0.rb->move_position({0, 1, -10});
    s.steps(3);
    a0.rb->move_position(s.zone_node.position());
    s.steps(3);
    // Delivers the message directly, without needing an overlap, so the disabled collider alone
    // cannot explain why the count stays at 1.
    s.engine.send_trigger(s.zone_node, engine::Engine::Message::TriggerEnter, *a0.collider);
    EXPECT_EQ(game::app_run().herd_counted, 1);
    EXPECT_EQ(game::app_run().herd_walking, 1);

    // Hides the arrows so that the second animal has to show them again.
    s.arrows.set_active(false);
    s.enter(a1);
    EXPECT_EQ(game::app_run().herd_counted, 2);
    EXPECT_EQ(game::app_run().herd_walking, 2);
    EXPECT_TRUE(s.arrows.active_self());
    EXPECT_FALSE(s.truck_has_control());

    s.arrows.set_active(false);
    s.enter(a2);
    EXPECT_EQ(game::app_run().herd_counted, 3);
    EXPECT_EQ(game::app_run().herd_walking, 2);
    EXPECT_EQ(a2.root->parent(), &s.zone_node);  // the grandparent of the collider
    EXPECT_FALSE(a2.walker->enabled());
    EXPECT_TRUE(s.truck_has_control());
    // The last animal replaces the pen's pointer to the arrows with the level's destination:
    // LeveNo 2 selects index 1. That is why the arrows hidden above stay hidden.
    EXPECT_EQ(s.pen.next_arrows.try_get(), s.destinations[1]);  // LeveNo 2
    EXPECT_TRUE(s.destinations[1]->active_self());
    EXPECT_FALSE(s.arrows.active_self());
    EXPECT_TRUE(has_line("3"));
    EXPECT_EQ(engine::Log::error_count(), 0);
}

TEST(Zones, CompletedHerdShowsTheLevelsNextDestinationOnlyForLevelsOneToTen) {
    // Both ends of the valid range and the values just outside them.
    for (int level : {0, 1, 10, 11}) {
        SCOPED_TRACE(::testing::Message() << "LeveNo " << level);
        Pen s;
        s.set_int(game::keys::LeveNo, level);
        Animal a = s.animal_root("Sheep", {0, 1, -10});
        s.run();
        // With a herd of one, the first arrival is also the last, so the truck is returned at once
        // and herd_walking stays at 0.
        game::app_run().herd_size = 1;
        s.steps(1);
        s.enter(a);
        EXPECT_TRUE(s.truck_has_control());
        EXPECT_EQ(game::app_run().herd_walking, 0);
        // Level 1 selects index 0 and level 10 index 9. For 0 and 11 there is no entry, so the pen
        // keeps its ordinary arrows and shows those.
        Node* shown = level >= 1 && level <= 10 ? s.destinations[static_cast<std::size_t>(level - 1)] : &s.arrows;
        EXPECT_EQ(s.pen.next_arrows.try_get(), shown);
        EXPECT_TRUE(shown->active_self());
    }
}

// Content wires the zones, the truck, the walking controller and the traffic sensor by name.
TEST(Zones, SceneFileWiresTheScriptsByNameAndTheLoadingPointWorks) {
    test::WalkScene s;
    s.campaign(AnimalMode::Dog, 2);
    std::vector<std::string> problems;
    auto scene = engine::SceneLoader("content").load_file("tests/game/missions/fixtures/mission_wiring.json",
                                                          "Gameplay", 0, &problems);
    // An assertion and not an expectation, because everything below needs the loaded scene. The
    // first reported problem is printed as the reason.
    ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
    s.engine.run_scene(std::move(scene));
    Node& camel = *s.engine.find("Camel");
    auto& truck = s.engine.find("Truck")->get<game::MissionTruck>();
    EXPECT_EQ(truck.animal_controls.try_get(), s.engine.find("Canvas")->find_child("DogPanel"));
    EXPECT_EQ(s.engine.find("Pen")->get<game::HerdPen>().truck.try_get(), &truck);
    // One tire proves that the list in the scene file was resolved into the sensor and not left
    // empty.
    EXPECT_EQ(s.engine.find("Sensor")->get<game::TrafficSensor>()._tires.size(), 1u);
    auto* walker = camel.find<game::WalkingAnimal>();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->type_name(), "Human_Controller2");
    s.steps(1);
    // Checked after a step, so the controller has had its start; its Person must be the animation
    // found on the same animal.
    EXPECT_EQ(walker->Person.try_get(), camel.find<engine::Animation>());

    camel.get<engine::Rigidbody>().move_position({0, 1, 0});  // into the loading point
    s.steps(1);
    EXPECT_FALSE(camel.active_self());
    // A loading point that has been used is inactive, and find() no longer returns it.
    EXPECT_FALSE(s.engine.find("LoadPoint"));
    EXPECT_EQ(s.engine.find("Arrow")->get<game::ArrowTarget>()._target.try_get(), s.engine.find("NextGoal"));
    EXPECT_FALSE(truck.node().get<engine::Rigidbody>().is_kinematic);
    EXPECT_EQ(engine::Log::error_count(), 0);
}

}  // namespace
