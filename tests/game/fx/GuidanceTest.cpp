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
