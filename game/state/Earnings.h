#pragma once
// Money for finished levels, so that the truck shop has something to sell for: every finish
// pays for its stars, and the first finish of a level pays a bonus on top. A player who
// finishes every truck level with three stars (or every level, herd and helicopter included,
// with two) can afford the whole shop. The money is TotalEarning, which the shop lowers.
#include <string>

namespace game {

inline constexpr int kPayPerStar = 200;
inline constexpr int kFirstFinishBonus = 1000;

// What a finish with `stars` pays.
int level_pay(int stars, bool first_finish);

// Adds the pay of a finish to TotalEarning and remembers it for the level-complete panel and
// for the shop's money count-up. Returns the pay.
int pay_for_level(int stars, bool first_finish);

// The pay of the last finish of this run (0 before any).
int last_level_pay();
// "+$300": the pay of the last finish as the complete panel shows it; "" before any.
std::string last_level_pay_text();

// Money earned since the shop last showed the money; showing it takes it (0 afterwards).
int take_unseen_earnings();

}  // namespace game
