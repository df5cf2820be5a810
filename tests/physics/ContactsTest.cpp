// Trigger and collision messages: which pairs touch, enter / stay / exit, who receives them.
#include "Sim.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PathMover.h"
#include "engine/physics/SphereCollider.h"
#include "engine/vehicles/VehicleController.h"
#include "engine/scene/SceneLoader.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using test::Recorder;
using test::Sim;

namespace {

// A kinematic truck box and a static trigger bay, each with a recorder.
struct Bay : Sim {
    // These initialisers call root from the Sim base, which is fully built before the members are.
    // The pointers below are filled in by the constructor.
    Node& bay = root("Bay");
    Node& truck = root("Truck");
    Rigidbody* rb = nullptr;
    BoxCollider* truck_box = nullptr;
    BoxCollider* bay_box = nullptr;
    Recorder* at_bay = nullptr;
    Recorder* at_truck = nullptr;

    explicit Bay(glm::vec3 truck_at) {
        // The bay reaches 5 along z from the origin and the truck's box 2 from its centre, so they
        // overlap while the truck's z lies within 7 of the bay's.
        bay_box = &box(bay, {6, 4, 10}, true);
        at_bay = &bay.add<Recorder>();
        truck.local_position = truck_at;
        truck_box = &box(truck, {2, 2, 4});
        rb = &truck.add<Rigidbody>();
        rb->is_kinematic = true;
        at_truck = &truck.add<Recorder>();
        // The truck's script is switched off; its messages must arrive all the same.
        at_truck->set_enabled(false);
        // Comes last, so that the scene starts with both nodes and all their components in place.
        run();
    }
};

// The first step of an overlap sends enter and no stay; each later step sends exactly one stay to
// both sides, even though nothing moves.
TEST(Contacts, KinematicBodyAtRestInTriggerStaysEveryStepAndEntersAndExitsOnce) {
    Bay s({0, 1, 0});
    s.steps(1);
    EXPECT_EQ(s.at_truck->log, std::vector<std::string>{"enter Bay"});
    EXPECT_EQ(s.at_bay->log, std::vector<std::string>{"enter Truck"});
    for (int i = 1; i <= 300; ++i) {
        s.steps(1);
        // An assert and not an expect, so a miscount stops the loop instead of failing for all the
        // steps that follow.
        ASSERT_EQ(s.at_truck->count("stay"), i) << "step " << i;
        ASSERT_EQ(s.at_bay->count("stay"), i) << "step " << i;
    }
    s.rb->move_position({0, 1, -30});
    s.steps(20);
    // Back inside for a single step: that step gives the second enter, and the next one already
    // finds the truck outside. So the stay count remains at 300.
    s.rb->move_position({0, 1, 1});
    s.steps(1);
    s.rb->move_position({0, 1, 30});
    s.steps(20);
    for (Recorder* r : {s.at_truck, s.at_bay}) {
        EXPECT_EQ(r->count("enter"), 2);
        EXPECT_EQ(r->count("exit"), 2);
        EXPECT_EQ(r->count("stay"), 300);
    }
    EXPECT_EQ(s.at_truck->log.back(), "exit Bay");
    // The pair must also be forgotten inside the physics world, not only reported as over.
    EXPECT_EQ(s.physics().touching_pair_count(), 0u);
}

// Messages go out during the act itself, not in the next step. A node that was deactivated gets no
// exit of its own, while one that only lost its collider does, because it is still active.
TEST(Contacts, SwitchingOffEitherSideSendsTheExitsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Bay&)> act;
        std::vector<std::string> bay_after;    // messages the bay gets from the act on
        std::vector<std::string> truck_after;  // and the truck
    };
    const std::vector<Case> cases = {
        {"truck collider disabled", [](Bay& s) { s.truck_box->set_enabled(false); }, {"exit Truck"}, {"exit Bay"}},
        {"truck node deactivated", [](Bay& s) { s.truck.set_active(false); }, {"exit Truck"}, {}},
        {"bay collider disabled", [](Bay& s) { s.bay_box->set_enabled(false); }, {"exit Truck"}, {"exit Bay"}},
        {"truck node deactivated and back",
         [](Bay& s) {
             s.truck.set_active(false);
             // Off and on again with no step between still ends the old contact and starts a new
             // one. The truck was inactive when the exit went out, so it hears only the enter.
             s.truck.set_active(true);
         },
         {"exit Truck", "enter Truck"},
         {"enter Bay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bay s({0, 1, 0});
        s.steps(3);
        // Drops the enter and stays of the first three steps, leaving what the act causes.
        s.at_bay->log.clear();
        s.at_truck->log.clear();
        c.act(s);
        // Before any further step: the exits are already out.
        ASSERT_FALSE(c.bay_after.empty());
        EXPECT_EQ(s.at_bay->log.front(), c.bay_after.front());
        s.steps(1);
        EXPECT_EQ(s.at_bay->log, c.bay_after);
        EXPECT_EQ(s.at_truck->log, c.truck_after);
        s.steps(5);
        // The next steps must not report the same exit again from the physics side.
        EXPECT_EQ(s.at_bay->count("exit"), 1);
    }
}

// Unlike deactivation, destroy lets the node live until the frame ends, so the physics step of
// that frame still sees the truck in the bay.
TEST(Contacts, DestroyingANodeSendsExitToTheOtherSideAtTheEndOfTheFrame) {
    Bay s({0, 1, 0});
    s.steps(3);
    s.at_bay->log.clear();
    s.truck.destroy();
    s.steps(1);  // the stay of this frame's step, then the exit when the truck goes
    EXPECT_EQ(s.at_bay->log, (std::vector<std::string>{"stay Truck", "exit Truck"}));
    s.steps(5);
    EXPECT_EQ(s.at_bay->log.size(), 2u);
    // The bay's own box is the one that remains.
    EXPECT_EQ(s.physics().collider_count(), 1u);
}

// The zone outlives the scene change and the body does not. A scene ending is not the body leaving
// the zone, so the pair is dropped silently; otherwise persistent triggers would react to each
// scene change.
TEST(Contacts, EndingTheSceneSendsNoExitToAPersistentTrigger) {
    Sim s;
    Node& zone = s.root("Zone");
    Sim::box(zone, {4, 4, 4}, true);
    auto& rec = zone.add<Recorder>();
    zone.mark_persistent();
    Node& body = s.root("Body", {0, 0, 0});
    Sim::box(body, {1, 1, 1});
    body.add<Rigidbody>().is_kinematic = true;
    s.run();
    s.steps(2);
    ASSERT_EQ(rec.log, (std::vector<std::string>{"enter Body", "stay Body"}));
    s.engine.run_scene(std::make_unique<Scene>("Next"));
    s.steps(3);
    EXPECT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(s.physics().touching_pair_count(), 0u);
}

// The other side is named by the node with the Rigidbody, so the ground hears of Ball and its tag,
// not of Shape. On the ball's side both the body node and the collider's node get the message.
// Resting on the ground for the remaining seconds adds no further hit.
TEST(Contacts, CollisionEnterNamesTheOtherBodyNodeAndItsTagOnce) {
    Sim s;
    Node& ground = s.ground("Road");
    auto& at_ground = ground.add<Recorder>();
    Node& ball = s.root("Ball", {0, 3, 0});
    ball.set_tag("Player");
    ball.add<Rigidbody>();
    auto& at_ball = ball.add<Recorder>();
    Node& shape = Sim::child(ball, "Shape");  // the collider sits on a child of the body
    shape.add<SphereCollider>().radius = 0.5f;
    auto& at_shape = shape.add<Recorder>();
    s.run();
    s.seconds(4);
    EXPECT_EQ(at_ball.log, std::vector<std::string>{"hit Ground(Road)"});
    EXPECT_EQ(at_shape.log, std::vector<std::string>{"hit Ground(Road)"});
    EXPECT_EQ(at_ground.log, std::vector<std::string>{"hit Ball(Player)"});
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
}

TEST(Contacts, CollisionCarriesPointAndApproachVelocity) {
    struct Probe : Behaviour {
        std::vector<Collision> hits;
        // Stores a copy, so the values can be checked after the callback has returned.
        void on_collision_enter(Collision& c) override { hits.push_back(c); }
    };
    Sim s;
    s.ground();
    Node& ball = s.root("Ball", {2, 1.5f, 0});
    ball.add<Rigidbody>();
    ball.add<SphereCollider>().radius = 0.5f;
    auto& probe = ball.add<Probe>();
    s.run();
    s.seconds(2);
    ASSERT_EQ(probe.hits.size(), 1u);
    const Collision& c = probe.hits[0];
    // The ground has no Rigidbody, so there is none to hand over; scripts reading this field have
    // to allow for null.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_TRUE(c.compare_tag("Untagged"));
    EXPECT_NEAR(c.point.x, 2.0f, 0.05f);
    EXPECT_NEAR(c.point.y, 0.0f, 0.05f);
    // It is the speed on approach; taken after the impact it would be close to zero.
    EXPECT_LT(c.relative_velocity.y, -3.0f);  // falling about 1 m: ~4.4 m/s downward
}

TEST(Contacts, KinematicOrStaticSolidsAgainstStaticSendNoCollision) {
    Sim s;
    auto& at_ground = s.ground().add<Recorder>();
    Node& parked = s.root("Parked", {0, 0.5f, 0});
    // Half of 1.2 is 0.6, so from y = 0.5 the box reaches 0.1 into the ground. The shapes do
    // overlap, which makes the silence a rule about the kinds of body and not a lack of contact.
    Sim::box(parked, {2, 1.2f, 2});
    parked.add<Rigidbody>().is_kinematic = true;
    auto& at_parked = parked.add<Recorder>();
    s.run();
    s.seconds(1);
    EXPECT_TRUE(at_ground.log.empty());
    EXPECT_TRUE(at_parked.log.empty());
}

TEST(Contacts, DynamicBodyRestingInTriggerKeepsStaying) {
    Sim s;
    s.ground();
    Node& zone = s.root("Pen", {0, 1, 0});
    Sim::box(zone, {6, 2, 6}, true);
    auto& at_zone = zone.add<Recorder>();
    Node& crate = s.root("Crate", {0, 0.6f, 0});
    Sim::box(crate, {1, 1, 1});
    crate.add<Rigidbody>();
    s.run();
    s.seconds(6);  // far past the time Bullet would put a resting body to sleep
    // Counted from here, since the number of stays before depends on when the first overlap was
    // seen. From now on each step must add exactly one.
    const int before = at_zone.count("stay");
    for (int i = 1; i <= 50; ++i) {
        s.steps(1);
        ASSERT_EQ(at_zone.count("stay"), before + i);
    }
    EXPECT_EQ(at_zone.count("enter"), 1);
    EXPECT_EQ(at_zone.count("exit"), 0);
}

// Neither the car nor its sensor has a Rigidbody; what makes the sensor report is that its node
// moves. The idle trigger overlaps the ground just as truly but stays still.
TEST(Contacts, TriggerMovedByScriptMeetsStaticCollidersWhileRestingTriggersDoNot) {
    Sim s;
    auto& at_ground = s.ground().add<Recorder>();
    // A static trigger lying on the ground reports nothing: neither side moves or has a body.
    Node& idle = s.root("Idle", {0, 0.5f, 20});
    // Spans y from -0.5 to 1.5, so it does cut into the ground.
    Sim::box(idle, {2, 2, 2}, true);
    auto& at_idle = idle.add<Recorder>();
    // A car without a body driven by its script, with a sensor volume ahead of it.
    Node& car = s.root("Car", {0, 1, 0});
    Node& sensor = Sim::child(car, "Sensor", {0, 0, 3});
    Sim::box(sensor, {2, 1, 2}, true);
    auto& at_sensor = sensor.add<Recorder>();
    Node& parked = s.root("Parked", {0, 1, 10});
    parked.set_tag("traffic");
    Sim::box(parked, {2, 1, 4});
    s.run();
    s.steps(5);
    EXPECT_TRUE(at_idle.log.empty());
    for (int i = 0; i < 20; ++i) {
        // The sensor's front starts at z = 4 and the parked box begins at 8. Twenty moves of 0.25
        // bring the front to 9, so the overlap begins on the way and lasts to the end, giving one
        // enter.
        car.local_position += glm::vec3(0, 0, 0.25f);
        s.steps(1);
    }
    EXPECT_EQ(at_sensor.count("enter"), 1);
    EXPECT_EQ(at_sensor.log.front(), "enter Parked");
    EXPECT_TRUE(at_idle.log.empty());
    EXPECT_TRUE(at_ground.log.empty());  // the sensor floats 0.5 m above the ground
}

TEST(Contacts, NoStepRunsAtTimeScaleZero) {
    Bay s({0, 1, 0});
    // At x = 10 the ball falls well clear of the bay, which ends at x = 3, so it adds nothing to
    // the bay's log.
    Node& ball = s.root("Ball", {10, 5, 0});
    ball.add<Rigidbody>();
    ball.add<SphereCollider>();
    s.steps(2);
    const auto steps = s.physics().step_count();
    const std::size_t messages = s.at_bay->log.size();
    const float y = ball.position().y;
    s.engine.set_time_scale(0.0);
    // Frames go on running here, but with no game time passing they hold no physics step.
    s.steps(30);
    EXPECT_EQ(s.physics().step_count(), steps);
    EXPECT_EQ(s.at_bay->log.size(), messages);
    EXPECT_EQ(ball.position().y, y);
    s.engine.set_time_scale(1.0);
    s.steps(1);
    // The contact carries on with a stay; the pause must not look like leaving and entering again.
    EXPECT_EQ(s.at_bay->log.back(), "stay Truck");
    EXPECT_LT(ball.position().y, y);
}

TEST(Contacts, RaycastFindsTheNearestSolidColliderUnlessIgnored) {
    Sim s;
    s.ground();
    Node& crate = s.root("Crate", {0, 1, 0});
    Sim::box(crate, {2, 2, 2});
    Node& zone = s.root("Zone", {0, 4, 0});
    Sim::box(zone, {4, 1, 4}, true);
    s.run();
    PhysicsWorld& w = s.physics();
    // The ray passes through the zone, a trigger, and stops at the crate's top at y = 2, hence the
    // distance of 8.
    auto hit = w.raycast({0, 10, 0}, {0, -1, 0}, 50);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->node(), &crate);
    EXPECT_NEAR(hit->distance, 8.0f, 0.01f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 0.01f);
    // With the fourth argument true triggers count as well, and the zone's top at 4.5 comes before
    // the crate.
    hit = w.raycast({0, 10, 0}, {0, -1, 0}, 50, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->node(), &zone);
    // The crate is passed over as if absent, so the ray goes on to the ground at 0.
    hit = w.raycast({0, 10, 0}, {0, -1, 0}, 50, false, &crate);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node().name(), "Ground");
    EXPECT_NEAR(hit->point.y, 0.0f, 0.01f);
    // The ray ends at y = 5, half a metre above the zone and well short of the crate.
    EXPECT_FALSE(w.raycast({0, 10, 0}, {0, -1, 0}, 5));
    EXPECT_FALSE(w.raycast({0, 10, 0}, {0, 1, 0}, 50));
}

TEST(Contacts, RaysAreExactOnLargeFloors) {
    // Bullet's default ray cast drifts by centimetres on kilometre-sized boxes; wheels and
    // cameras rest on these rays.
    Sim s;
    Node& floor = s.root("Floor", {0, -0.5f, 0});
    // The floor is centred at -0.5 and 1 high, so its top is at 0 and a ray from y = 5 must
    // measure 5 at any x.
    Sim::box(floor, {4000, 1, 4000});
    s.run();
    for (float x : {0.0f, 700.0f, -1500.0f}) {
        auto hit = s.physics().raycast({x, 5, 3}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, 5.0f, 1e-3f) << "at x = " << x;
    }
}

}  // namespace

namespace {

// Loads components from JSON and checks that numbers, flags, vectors, lists and node references
// reach the matching C++ fields.
TEST(Contacts, SceneFilesSetPhysicsFieldsByName) {
    const char* text = R"({"nodes": [
      {"name": "Bay", "tag": "parking", "position": [0, 1, 0],
       "components": [{"type": "BoxCollider", "size": [6, 4, 10], "is_trigger": true}]},
      {"name": "Truck", "position": [0, 1, 0],
       "components": [{"type": "Rigidbody", "is_kinematic": true, "mass": 1200},
                      {"type": "BoxCollider", "size": [2, 2, 4], "center": [0, 0.5, 0]},
                      {"type": "VehicleController", "top_speed": 60, "wheels": ["W"],
                       "wheel_positions": [[-1, -0.4, 2], [1, -0.4, 2], [-1, -0.4, -2], [1, -0.4, -2]]},
                      {"type": "PathMover", "waypoints": ["/Bay"], "speed": 2, "loop": false}],
       "children": [{"name": "W"}]},
      {"name": "Rock", "position": [0, 5, 0], "scale": [2, 2, 2],
       "components": [{"type": "SphereCollider", "radius": 0.25, "enabled": false},
                      {"type": "CapsuleCollider", "direction": 2, "height": 3},
                      {"type": "MeshCollider", "points": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "is_trigger": true}]}
    ]})";
    std::vector<std::string> problems;
    auto scene = SceneLoader("content").load_text(text, "physics.json", "Physics", 0, &problems);
    // Shows the loader's first reported problem if there is one; front on an empty vector would be
    // undefined.
    ASSERT_TRUE(scene) << (problems.empty() ? "" : problems.front());
    Engine engine;
    engine.run_scene(std::move(scene));
    Node& truck = *engine.find("Truck");
    EXPECT_TRUE(truck.get<Rigidbody>().is_kinematic);
    EXPECT_EQ(truck.get<BoxCollider>().center, glm::vec3(0, 0.5f, 0));
    auto& vehicle = truck.get<VehicleController>();
    EXPECT_EQ(vehicle.top_speed, 60.0f);
    // The file holds only the name W; by now it has become a reference to the child node.
    EXPECT_EQ(vehicle.wheels[0].get().name(), "W");
    EXPECT_EQ(vehicle.wheel_positions.size(), 4u);
    EXPECT_EQ(truck.get<Rigidbody>().mass, 1500.0f);  // the vehicle's mass wins
    EXPECT_FALSE(truck.get<PathMover>().loop);
    Node& rock = *engine.find("Rock");
    EXPECT_FALSE(rock.get<SphereCollider>().enabled());
    EXPECT_EQ(rock.get<CapsuleCollider>().direction, 2);
    EXPECT_TRUE(rock.get<MeshCollider>().is_trigger);
    // One frame of 0.02 s, enough for a physics step, so that colliders are registered and pairs
    // found.
    engine.frame(0.02);
    // The disabled sphere stays out; the rest take part.
    EXPECT_EQ(engine.system<PhysicsWorld>().collider_count(), 4u);
    // The rock's mesh trigger touches the capsule on the same node, but that adds no pair.
    EXPECT_EQ(engine.system<PhysicsWorld>().touching_pair_count(), 1u);  // truck in the bay
}

// Checks a trigger on a child of a moving body. It must travel with the body, report to both its
// own node and the body's node, and never act as a solid.
TEST(Contacts, TriggerOnABodyRidesWithItAndReportsToItsNodeAndTheBodyNode) {
    Sim s;
    Node& post = s.root("Post", {0, 2, 8});
    post.set_tag("Finish");
    Sim::box(post, {1, 2, 1});
    Node& cart = s.root("Cart", {0, 2, 0});  // floating, so nothing slows it
    Sim::box(cart, {1, 1, 2});
    auto& rb = cart.add<Rigidbody>();
    rb.use_gravity = false;
    auto& at_cart = cart.add<Recorder>();
    Node& nose = Sim::child(cart, "Nose", {0, 0, 2});
    nose.add<SphereCollider>().is_trigger = true;  // overlaps the cart's own box: no message for that
    auto& at_nose = nose.add<Recorder>();
    s.run();
    s.steps(5);
    // Nothing is near yet, so a message here could only come from the cart's own parts meeting
    // each other.
    EXPECT_TRUE(at_nose.log.empty());
    EXPECT_TRUE(at_cart.log.empty());
    rb.set_velocity({0, 0, 4});
    // At 4 m/s for 1.5 s the cart gets from 0 to 6. The nose centre is then at 8, in the middle of
    // the post, while the cart's front is at 7 and the post begins at 7.5.
    s.seconds(1.5);  // the nose reaches into the post; the cart's own box stops 0.5 short of it
    for (Recorder* r : {&at_nose, &at_cart}) {
        ASSERT_FALSE(r->log.empty());
        EXPECT_EQ(r->log.front(), "enter Post");
        EXPECT_EQ(r->count("enter"), 1);
        // A hit would mean that the nose had been treated as a solid part of the cart.
        EXPECT_EQ(r->count("hit"), 0);
    }
    // The nose has to keep its offset of 2 from the cart, as it is part of the same body.
    EXPECT_NEAR(glm::distance(nose.position(), cart.position()), 2.0f, 1e-4f);
    EXPECT_NEAR(cart.position().z, 6.0f, 0.05f);  // the trigger pushed nothing
}

}  // namespace
