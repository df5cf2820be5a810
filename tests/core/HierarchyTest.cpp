/*
 * Checks how nodes keep their place in the world and in the tree. Changing the parent recomputes a
 * node's local values so that its world pose stays, and detaching hands the node to the running
 * scene as a root. Lookups are covered for both names and indices, which fail in different ways.
 * The last test copies a subtree and follows where the references in the copy lead.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Compares each axis with a small tolerance, since turning and scaling in floats does not give
// back exact values.
void expect_near(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Hierarchy, ReparentAndDetachKeepTheWorldPose) {
    Engine engine;
    auto scene = std::make_unique<Scene>("S");
    Node& truck = scene->create_root("Truck");
    truck.local_position = {10, 0, 5};
    // The turn and the scale of 2 make the later reparenting change all local values. The animal
    // is (2, 1, 0) from the truck in the world, which becomes (0, 0.5, 1) in the truck's own
    // space, with a local scale of 0.5.
    truck.set_euler_angles({0, 90, 0});
    truck.local_scale = glm::vec3(2);
    Node& animal = scene->create_root("Animal");
    animal.local_position = {12, 1, 5};
    engine.run_scene(std::move(scene));

    animal.set_parent(&truck);
    expect_near(animal.position(), {12, 1, 5});
    expect_near(animal.lossy_scale(), {1, 1, 1});
    // The truck is a root, so this moves it in the world by 3, and the attached animal goes from z
    // 5 to 8.
    truck.local_position += glm::vec3(0, 0, 3);
    expect_near(animal.position(), {12, 1, 8});
    animal.detach();
    EXPECT_EQ(animal.parent(), nullptr);
    expect_near(animal.position(), {12, 1, 8});
    // The scene now owns the detached node and has put it last among its roots.
    EXPECT_EQ(engine.scene()->roots().back().get(), &animal);
}

// Outside a running scene nothing could hold the node as a root: it stays where it is.
TEST(Hierarchy, DetachingANodeOfATreeThatIsNotRunningKeepsIt) {
    Node truck("Truck");
    Node& bed = truck.add_child(std::make_unique<Node>("Bed"));
    bed.local_position = {0, 1, 0};
    bed.detach();
    ASSERT_EQ(truck.child_count(), 1u);
    EXPECT_EQ(&truck.child(0), &bed);
    EXPECT_EQ(bed.parent(), &truck);
    expect_near(bed.position(), {0, 1, 0});
}

TEST(Hierarchy, EulerAnglesRoundTrip) {
    // Angles come back in the range from 0 up to 360: 350 and 270 must not return as -10 and -90.
    for (const glm::vec3& e : {glm::vec3(0, 0, 0), glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 45, 5)}) {
        const glm::vec3 back = euler_degrees_from_quat(quat_from_euler_degrees(e));
        expect_near(back, e);
    }
    // Yaw 90 turns forward (+Z) to the right (+X).
    expect_near(quat_from_euler_degrees({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(Hierarchy, ChildIndexAndPaths) {
    Scene scene("S");
    Node& root = scene.create_root("Gameplay");
    auto& levels = root.add_child(std::make_unique<Node>("Levels"));
    levels.add_child(std::make_unique<Node>("Level1"));
    EXPECT_EQ(scene.find_path("/Gameplay/Levels/Level1")->path(), "/Gameplay/Levels/Level1");
    // A path that is not found gives null, while a child index out of range, negative ones
    // included, throws.
    EXPECT_EQ(scene.find_path("/Gameplay/Nope"), nullptr);
    EXPECT_EQ(&levels.child(0), levels.find_child("Level1"));
    EXPECT_THROW(levels.child(1), ContentFault);
    EXPECT_THROW(levels.child(-1), ContentFault);
}

}  // namespace

namespace clone_test {

// Holds one reference into the copied tree and one out of it, because cloning must treat them
// differently.
class Link : public engine::Behaviour {
public:
    float speed = 0;
    engine::Ref<engine::Node> inside;
    engine::Ref<engine::Node> outside;
};
AT_REGISTER(Link, s) {
    s.field("speed", &Link::speed);
    s.field("inside", &Link::inside);
    s.field("outside", &Link::outside);
}

TEST(Hierarchy, CloneCopiesFieldsAndPointsInnerReferencesAtTheCopy) {
    Engine engine;
    auto scene = std::make_unique<Scene>("S");
    Node& world = scene->create_root("World");
    Node& env = scene->create_root("Env");
    env.local_position = {1, 2, 3};
    Node& tree = env.add_child(std::make_unique<Node>("Tree"));
    tree.set_active(false);
    auto& link = env.add<Link>();
    link.speed = 4;
    link.inside = &tree;
    link.outside = &world;
    link.set_enabled(false);
    engine.run_scene(std::move(scene));

    // The copy becomes a root of the running scene here, which also wakes it within the call.
    Node& copy = engine.scene()->add_root(env.clone());
    auto& copied = copy.get<Link>();
    EXPECT_NE(&copy, &env);
    EXPECT_EQ(copied.speed, 4);
    EXPECT_FALSE(copied.enabled());
    // If this still led to the original tree, a script on the copy would change the wrong object.
    // The outside reference has no counterpart in the copy and so stays as it was.
    EXPECT_EQ(copied.inside.try_get(), copy.find_child("Tree"));
    EXPECT_FALSE(copy.find_child("Tree")->active_self());
    EXPECT_EQ(copied.outside.try_get(), &world);
    EXPECT_EQ(copy.local_position, env.local_position);
    // No frame has run and the script is disabled, yet it has been woken: being disabled holds
    // back enable and start, not awake.
    EXPECT_TRUE(copied.awoken());
}

}  // namespace clone_test
