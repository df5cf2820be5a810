/*
 * Rates a finish by its share of time left, keeps the best rating per campaign and level in the
 * save store, and writes ratings as coloured stars. The AnimalMode overloads pass the campaign's
 * name to the string versions, so both reach the same keys.
 */
#include "game/state/Stars.h"

#include "engine/store/StoreSystem.h"

#include <algorithm>

namespace game {
int stars_for_time_left(double seconds_left, double level_seconds) {
    // No time limit earns full stars, and the division below never meets 0.
    if (level_seconds <= 0) return kMaxStars;
    // The clamp keeps the share within 0..1: 30 of 120 seconds is 0.25.
    const double share = std::clamp(seconds_left, 0.0, level_seconds) / level_seconds;
    if (share >= kThreeStarShare) return 3;
    if (share >= kTwoStarShare) return 2;
    return 1;
}

std::string best_stars_key(std::string_view campaign, int level) {
    return "BestStars" + std::string(campaign) + std::to_string(level);
}

// The campaign's name is its flag key without the leading "M": "MSheep" -> "Sheep".
std::string best_stars_key(AnimalMode mode, int level) { return best_stars_key(keys_of(mode).flag.substr(1), level); }

int best_stars(std::string_view campaign, int level) {
    return std::clamp(engine::save_store().get_int(best_stars_key(campaign, level)), 0, kMaxStars);
}

int best_stars(AnimalMode mode, int level) { return best_stars(keys_of(mode).flag.substr(1), level); }

int record_stars(std::string_view campaign, int level, int stars) {
    const std::string key = best_stars_key(campaign, level);
    // A worse finish changes nothing: a stored 3 against a new 1 stays 3.
    const int best = std::max(best_stars(campaign, level), std::clamp(stars, 0, kMaxStars));
    if (best != engine::save_store().get_int(key)) engine::save_store().set_int(key, best);
    return best;
}

int record_stars(AnimalMode mode, int level, int stars) { return record_stars(keys_of(mode).flag.substr(1), level, stars); }

std::string star_row_text(int stars) {
    std::string out;
    for (int i = 0; i < kMaxStars; ++i) {
        out += i < stars ? "<color=#FFD94D>\u2605</color>" : "<color=#5A6170>\u2605</color>";
        if (i + 1 < kMaxStars) out += " ";
    }
    return out;
}

}  // namespace game
