// The way a walked animal is led: round fences and in at the opening, its length falling as the
// animal follows it.
#include "game/hud/WalkWay.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <vector>

namespace {

using game::Footprint;

// A 10 x 8 pen centred on the origin, 0.3 m fences, with a 3 m opening in the middle of its
// south side (z = -4).
std::vector<Footprint> pen() {
    return {
        {{0, 4}, {1, 0}, {5.15f, 0.15f}},        // north
        {{-5, 0}, {0, 1}, {4.15f, 0.15f}},       // west, along z
        {{5, 0}, {0, 1}, {4.15f, 0.15f}},        // east
        {{-3.25f, -4}, {1, 0}, {1.9f, 0.15f}},   // south, left of the opening
        {{3.25f, -4}, {1, 0}, {1.9f, 0.15f}},    // south, right of it
    };
}

bool way_is_clear(const std::vector<Footprint>& solids, const std::vector<glm::vec2>& points) {
    for (std::size_t i = 1; i < points.size(); ++i)
        for (const Footprint& s : solids)
            if (s.crosses(points[i - 1], points[i])) return false;
    return true;
}

TEST(WalkWay, LeadsRoundThePensFencesAndInAtItsOpening) {
    game::WalkWay way;
    way.build(pen(), {0, 1});
    struct Case {
        glm::vec2 from;
        bool straight;
    } cases[] = {
        {{0, -12}, true},    // in front of the opening: straight in
        {{0, 12}, false},    // behind the pen: round a corner and in at the front
        {{-12, 0}, false},   // beside it
        {{14, 9}, false},
        {{0, -4.5f}, true},  // in the opening
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << ", " << c.from.y);
        const game::WalkWay::Way w = way.way(c.from);
        EXPECT_EQ(w.points.size() == 2, c.straight);
        EXPECT_TRUE(way_is_clear(pen(), w.points));
        EXPECT_EQ(w.points.back(), glm::vec2(0, 1));
        float along = 0;
        for (std::size_t i = 1; i < w.points.size(); ++i) along += glm::distance(w.points[i - 1], w.points[i]);
        EXPECT_NEAR(w.length, along, 1e-3f);
        // Following the way, what is left only falls.
        float before = w.length;
        for (std::size_t i = 1; i < w.points.size(); ++i) {
            const glm::vec2 a = w.points[i - 1], b = w.points[i];
            for (float t = 0.05f; t <= 1.0f; t += 0.05f) {
                const float left = way.way(a + (b - a) * t).length;
                EXPECT_LE(left, before + 1e-3f);
                before = left;
            }
        }
    }
    // Behind the pen the way is longer than the straight line through the back fence.
    EXPECT_GT(way.way({0, 12}).length, 11.0f + 8.0f);
}

TEST(WalkWay, AWallTurnedAboutItsCentreIsStillInTheWay) {
    // A wall 12 m long along x, turned half round, between the start and the goal.
    const std::vector<Footprint> wall{{{172, 166}, {-1, 0}, {6, 0.15f}}};
    game::WalkWay way;
    way.build(wall, {170.5f, 171});
    EXPECT_FALSE(way.clear({151, 147}, {170.5f, 171}));
    EXPECT_TRUE(way_is_clear(wall, way.way({151, 147}).points));
}

TEST(WalkWay, SolidsHoldingTheGoalOrTheStartDoNotShutItIn) {
    // The truck round its own bed: the goal on the bed is reached through the truck's outline, and
    // an animal standing on the bed walks off it.
    const std::vector<Footprint> truck{{{0, 0}, {1, 0}, {4, 1.2f}}};
    game::WalkWay way;
    way.build(truck, {-2, 0});
    EXPECT_EQ(way.way({-10, 0}).points.size(), 2u);
    game::WalkWay off;
    off.build(truck, {-10, 0});
    EXPECT_EQ(off.way({-2, 0}).points.size(), 2u);
}

TEST(WalkWay, FromTheBedItLeadsBetweenTheSidesAndOutPastTheirEnds) {
    // A truck parked turned a quarter (its length along z, the open end of its bed towards -z):
    // its low body, the two bed sides standing within its outline, the cab at the front. From
    // anywhere on the bed the way to a goal beside the truck first runs out past the sides' open
    // ends, never across a side, and its length only falls along it.
    const glm::vec2 at{150, 7}, along{0, 1}, across{-1, 0};
    auto place = [&](glm::vec2 local) { return at + along * local.x + across * local.y; };
    const std::vector<Footprint> solids{
        {place({0, 0}), along, {3.15f, 1.2f}},           // the truck's low body
        {place({-0.95f, 1.15f}), along, {2.15f, 0.05f}},   // left side
        {place({-0.95f, -1.15f}), along, {2.15f, 0.05f}},  // right side
        {place({2.3f, 0}), along, {0.85f, 1.15f}},       // cab
    };
    const std::vector<Footprint> sides(solids.begin() + 1, solids.end());
    for (const glm::vec2& goal : {place({-3, 12}), place({6, -10}), place({-14, 0.5f})}) {
        game::WalkWay way;
        way.build(solids, goal);
        for (const glm::vec2& from : {place({-1, 0}), place({-1, 0.55f}), place({0.5f, -0.55f})}) {
            const game::WalkWay::Way w = way.way(from);
            ASSERT_GE(w.points.size(), 2u);
            EXPECT_TRUE(way_is_clear(sides, w.points)) << "from " << from.x << ", " << from.y;
            const glm::vec2 out = w.points[1] - at;
            EXPECT_LT(glm::dot(out, along), -3.1f) << "the way leaves the bed over its open end";
            EXPECT_LT(std::abs(glm::dot(out, across)), 1.1f) << "between the sides";
            float before = w.length;
            for (float t = 0.1f; t < 1.0f; t += 0.1f) {
                const float left = way.way(w.points[0] + (w.points[1] - w.points[0]) * t).length;
                EXPECT_LE(left, before + 0.01f);
                before = left;
            }
        }
    }
}

}  // namespace
