/*
 * Checks small scene helpers one by one: spinners, an arrow and a marker that face a goal, a
 * template copier and a group switch. Each test builds its own scene, wires the helper's fields,
 * runs it and reads the resulting node transforms or active flags. Directions are compared through
 * heading(), which turns a node's forward axis into degrees.
 */
#include "../GameFixture.h"
#include "engine/store/StoreSystem.h"
#include "game/fx/WorldSpinner.h"
#include "game/fx/SelfSpinner.h"
#include "game/fx/ImageSpinner.h"
#include "game/fx/ArrowTarget.h"
#include "game/fx/LookAtDestination.h"
#include "game/fx/RootCopy.h"
#include "game/fx/FirstOfGroup.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;

void expect_near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Heading of a node's forward axis in degrees, 0 = +Z, 90 = +X.
float heading(const Node& n) {
    // atan2 gives -180 to 180, and straight back (-Z) may come out as either end, so tests facing
    // that way compare the absolute value.
    const glm::vec3 f = n.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(Spinners, TurnAtTheirSpeedsKeepTheirTiltAndStandStillWhenPaused) {
    test::GameFixture f;
    Node& tilted = f.node("Prop");
    tilted.set_euler_angles({10, 0, 5});
    auto& rotate = tilted.add<game::WorldSpinner>();
    Node& own = f.node("Coin");
    own.add<game::SelfSpinner>();
    Node& icon = f.node("Icon");
    icon.add<game::ImageSpinner>().speed = -90;
    f.run();
    // The start values are read after this frame, so whatever start-up does to the angles stays
    // out of the measured turn.
    f.frames(1);  // start-up
    const float start_y = rotate.angle.y;
    const float own_start = heading(own);
    const float icon_start = icon.local_euler_angles().z;
    f.seconds(0.5);
    // Half a second gives 50 degrees here, 25 for the coin and -45 for the icon, that is 100, 50
    // and -90 degrees per second.
    EXPECT_NEAR(rotate.angle.y - start_y, 50.0f, 0.1f);
    // Only y has grown; the tilt of 10 and 5 degrees is the one set before the start.
    expect_near(tilted.euler_angles(), {10, start_y + 50.0f, 5});
    EXPECT_NEAR(heading(own) - own_start, 25.0f, 0.05f);
    EXPECT_NEAR(icon.local_euler_angles().z - icon_start, -45.0f, 0.05f);

    // At time scale 0 a whole second adds nothing, and turning then resumes from the same angle:
    // 50 + 50 = 100 below.
    f.engine.set_time_scale(0);
    f.seconds(1);
    EXPECT_NEAR(rotate.angle.y - start_y, 50.0f, 0.1f);
    EXPECT_NEAR(heading(own) - own_start, 25.0f, 0.05f);
    f.engine.set_time_scale(1);
    f.seconds(0.5);
    EXPECT_NEAR(rotate.angle.y - start_y, 100.0f, 0.1f);
}

TEST(ArrowTarget, FollowsItsGoalAndKeepsItsDirectionWithoutOne) {
    test::GameFixture f;
    Node& arrow = f.node("Arrow");
    auto& a = arrow.add<game::ArrowTarget>();
    Node& market = f.node("Market");
    market.local_position = {10, 0, 0};
    Node& farm = f.node("Farm");
    farm.local_position = {0, 0, -10};
    a._target = &market;
    f.run();
    f.frames(1);
    EXPECT_EQ(game::ArrowTarget::instance_.try_get(), &a);
    // The market lies along +X from the arrow at the origin, hence 90; the farm along -Z gives
    // 180.
    EXPECT_NEAR(heading(arrow), 90.0f, 0.1f);
    a._target = &farm;
    f.frames(1);
    EXPECT_NEAR(std::abs(heading(arrow)), 180.0f, 0.1f);
    // Clearing the goal must not turn the arrow back: it keeps facing where the farm was.
    a._target = nullptr;
    f.frames(3);
    EXPECT_NEAR(std::abs(heading(arrow)), 180.0f, 0.1f);
}

TEST(LookAtDestination, FacesTheDestinationOfTheStoredLevel) {
    for (const int stored : {0, 1}) {
        test::GameFixture f;
        Node& marker = f.node("Marker");
        auto& look = marker.add<game::LookAtDestination>();
        Node& east = f.node("East");
        east.local_position = {5, 0, 0};
        Node& west = f.node("West");
        west.local_position = {-5, 0, 0};
        look.Destination = {&east, &west};
        // Written before run(), so the level is already stored when the marker starts. It serves
        // as the index into Destination: 0 faces east at 90, 1 faces west at -90.
        engine::save_store().set_int("currentlevel", stored);
        f.run();
        f.frames(1);
        EXPECT_NEAR(heading(marker), stored == 0 ? 90.0f : -90.0f, 0.1f);
    }
}

TEST(Instenciate, PlacesACopyOfTheTemplateAsANewRoot) {
    test::GameFixture f;
    Node& env = f.node("Env");
    env.add_child(std::make_unique<Node>("Tree"));
    Node& spawner = f.node("Spawner");
    spawner.local_position = {3, 0, 4};
    spawner.set_euler_angles({0, 90, 0});
    spawner.add<game::RootCopy>().env = &env;
    f.run();
    f.frames(1);
    const auto& roots = f.engine.scene()->roots();
    // Env, Spawner and the copy. The copy is the newest root, so it is taken from the back of the
    // list.
    ASSERT_EQ(roots.size(), 3u);
    Node& copy = *roots.back();
    EXPECT_EQ(copy.name(), "Env");
    EXPECT_NE(&copy, &env);
    // The copy takes the spawner's position and rotation and brings the template's children along,
    // while the template itself stays at the origin.
    expect_near(copy.position(), {3, 0, 4});
    EXPECT_NEAR(heading(copy), 90.0f, 0.1f);
    EXPECT_NE(copy.find_child("Tree"), nullptr);
    expect_near(env.position(), {0, 0, 0});
}

TEST(TransparentEffect, ShowsTheFirstAndHidesTheRest) {
    test::GameFixture f;
    Node& a = f.node("A", false);
    Node& b = f.node("B");
    Node& c = f.node("C");
    auto& fx = f.node("Switch").add<game::FirstOfGroup>();
    fx._levels = {&a, &b, &c};
    f.run();
    // The second round checks that repeating the call changes nothing.
    for (int round = 0; round < 2; ++round) {
        fx.show_first();
        EXPECT_TRUE(a.active_self());
        EXPECT_FALSE(b.active_self());
        EXPECT_FALSE(c.active_self());
    }
    // A group of one has nothing to hide. B was hidden by the rounds above, so finding it active
    // proves that this call showed it.
    auto& single = f.engine.scene()->create_root("Single").add<game::FirstOfGroup>();
    single._levels = {&b};
    single.show_first();
    EXPECT_TRUE(b.active_self());
}

}  // namespace
