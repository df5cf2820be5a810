#include "../GameFixture.h"
#include "game/fx/Guidance.h"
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

}  // namespace

// A bed zone is reached up the ramp: while the ramp is down its marker stands at the foot and
// the way leads there first, then up onto the bed; a zone off the truck keeps its own marker.
TEST(WalkGoalMarkers, LeadToTheRampsFootBeforeTheBedWhileTheRampIsDown) {
    test::GameFixture f;
    Node& panel = f.node("SheepControls", true);
    Node& ramp = f.node("TruckRamp", true);
    ramp.local_position = {10, 0.9f, 0};  // follows the truck, which heads +z
    auto foot_node = std::make_unique<Node>("Foot");
    foot_node->local_position = {0, -0.9f, -7.4f};
    Node& foot = ramp.add_child(std::move(foot_node));
    Node& level = f.node("Level1");
    auto bed = std::make_unique<Node>("TruckLoading");
    bed->local_position = {10, 0.95f, -1.75f};
    bed->add<game::CompletionZone>();
    level.add_child(std::move(bed));
    auto pen_node = std::make_unique<Node>("PenZone");
    pen_node->local_position = {40, 0, 40};
    pen_node->add<game::DeliveryZone>();
    level.add_child(std::move(pen_node));
    Node& marker = f.node("GoalMarker", false);
    auto& markers = f.node("Guide").add<game::WalkGoalMarkers>();
    markers.walking.items().emplace_back(&panel);
    markers.goal_types.items() = {"levecomletee", "detectanimal"};
    markers.marker = &marker;
    markers.ramp_foot = &foot;
    f.run();
    f.frames(1);
    ASSERT_EQ(markers.shown(), 2);

    // Where the animal heads, on the ground: the foot (10, -7.4), the bed (10, -1.75), the pen.
    struct Case {
        glm::vec3 animal;
        glm::vec2 heads_for;
        const char* where;
    };
    const Case cases[] = {
        {{10, 0, -25}, {10, -7.4f}, "behind the truck, far off: to the foot"},
        {{4, 0, -1}, {10, -7.4f}, "beside the truck: round to the foot, not through the side"},
        {{8.1f, 0, -2}, {10, -7.4f}, "right against the bed's side: still round to the foot"},
        {{10.5f, 0, -8.2f}, {10, -1.75f}, "at the foot: up the ramp"},
        {{10, 0.4f, -5}, {10, -1.75f}, "on the ramp: onto the bed"},
        {{40, 0, 37}, {40, 40}, "beside the pen: the pen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Node* to = markers.nearest(c.animal);
        ASSERT_NE(to, nullptr);
        EXPECT_NEAR(to->position().x, c.heads_for.x, 1e-3f);
        EXPECT_NEAR(to->position().z, c.heads_for.y, 1e-3f);
    }

    ramp.set_active(false);  // the truck drives again: the ramp is up
    f.frames(1);
    const Node* to = markers.nearest({10, 0, -25});
    ASSERT_NE(to, nullptr);
    EXPECT_NEAR(to->position().z, -1.75f, 1e-3f) << "no ramp: the marker stands on the zone";
}
