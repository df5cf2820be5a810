// Rigid bodies: shapes and scale, poses between nodes and bodies, kinematic moves, settings.
#include "Sim.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;
using test::Recorder;
using test::Sim;

namespace {

// Each shape is dropped from y = 4 and given four seconds to settle, and the node's height then
// shows the collider's real size. For the box with a center, the box sits 1 above its node and
// reaches 0.5 down, so its bottom is 0.5 above the node and the node ends at -0.5. The sphere
// scaled by 1, 3, 1 takes the largest scale: 0.5 times 3 is 1.5.
TEST(Bodies, ShapesRestOnTheGroundAtTheHeightTheirSizeScaleAndCenterGive) {
    struct Case {
        const char* name;
        glm::vec3 scale;
        std::function<void(Node&)> add;
        float rest_y;  // the node's height when resting on the ground (top at y = 0)
    };
    const std::vector<Case> cases = {
        {"box", {1, 1, 1}, [](Node& n) { Sim::box(n, {1, 2, 1}); }, 1.0f},
        {"box scaled", {2, 2, 2}, [](Node& n) { Sim::box(n, {1, 1, 1}); }, 1.0f},
        {"box with center", {1, 1, 1},
         [](Node& n) { Sim::box(n, {1, 1, 1}).center = {0, 1, 0}; }, -0.5f},
        {"sphere scaled", {1, 3, 1}, [](Node& n) { n.add<SphereCollider>().radius = 0.5f; }, 1.5f},
        {"capsule upright", {1, 1, 1},
         [](Node& n) {
             auto& c = n.add<CapsuleCollider>();
             c.radius = 0.5f;
             // The height includes the round caps: half of 3 is the 1.5 expected below.
             c.height = 3.0f;
         },
         1.5f},
        {"capsule along z, scaled", {2, 2, 2},
         [](Node& n) {
             auto& c = n.add<CapsuleCollider>();
             c.radius = 0.25f;
             c.height = 2.0f;
             // Direction 2 is the z axis, so the capsule lies down and rests on its radius: 0.25
             // times the scale 2 is 0.5.
             c.direction = 2;
         },
         0.5f},
        {"mesh without points: a unit box", {2, 0.5f, 2}, [](Node& n) { n.add<MeshCollider>(); }, 0.25f},
        {"mesh of points", {1, 1, 1},
         [](Node& n) {
             auto& m = n.add<MeshCollider>();
             // The lowest points are at y = 0 in the node's own space, so the node itself comes
             // down to the ground.
             m.points = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {0, 2, 0}};
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim s;
        s.ground();
        Node& n = s.root("Thing", {0, 4, 0});
        n.local_scale = c.scale;
        c.add(n);
        auto& rb = n.add<Rigidbody>();
        rb.freeze_rotation_x = rb.freeze_rotation_z = true;  // nothing tips over
        s.run();
        s.seconds(4);
        EXPECT_NEAR(n.position().y, c.rest_y, 0.05f);
        // A small speed proves the body rests there and was not just passing that height when
        // measured.
        EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    }
}

// The physics pose is in world space while the node stores a pose relative to its parent. The
// turned, shifted holder makes a missing conversion show: the ball's offset of 2 along z becomes 2
// along world x, so it starts at (7, 3, 0) and must fall straight down from there.
TEST(Bodies, DynamicBodyUnderAParentKeepsItAndTheParentsColliderlessNodeStays) {
    Sim s;
    s.ground();
    Node& holder = s.root("Holder", {5, 0, 0});
    holder.local_rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Node& ball = Sim::child(holder, "Ball", {0, 3, 2});
    ball.add<Rigidbody>();
    ball.add<SphereCollider>();
    s.run();
    const glm::vec3 start = ball.position();
    s.seconds(3);
    EXPECT_EQ(ball.parent(), &holder);
    EXPECT_EQ(holder.position(), glm::vec3(5, 0, 0));
    EXPECT_NEAR(ball.position().x, start.x, 0.01f);
    EXPECT_NEAR(ball.position().z, start.z, 0.01f);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
}

// Base has no Rigidbody of its own, so its box joins the body of the nearest one above it, the
// cart.
TEST(Bodies, ColliderOnAChildNodeIsPartOfTheBodyAndMovesWithIt) {
    Sim s;
    s.ground();
    Node& cart = s.root("Cart", {0, 3, 0});
    auto& rb = cart.add<Rigidbody>();
    rb.freeze_rotation_x = rb.freeze_rotation_z = true;
    Node& base = Sim::child(cart, "Base", {0, -1, 0});
    Sim::box(base, {2, 0.5f, 2});
    s.run();
    s.seconds(3);
    // The child box (0.5 high, 1 below the body) carries the cart: the body rests at 1.25.
    EXPECT_NEAR(cart.position().y, 1.25f, 0.05f);
    EXPECT_NEAR(base.position().y, 0.25f, 0.05f);
    // The two are the ground and the base box; the cart node has no collider itself.
    EXPECT_EQ(s.physics().collider_count(), 2u);
}

TEST(Bodies, MovePositionPushesWhenKinematicAndTeleportsWhenDynamic) {
    Sim s;
    s.ground();
    Node& plough = s.root("Plough", {-4, 1, 0});
    Sim::box(plough, {1, 2, 3});
    auto& kinematic = plough.add<Rigidbody>();
    // A kinematic body ignores gravity and pushes, so it goes exactly where move_position sends
    // it.
    kinematic.is_kinematic = true;
    Node& crate = s.root("Crate", {0, 0.5f, 0});
    Sim::box(crate, {1, 1, 1});
    crate.add<Rigidbody>();
    // Far off at x = 20, so the plough never reaches it.
    Node& ball = s.root("Ball", {20, 0.5f, 0});
    ball.add<SphereCollider>();
    auto& dynamic = ball.add<Rigidbody>();
    s.run();
    s.steps(10);
    // The plough sweeps along +x at 5 m/s and shoves the crate ahead of it.
    for (int i = 0; i < 100; ++i) {
        kinematic.move_position(plough.position() + glm::vec3(0.1f, 0, 0));
        s.steps(1);
    }
    // 100 steps of 0.1 take it from -4 to 6. Its front face is then at 6.5, so a crate pushed
    // ahead has its centre near 7; the bound of 6.4 leaves slack for contact depth.
    EXPECT_NEAR(plough.position().x, 6.0f, 1e-3f);
    EXPECT_NEAR(plough.position().y, 1.0f, 1e-4f);
    EXPECT_GT(crate.position().x, 6.4f);
    // A dynamic body is put where asked and goes on falling from there.
    dynamic.move_position({20, 5, 0});
    s.steps(1);
    // One step of 0.02 s drops a body at rest by about 4 mm, well inside the tolerance.
    EXPECT_NEAR(ball.position().y, 5.0f, 0.05f);
    EXPECT_FALSE(dynamic.is_kinematic);
    s.seconds(2);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
}

TEST(Bodies, ScriptsMovingTheNodeMoveTheBody) {
    Sim s;
    s.ground();
    Node& ball = s.root("Ball", {0, 0.5f, 0});
    ball.add<SphereCollider>();
    auto& rb = ball.add<Rigidbody>();
    s.run();
    s.steps(5);
    // The velocity points along x and the teleport goes along z, so the checks can tell them
    // apart. The bounds on x leave room for loss through ground friction.
    rb.set_velocity({2, 0, 0});
    ball.set_position({0, 0.5f, 30});  // a teleport keeps the velocity
    s.steps(1);
    EXPECT_NEAR(ball.position().z, 30.0f, 0.01f);
    EXPECT_GT(rb.velocity().x, 1.5f);
    EXPECT_GT(ball.position().x, 0.0f);
}

TEST(Bodies, KinematicFlagHoldsTheBodyAndReleasesItAtRest) {
    Sim s;
    s.ground();
    Node& ball = s.root("Ball", {0, 10, 0});
    ball.add<SphereCollider>();
    auto& rb = ball.add<Rigidbody>();
    s.run();
    s.seconds(0.5);
    rb.is_kinematic = true;
    // The flag is a plain field, so a step has to run before the held height is read.
    s.steps(1);
    const float held = ball.position().y;
    s.seconds(1);
    // Compared exactly: a held body may not drift at all.
    EXPECT_EQ(ball.position().y, held);
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    rb.is_kinematic = false;
    s.steps(1);
    // One step from rest gives about -0.2 m/s. Had the speed from the first half second survived,
    // it would be near -5.
    EXPECT_GT(rb.velocity().y, -0.5f);  // it starts again from rest
    s.seconds(2);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
}

// There is no ground, so nothing but gravity, drag and the constraints acts on the body during the
// one second. The free spin is the counterpart of the frozen one: it shows that 3 rad/s does turn
// the node, so an unturned node really is the work of the constraint.
TEST(Bodies, ConstraintsGravityAndDrag) {
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> set;
        std::function<void(const Node&, const Rigidbody&)> check;
    };
    const std::vector<Case> cases = {
        {"spin free", [](Rigidbody& rb) { rb.set_angular_velocity({0, 3, 0}); },
         [](const Node& n, const Rigidbody&) { EXPECT_LT(glm::dot(n.forward(), glm::vec3(0, 0, 1)), 0.99f); }},
        {"rotation y frozen",
         [](Rigidbody& rb) {
             rb.freeze_rotation_y = true;
             rb.set_angular_velocity({0, 3, 0});
         },
         [](const Node& n, const Rigidbody&) { EXPECT_GT(glm::dot(n.forward(), glm::vec3(0, 0, 1)), 0.9999f); }},
        {"no gravity", [](Rigidbody& rb) { rb.use_gravity = false; },
         [](const Node& n, const Rigidbody&) { EXPECT_NEAR(n.position().y, 10.0f, 1e-4f); }},
        {"position y frozen", [](Rigidbody& rb) { rb.freeze_position_y = true; },
         [](const Node& n, const Rigidbody&) { EXPECT_NEAR(n.position().y, 10.0f, 1e-4f); }},
        {"drag slows the fall",
         [](Rigidbody& rb) { rb.drag = 2.0f; },
         // Terminal speed g / drag = 4.9 m/s, far below the 9.8 m/s of a free fall.
         [](const Node&, const Rigidbody& rb) { EXPECT_NEAR(rb.velocity().y, -4.9f * (1.0f - std::exp(-2.0f)), 0.3f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim s;
        Node& n = s.root("Body", {0, 10, 0});
        Sim::box(n, {1, 1, 1});
        auto& rb = n.add<Rigidbody>();
        // The settings go in before the scene runs, so the angular velocity has to survive the
        // creation of the physics body.
        c.set(rb);
        s.run();
        s.seconds(1);
        c.check(n, rb);
    }
}

TEST(Bodies, DeactivatedBodyLeavesTheWorldAndComesBackWhereItsNodeIs) {
    Sim s;
    s.ground();
    Node& ball = s.root("Ball", {0, 0.5f, 0});
    ball.add<SphereCollider>();
    ball.add<Rigidbody>();
    s.run();
    s.steps(3);
    // Only the ball counts as a body; the ground has a collider but no Rigidbody.
    EXPECT_EQ(s.physics().body_count(), 1u);
    ball.set_active(false);
    // Checked without a step in between: deactivating takes the body out at once, and the one
    // collider left is the ground's.
    EXPECT_EQ(s.physics().body_count(), 0u);
    EXPECT_EQ(s.physics().collider_count(), 1u);
    // Moved while out of the world. On its return the body must take the node's new pose, not the
    // one it left with.
    ball.set_position({0, 3, 0});
    ball.set_active(true);
    s.steps(1);
    EXPECT_NEAR(ball.position().y, 3.0f, 0.05f);
    s.seconds(2);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
}

}  // namespace
