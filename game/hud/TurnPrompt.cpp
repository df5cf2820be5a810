/*
 * Each update takes the minimap's route, finds its first real corner with next_turn and words it
 * with turn_prompt_text; without a corner the box is hidden and the label keeps its old text.
 */
#include "game/hud/TurnPrompt.h"

#include "engine/ui/Text.h"
#include "game/hud/Minimap.h"
#include "game/state/Registration.h"

#include <fmt/format.h>

#include <cmath>

namespace game {
namespace {

constexpr float kFirstLegIsNoTurn = 8.0f;  // m: the way from the player onto the road

// Negative when b points clockwise of a: heading (0, 1) and then (1, 0) gives -1, a right turn.
float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

std::optional<NextTurn> next_turn(const std::vector<glm::vec2>& route, float reach, float min_turn_deg) {
    // Comparing cosines avoids an acos: for 30 degrees the limit is about 0.866, and a larger dot
    // product means a gentler bend, which is passed over.
    const float min_cos = std::cos(glm::radians(min_turn_deg));
    float along = 0.0f;
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        const glm::vec2 in = route[i] - route[i - 1];
        const glm::vec2 out = route[i + 1] - route[i];
        const float in_len = glm::length(in);
        // Added before the skips below, so a skipped leg still counts in the distance to the
        // corner.
        along += in_len;
        if (along > reach) return std::nullopt;
        if (i == 1 && in_len < kFirstLegIsNoTurn) continue;
        if (in_len < 1e-3f || glm::length(out) < 1e-3f) continue;
        const glm::vec2 a = in / in_len, b = glm::normalize(out);
        if (glm::dot(a, b) > min_cos) continue;
        // x is right and z (here y) forward: a clockwise turn seen from above is to the right.
        return NextTurn{along, cross(a, b) < 0.0f};
    }
    return std::nullopt;
}

std::string turn_prompt_text(const NextTurn& turn, float now) {
    const char* arrow = turn.right ? "\u2192" : "\u2190";
    const char* side = turn.right ? "right" : "left";
    if (turn.distance <= now) return fmt::format("{} turn {}", arrow, side);
    // Rounds to the nearest ten: 84 m reads 80, 85 m reads 90.
    const int metres = static_cast<int>(std::lround(turn.distance / 10.0f)) * 10;
    return fmt::format("{} {} in {} m", arrow, side, metres);
}

void TurnPrompt::update() {
    const Minimap& map = *minimap;
    std::optional<NextTurn> turn;
    if (map.has_goal() && !map.walking()) turn = next_turn(map.route().points, reach);
    box->set_active(turn.has_value());
    if (turn) label->set_text(turn_prompt_text(*turn));
}

AT_REGISTER(TurnPrompt, s) {
    s.field("minimap", &TurnPrompt::minimap);
    s.field("box", &TurnPrompt::box);
    s.field("label", &TurnPrompt::label);
    s.field("reach", &TurnPrompt::reach);
}

}  // namespace game
