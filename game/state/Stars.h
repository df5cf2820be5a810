#pragma once
// Stars for a finished truck level, by the share of the level's time still on the clock:
// three with at least half of it left, two with at least a fifth, one otherwise. The best
// result of every level is kept in the save store ("BestStars" + campaign + level, e.g.
// "BestStarsSheep2"; 0 = never finished). Herd and helicopter levels keep theirs alike.
#include "game/state/AnimalMode.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

inline constexpr int kMaxStars = 3;
inline constexpr double kThreeStarShare = 0.5;
inline constexpr double kTwoStarShare = 0.2;

// The stars a finish earns. A level without a clock (no time given) earns all three.
int stars_for_time_left(double seconds_left, double level_seconds);

std::string best_stars_key(AnimalMode mode, int level);
int best_stars(AnimalMode mode, int level);
// Keeps the better of the stored best and `stars`; returns the best now stored.
int record_stars(AnimalMode mode, int level, int stars);
// The same for the levels outside the six campaigns, by name: "Herd" and "Heli"
// ("BestStarsHerd3", "BestStarsHeli2").
inline constexpr std::string_view kHerdStars = "Herd";
inline constexpr std::string_view kHeliStars = "Heli";
std::string best_stars_key(std::string_view campaign, int level);
int best_stars(std::string_view campaign, int level);
int record_stars(std::string_view campaign, int level, int stars);

// The stars of one finish.
struct StarAward {
    AnimalMode mode = AnimalMode::Horse;
    int level = 0;
    int stars = 0;
    int best = 0;
};

// A row of three stars as text mark-up: the earned ones gold, the rest dim.
std::string star_row_text(int stars);

}  // namespace game
