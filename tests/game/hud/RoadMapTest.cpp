#include "game/hud/RoadMap.h"

#include <gtest/gtest.h>

namespace {

using game::RoadMap;

// A plus-shaped crossing (two roads through (0, 0)), a side road that starts on the east arm (a T)
// and bends east, and a separate stretch far away that nothing joins.
RoadMap town() {
    RoadMap m;
    m.add_piece({-100, 0}, {100, 0});   // east-west, crossed in its middle
    m.add_piece({0, -100}, {0, 100});   // north-south
    m.add_piece({60, 0}, {60, 80});     // a side road that starts on the east-west road
    m.add_piece({60, 80}, {100, 80});   // and turns east at its end
    m.add_piece({500, 500}, {600, 500});
    m.build();
    return m;
}

TEST(RoadMap, RoutesRunAlongTheRoadsThroughCrossingsAndJoins) {
    const RoadMap m = town();
    struct Case {
        const char* what;
        glm::vec2 from, to;
        float length;
    };
    const Case cases[] = {
        {"along one road", {-50, 0}, {-10, 0}, 40},
        {"round the corner of the crossing", {-50, 0}, {0, 50}, 100},
        {"onto the side road at its join", {0, -30}, {60, 40}, 130},
        {"round both bends of the side road", {-20, 0}, {100, 80}, 80 + 80 + 40},
        {"from off the road: the way to the road counts", {-50, 10}, {-10, 0}, 50},
        {"straight across a field where the roads go round", {30, 60}, {50, 60}, 20},
    };
    for (const Case& c : cases) {
        const RoadMap::Route r = m.route(c.from, c.to);
        EXPECT_NEAR(r.length, c.length, 0.01f) << c.what;
        ASSERT_GE(r.points.size(), 2u) << c.what;
        EXPECT_EQ(r.points.front(), c.from) << c.what;
        EXPECT_EQ(r.points.back(), c.to) << c.what;
    }
}

TEST(RoadMap, TheRoutePassesTheCornersItTurnsAt) {
    const RoadMap m = town();
    const RoadMap::Route r = m.route({-20, 0}, {100, 80});
    auto passes = [&](glm::vec2 p) {
        for (glm::vec2 q : r.points)
            if (glm::distance(p, q) < 0.01f) return true;
        return false;
    };
    EXPECT_TRUE(passes({60, 0}));
    EXPECT_TRUE(passes({60, 80}));
    EXPECT_FALSE(passes({0, 100})) << "no detour through the north arm";
}

TEST(RoadMap, WithNoRoadsTheRouteIsTheStraightLine) {
    RoadMap m;
    m.build();
    const RoadMap::Route r = m.route({0, 0}, {30, 40});
    EXPECT_FLOAT_EQ(r.length, 50.0f);
    EXPECT_EQ(r.points.size(), 2u);
}

}  // namespace
