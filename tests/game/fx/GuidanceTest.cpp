#include "../GameFixture.h"
#include "engine/render/FollowCamera.h"
#include "game/fx/Guidance.h"
#include "game/fx/Helpers.h"
#include "game/missions/Zones.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;

TEST(WalkGoalMarkers, StandOnTheLevelsGoalZonesOnlyWhileAnAnimalIsWalked) {
    test::GameFixture f;
    Node& panel = f.node("SheepControls", false);
    Node& level = f.node("Level2");
    auto bed = std::make_unique<Node>("TruckBed");
    bed->local_position = {-128.6f, 0.95f, -7};
    bed->add<game::CompletionZone>();
    Node& zone = level.add_child(std::move(bed));
    Node& other_level = f.node("Level4", false);
    auto pen = std::make_unique<Node>("PenZone");
    pen->add<game::CompletionZone>();
    other_level.add_child(std::move(pen));
    Node& marker = f.node("GoalMarker", false);
    marker.add_child(std::make_unique<Node>("Ring"));
    auto& markers = f.node("Guide").add<game::WalkGoalMarkers>();
    markers.walking.items().emplace_back(&panel);
    markers.goal_types.items() = {"levecomletee", "detectanimal"};
    markers.marker = &marker;
    f.run();
    f.frames(2);
    EXPECT_EQ(markers.shown(), 0) << "the truck drives: no marker";

    panel.set_active(true);  // the hand-over brings up the animal's panel
    f.frames(1);
    ASSERT_EQ(markers.shown(), 1) << "one marker, on the active level's zone only";
    const Node& shown = *markers.markers()[0].try_get();
    EXPECT_NEAR(shown.position().x, -128.6f, 1e-3f);
    EXPECT_NEAR(shown.position().z, -7.0f, 1e-3f);
    EXPECT_EQ(shown.child_count(), 1u);
    EXPECT_FALSE(marker.active_self()) << "the template stays hidden";

    zone.set_active(false);  // the zone is done with
    f.frames(1);
    EXPECT_EQ(markers.shown(), 0);
    zone.set_active(true);
    f.frames(1);
    EXPECT_EQ(markers.shown(), 1);
    panel.set_active(false);  // control back to the truck
    f.frames(1);
    EXPECT_EQ(markers.shown(), 0);
}

TEST(GuidePointer, FloatsAboveWhoeverThePlayerMovesAndPointsAtTheArrowsGoal) {
    test::GameFixture f;
    Node& truck = f.node("Truck");
    truck.local_position = {10, 0, 20};
    Node& sheep = f.node("Sheep");
    sheep.local_position = {-30, 0, 20};
    Node& market = f.node("Market");
    market.local_position = {110, 0, 20};
    auto& arrow = f.node("Arrow").add<game::ArrowTarget>();
    arrow._target = &market;
    Node& cam_node = f.node("FollowCamera", false);
    auto& cam = cam_node.add<engine::FollowCamera>();
    cam.target = &sheep;
    Node& pointer_node = f.node("Pointer");
    auto& pointer = pointer_node.add<game::GuidePointer>();
    pointer.truck = &truck;
    pointer.follow_camera = &cam;
    f.run();
    f.frames(2);
    const glm::vec3 p = pointer_node.position();
    EXPECT_NEAR(p.x, 10, 1e-3f);
    EXPECT_NEAR(p.z, 20, 1e-3f);
    EXPECT_NEAR(p.y, pointer.height, 0.3f);
    glm::vec3 fwd = pointer_node.forward();
    EXPECT_GT(fwd.x, 0.5f) << "towards the market";
    EXPECT_NEAR(fwd.z, 0.0f, 1e-3f);
    EXPECT_GT(fwd.y, 0.0f) << "the tip raised, to read as 'ahead' from behind";

    cam_node.set_active(true);  // an animal is walked
    f.frames(1);
    EXPECT_NEAR(pointer_node.position().x, -30, 1e-3f);
    EXPECT_NEAR(pointer_node.position().y, pointer.walk_height, 0.3f);

    // The arrow's new goal is the pointer's new goal.
    Node& farm = f.node("Farm");
    farm.local_position = {-30, 0, -80};
    arrow._target = &farm;
    f.frames(1);
    fwd = pointer_node.forward();
    EXPECT_LT(fwd.z, -0.5f);
    EXPECT_NEAR(fwd.x, 0.0f, 1e-3f);
}

}  // namespace
