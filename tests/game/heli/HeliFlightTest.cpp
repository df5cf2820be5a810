// The flying helpers: the airspace that keeps a new player on the map, the arrow's first
// goal, the height readout.
#include "HeliFixture.h"

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/fx/ArrowTarget.h"
#include "game/heli/HeliFlightHelpers.h"

#include <gtest/gtest.h>

namespace {

// A helicopter at a chosen spot under a ceiling of 30 and inside a radius of 100. Each airspace
// test puts it past one of the two limits and keeps it within the other, so a change of velocity
// can come from that limit alone.
struct Flight : test::HeliFixture {
    engine::Node* heli = nullptr;
    engine::Rigidbody* body = nullptr;
    game::HeliAirspace* airspace = nullptr;
    explicit Flight(glm::vec3 at) {
        heli = &node("Helicopter");
        heli->local_position = at;
        body = &heli->add<engine::Rigidbody>();
        // With gravity off the helicopter does not sink in the frame that runs before the
        // measurements, so it is still at the height the test gave it.
        body->use_gravity = false;
        heli->add<engine::BoxCollider>();
        airspace = &heli->add<game::HeliAirspace>();
        airspace->ceiling = 30.0f;
        airspace->radius = 100.0f;
    }
    // Sets the velocity, calls the airspace's fixed step by hand and reads back what it left. No
    // physics step comes between, so the difference is the airspace's work alone. The velocity is
    // overwritten on each call, so several calls in one test do not build on each other.
    glm::vec3 velocity_after_a_step(glm::vec3 v) {
        body->set_velocity(v);
        airspace->fixed_update();
        return body->velocity();
    }
};

TEST(HeliAirspace, AboveTheCeilingTheClimbIsTakenAwayButSinkingStays) {
    // Height 32 is 2 over the ceiling of 30, and x and z are 0, far from the edge. A climb of 4
    // must drop to 0 while the sideways 3 stays.
    Flight f(glm::vec3(0, 32, 0));
    f.run();
    f.frames(1);
    EXPECT_NEAR(f.velocity_after_a_step({3, 4, 0}).y, 0.0f, 1e-4f);
    EXPECT_NEAR(f.velocity_after_a_step({3, 4, 0}).x, 3.0f, 1e-4f);
    EXPECT_NEAR(f.velocity_after_a_step({0, -2, 0}).y, -2.0f, 1e-4f);
}

TEST(HeliAirspace, BeyondTheEdgeOnlyTheOutwardPartOfTheFlightFades) {
    // 120 along x is 20 past the radius of 100, which makes +x the outward direction. Of the
    // velocity (5, 0, 2) the outward 5 goes and the 2 along the edge stays.
    Flight f(glm::vec3(120, 10, 0));
    f.run();
    f.frames(1);
    const glm::vec3 out = f.velocity_after_a_step({5, 0, 2});
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.z, 2.0f, 1e-4f);
    EXPECT_NEAR(f.velocity_after_a_step({-5, 0, 0}).x, -5.0f, 1e-4f);  // flying back in is free
}

TEST(HeliArrowGoal, PointsTheSharedArrowAtItsGoalOnce) {
    test::HeliFixture f;
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    engine::Node& animal = f.node("Animal");
    f.node("Level1").add<game::HeliArrowGoal>().goal = &animal;
    f.run();
    f.frames(1);
    EXPECT_EQ(arrow._target.try_get(), &animal);
    engine::Node& other = f.node("DropOff");
    // The target is moved by hand and two more frames run. A helper that wrote its goal every
    // frame would have put the arrow back on the animal by then.
    arrow._target = &other;
    f.frames(2);
    EXPECT_EQ(arrow._target.try_get(), &other);  // later goals belong to the pick-up
}

// The load is a child of the helicopter, so its world position is (5+1, 12-5, -3) = (6, 7, -3).
// The spot takes x and z from there and its height from the ground value, 0.1.
TEST(HeliGroundSpot, MarksTheGroundBelowTheLoadWhileCarriedElseBelowTheHelicopter) {
    test::HeliFixture f;
    engine::Node& heli = f.node("Helicopter");
    heli.local_position = glm::vec3(5, 12, -3);
    engine::Node& load = heli.add_child(std::make_unique<engine::Node>("Load"));
    load.local_position = glm::vec3(1, -5, 0);
    // An inactive load means nothing is carried. Switching it on is all the test does to pick it
    // up.
    load.set_active(false);
    engine::Node& spot = f.node("Spot");
    auto& ground = f.node("Hud").add<game::HeliGroundSpot>();
    ground.helicopter = &heli;
    ground.loads.items().emplace_back(&load);
    ground.spot = &spot;
    ground.ground = 0.1f;
    f.run();
    f.frames(1);
    EXPECT_NEAR(glm::distance(spot.position(), glm::vec3(5, 0.1f, -3)), 0.0f, 1e-4f);
    load.set_active(true);
    f.frames(1);
    EXPECT_NEAR(glm::distance(spot.position(), glm::vec3(6, 0.1f, -3)), 0.0f, 1e-4f);
}

// The load hangs 4 below the helicopter: 12.4 reads as 12, and 12.4 - 4 = 8.4 reads as 8 once the
// load is active.
TEST(HeliAltimeter, ShowsTheLoadsHeightWhileCarriedElseTheHelicopters) {
    test::HeliFixture f;
    engine::Node& heli = f.node("Helicopter");
    heli.local_position = glm::vec3(0, 12.4f, 0);
    engine::Node& load = heli.add_child(std::make_unique<engine::Node>("Load"));
    load.local_position = glm::vec3(0, -4, 0);
    load.set_active(false);
    auto& text = f.label("Altitude");
    auto& alt = f.node("Hud").add<game::HeliAltimeter>();
    alt.helicopter = &heli;
    alt.loads.items().emplace_back(&load);
    alt.label = &text;
    f.run();
    f.frames(1);
    EXPECT_EQ(text.text, "ALT 12 m");
    load.set_active(true);
    f.frames(1);
    EXPECT_EQ(text.text, "ALT 8 m");
}

}  // namespace

namespace {

TEST(HeliAltimeter, KeepsTheLastHeightOnceTheGameStandsStill) {
    // The drop-off hides the load and stops the game: the panel shows the height it was set down at.
    test::HeliFixture f;
    engine::Node& heli = f.node("Helicopter");
    heli.local_position = glm::vec3(0, 9.0f, 0);
    engine::Node& load = heli.add_child(std::make_unique<engine::Node>("Load"));
    // The load is active from the start, at 9 - 5.6 = 3.4, shown as 3. If the readout went on
    // after the load is hidden, it would switch to the helicopter's own 9.
    load.local_position = glm::vec3(0, -5.6f, 0);
    auto& text = f.label("Altitude");
    auto& alt = f.node("Hud").add<game::HeliAltimeter>();
    alt.helicopter = &heli;
    alt.loads.items().emplace_back(&load);
    alt.label = &text;
    f.run();
    f.frames(1);
    EXPECT_EQ(text.text, "ALT 3 m");
    // The scale goes to zero before the load is hidden, so no frame runs with the load gone and
    // time still moving.
    engine::Time::set_time_scale(0);
    load.set_active(false);
    f.frames(1);
    EXPECT_EQ(text.text, "ALT 3 m");
    // The scale is set by a static call and does not belong to the fixture, so the test puts it
    // back before it ends.
    engine::Time::set_time_scale(1);
}

// Every frame the readout is the height of that frame, measured from the helicopter's skids,
// so it reads 0 on the pad.
TEST(HeliAltimeter, ReadsTheHeightOfEachFrameFromTheSkids) {
    test::HeliFixture f;
    engine::Node& heli = f.node("Helicopter");
    auto& text = f.label("Altitude");
    auto& alt = f.node("Hud").add<game::HeliAltimeter>();
    alt.helicopter = &heli;
    alt.label = &text;
    alt.skids = 1.3f;
    f.run();
    struct Case {
        float node_height;
        const char* shown;
    };
    // The height less 1.3 for the skids is rounded to the nearest metre, not cut off: 20 - 1.3 =
    // 18.7 shows 19, while 9.6 - 1.3 = 8.3 shows 8. The last case, 1 - 1.3 = -0.3, must read 0
    // without a minus sign. The heights go down and up again, so a readout that held on to an
    // earlier value would fail.
    for (const Case& c : {Case{20.0f, "ALT 19 m"}, Case{9.6f, "ALT 8 m"}, Case{4.2f, "ALT 3 m"}, Case{1.45f, "ALT 0 m"},
                          Case{6.0f, "ALT 5 m"}, Case{1.0f, "ALT 0 m"}}) {
        heli.local_position = glm::vec3(0, c.node_height, 0);
        f.frames(1);
        EXPECT_EQ(text.text, c.shown) << c.node_height;
    }
}

// Both distances are whole numbers on the ground plane: (30, 40) gives 50 and (-60, 80) gives 100.
// With the helicopter's height of 20 counted in they would come to about 54 and 102, so the test
// tells the two ways of measuring apart.
TEST(HeliDistance, ShowsTheWayToTheAnimalThenToTheDropOff) {
    test::HeliFixture f;
    engine::Node& heli = f.node("Helicopter");
    heli.local_position = glm::vec3(0, 20, 0);
    engine::Node& load = heli.add_child(std::make_unique<engine::Node>("Load"));
    load.set_active(false);
    engine::Node& animal = f.node("Animal");
    animal.local_position = glm::vec3(30, 0, 40);
    engine::Node& drop = f.node("DropOff");
    drop.local_position = glm::vec3(-60, 0, 80);
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &animal;
    auto& text = f.label("Distance");
    auto& readout = f.node("Hud").add<game::HeliDistance>();
    readout.helicopter = &heli;
    readout.loads.items().emplace_back(&load);
    readout.label = &text;
    f.run();
    f.frames(1);
    EXPECT_EQ(text.text, "ANIMAL 50 m");  // on the ground plane: the height does not count
    // Load and arrow change together before the next frame, as the readout's word and its distance
    // are both expected to change.
    load.set_active(true);
    arrow._target = &drop;
    f.frames(1);
    EXPECT_EQ(text.text, "DROP-OFF 100 m");
}

}  // namespace
