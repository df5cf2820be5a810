// PathMover and HeliController.
#include "Sim.h"

#include "engine/core/Registry.h"
#include "engine/vehicles/HeliController.h"
#include "engine/physics/PathMover.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

using namespace engine;
using test::Sim;

namespace {

constexpr float kNear = 0.02f;

TEST(PathMover, PausedAndResumedGoesOnFromWhereItStopped) {
    // Both variants must reach the same numbers: with a kinematic body the movement goes through
    // physics, without one only the node is moved.
    for (const bool with_body : {false, true}) {
        SCOPED_TRACE(with_body ? "kinematic body" : "plain node");
        Sim s;
        Node& car = s.root("Car");
        Node& a = s.root("A", {0, 0, 10});
        Node& b = s.root("B", {10, 0, 10});
        auto& mover = car.add<PathMover>();
        mover.waypoints.items() = {&a, &b};
        mover.speed = 5;
        if (with_body) {
            Sim::box(car, {1, 1, 2});
            car.add<Rigidbody>().is_kinematic = true;
        }
        s.run();
        s.seconds(2.5);  // 10 m to A, then 2.5 m toward B
        EXPECT_NEAR(car.position().x, 2.5f, kNear);
        EXPECT_NEAR(car.position().z, 10.0f, kNear);
        EXPECT_TRUE(Registry::call(mover, "pause"));
        s.seconds(1);
        // A second has been stepped while paused, so an unchanged x shows that the mover covers no
        // ground and saves up no distance for later.
        EXPECT_NEAR(car.position().x, 2.5f, kNear);
        EXPECT_TRUE(Registry::call(mover, "resume"));
        s.seconds(1);
        // One second at 5 m/s adds 5 m to the 2.5 m already covered on the leg from A to B, which
        // gives 7.5.
        EXPECT_NEAR(car.position().x, 7.5f, kNear);
        EXPECT_NEAR(car.position().z, 10.0f, kNear);
        // Facing along the leg, upright.
        EXPECT_NEAR(car.forward().x, 1.0f, 1e-4f);
        EXPECT_NEAR(car.up().y, 1.0f, 1e-4f);
        // The loop goes from B back to A.
        s.seconds(1.5);
        // The 7.5 m covered in 1.5 s are 2.5 m up to B and 5 m back, so the car is near x = 5 with
        // A, index 0, as its target again.
        EXPECT_EQ(mover.target_index(), 0);
        EXPECT_LT(car.position().x, 10.0f);
        EXPECT_NEAR(car.forward().x, -1.0f, 1e-3f);
    }
}

TEST(PathMover, PointsWithoutLoopEndAtTheLastAndNeverTilt) {
    Sim s;
    Node& n = s.root("Lift");
    auto& mover = n.add<PathMover>();
    mover.points = {{0, 5, 5}, {0, 5, 10}};
    mover.speed = 10;
    mover.loop = false;
    s.run();
    // The path is about 7.07 m to the first point and 5 m to the second, roughly 1.2 s at 10 m/s,
    // so three seconds leave ample time to finish.
    s.seconds(3);
    EXPECT_TRUE(mover.finished());
    EXPECT_NEAR(glm::distance(n.position(), glm::vec3(0, 5, 10)), 0.0f, 1e-4f);
    EXPECT_NEAR(n.up().y, 1.0f, 1e-5f);  // climbing did not pitch it
}

TEST(PathMover, AKinematicCarPushesWhatIsInItsWay) {
    Sim s;
    s.ground();
    Node& car = s.root("Car", {0, 0.75f, 0});
    Sim::box(car, {2, 1.5f, 4});
    car.add<Rigidbody>().is_kinematic = true;
    auto& mover = car.add<PathMover>();
    mover.points = {{0, 0.75f, 30}};
    mover.speed = 4;
    Node& crate = s.root("Crate", {0, 0.5f, 6});
    Sim::box(crate, {1, 1, 1});
    crate.add<Rigidbody>();
    s.run();
    s.seconds(3);
    // The car covers 12 m and ends near z = 12, well past the crate's start at 6. Half lengths of
    // 2 and 0.5 put touching centres 2.5 m apart, and 2.4 allows for a little overlap.
    EXPECT_GT(crate.position().z, car.position().z + 2.4f);
}

// The Sim base is built first, so root() and child() already work in these initializers. They run
// in declaration order, which is why heli stands before hook, rb and ctl.
struct Heli : Sim {
    Node& heli = root("Heli", {0, 10, 0});
    Node& hook = child(heli, "Hook", {0, -3, 0});
    Node& sheep = root("Sheep", {6, 0.5f, 0});
    Rigidbody& rb = heli.add<Rigidbody>();
    HeliController& ctl = heli.add<HeliController>();

    Heli() {
        box(heli, {2, 2, 5});
        ctl.load_point = &hook;
        ground();
        box(sheep, {1, 1, 1});
        sheep.add<Rigidbody>();
        // Comes last because run() hands the scene over to the engine, and everything above should
        // be in it by then.
        run();
    }
};

TEST(Heli, HoversClimbsTurnsAndFliesForward) {
    Heli h;
    h.seconds(2);
    // Without any input the controller has to cancel gravity, since two seconds of free fall would
    // cost almost 20 m.
    EXPECT_NEAR(h.heli.position().y, 10.0f, 0.1f);
    // An override holds until it is set again, so each phase puts its axis back to 0 before the
    // next one begins.
    h.input().set_axis_override("Lift", 1);
    h.seconds(2);
    EXPECT_GT(h.heli.position().y, 14.0f);
    h.input().set_axis_override("Lift", 0);
    h.input().set_axis_override("Horizontal", 1);
    h.seconds(1);
    EXPECT_GT(h.heli.forward().x, 0.9f);  // 90 degrees to the right
    h.input().set_axis_override("Horizontal", 0);
    h.input().set_axis_override("Vertical", 1);
    const float x = h.heli.position().x;
    h.seconds(3);
    EXPECT_GT(h.heli.position().x, x + 15.0f);
    EXPECT_LT(h.heli.forward().y, -0.1f);  // nose down
    h.input().set_axis_override("Vertical", 0);
    h.seconds(4);
    EXPECT_LT(glm::length(h.rb.velocity()), 1.0f);
    EXPECT_GT(h.heli.forward().y, -0.05f);
}

TEST(Heli, CarriesTheLoadAtTheHookAndReleasesItWhereItIs) {
    Heli h;
    h.steps(5);
    h.ctl.attach_load(h.sheep);
    EXPECT_EQ(h.sheep.parent(), &h.hook);
    h.input().set_axis_override("Vertical", 1);
    h.seconds(2);
    // The sheep started 6 m to the side on the ground, so this shows both that it was brought to
    // the hook and that it keeps up in flight.
    EXPECT_LT(glm::distance(h.sheep.position(), h.hook.position()), 1e-4f);
    EXPECT_GT(h.sheep.position().z, 5.0f);
    h.input().set_axis_override("Vertical", 0);
    // Taken before the release and compared with no step in between, so any difference would come
    // from the change of parent and not from falling.
    const glm::vec3 dropped = h.sheep.position();
    EXPECT_TRUE(Registry::call(h.ctl, "release_load"));
    EXPECT_EQ(h.sheep.parent(), nullptr);
    EXPECT_EQ(h.ctl.load(), nullptr);
    EXPECT_LT(glm::distance(h.sheep.position(), dropped), 1e-4f);
    EXPECT_FALSE(h.sheep.get<Rigidbody>().is_kinematic);
    h.seconds(3);
    EXPECT_NEAR(h.sheep.position().y, 0.5f, 0.05f);  // it fell to the ground
}

}  // namespace
