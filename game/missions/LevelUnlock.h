#pragma once
// Opening the next level on completion: the campaign's unlocked count becomes its chosen
// level + 1, but never goes down (replaying an early level keeps what was already open).
// A completion point with an upper bound writes nothing for a level above it.
#include "game/state/AnimalMode.h"

#include <optional>

namespace game {

// Writes max(stored count, level + 1) when the level is within `bound` (no bound: always).
void unlock_next_level(const ModeKeys& mode, std::optional<int> bound = std::nullopt);

// Whether the campaign's flag reads exactly 1.
bool mode_flag_set(const ModeKeys& mode);

}  // namespace game
