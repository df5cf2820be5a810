// The turn prompt: the first corner of the route that really turns, its side and its distance,
// and the words the driver reads.
#include "game/hud/TurnPrompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using game::NextTurn;
using Route = std::vector<glm::vec2>;

// Distances run along the route, not straight from its start: the short way onto the road gives 5
// + 87 = 92. Its corner of about 53 degrees after 5 m must be passed over, as must bends of about
// 14 and 18 degrees.
TEST(TurnPrompt, FindsTheFirstRealTurnOfTheRouteAndItsSide) {
    struct Case {
        const char* name;
        Route route;
        float reach;
        std::optional<NextTurn> turn;
    };
    // x is right, the second coordinate forward.
    const Case cases[] = {
        {"straight on", {{0, 0}, {0, 50}, {0, 120}}, 160, std::nullopt},
        {"right at a junction", {{0, 0}, {0, 80}, {60, 80}}, 160, NextTurn{80, true}},
        {"left at a junction", {{0, 0}, {0, 80}, {-60, 80}}, 160, NextTurn{80, false}},
        {"a gentle bend is no turn", {{0, 0}, {0, 80}, {20, 160}}, 200, std::nullopt},
        {"beyond reach not yet", {{0, 0}, {0, 200}, {60, 200}}, 160, std::nullopt},
        {"the short way onto the road is no turn", {{0, 0}, {4, 3}, {4, 90}, {-50, 90}}, 160, NextTurn{92, false}},
        {"the bend after a bend", {{0, 0}, {0, 40}, {10, 70}, {80, 70}}, 160, NextTurn{40 + 31.62f, true}},
        {"a route without corners", {{0, 0}, {0, 30}}, 160, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NextTurn> turn = game::next_turn(c.route, c.reach);
        // Stops the test on a mismatch, because the lines below dereference c.turn after testing
        // only turn.
        ASSERT_EQ(turn.has_value(), c.turn.has_value());
        if (!turn) continue;
        // The expected 31.62 is a rounded root of 10² + 30², so an exact comparison would fail.
        EXPECT_NEAR(turn->distance, c.turn->distance, 0.05f);
        EXPECT_EQ(turn->right, c.turn->right);
    }
}

TEST(TurnPrompt, SaysTheSideAndTheDistanceInTensOfMetres) {
    EXPECT_EQ(game::turn_prompt_text({83.0f, true}), "\u2192 right in 80 m");
    // With 83 giving 80 above, 126 giving 130 pins rounding to the nearest ten, not cutting down.
    EXPECT_EQ(game::turn_prompt_text({126.0f, false}), "\u2190 left in 130 m");
    EXPECT_EQ(game::turn_prompt_text({12.0f, true}), "\u2192 turn right");
    // At 15 m the number is still left out.
    EXPECT_EQ(game::turn_prompt_text({15.0f, false}), "\u2190 turn left");
}

}  // namespace
