#pragma once
// What the Gameplay scene plays: the campaign the mode flags name and its chosen level, the
// herd level, and every campaign's flag and chosen level. The Gameplay flow reads it from the
// save store once, when the scene's scripts are created; every script that needs it asks the
// flow for this value and never reads those keys again.
#include "game/state/AnimalMode.h"

#include <array>
#include <optional>

namespace game {

// Every truck campaign has this many levels; its level screen has one button per level.
inline constexpr int kLevelsPerCampaign = 5;

struct CurrentMission {
    std::optional<AnimalMode> campaign;  // the first flag in order that reads 1; none without one
    int level = 0;                       // that campaign's chosen level as stored; 0 without a campaign
    bool herd = false;                   // no campaign flag set and "MHerd" reads 1: the herd mission
    int herd_level = 0;                  // "LeveNo", the herd level chosen on its level screen
    std::array<bool, kModes.size()> flags{};  // each campaign's flag reads 1 (normally only `campaign`'s)
    std::array<int, kModes.size()> levels{};  // each campaign's chosen level as stored

    // Reads the flags in their fixed order, every campaign's chosen level and the herd level.
    static CurrentMission read();

    // Whether the level is one the campaign has (1 to kLevelsPerCampaign).
    bool level_in_range() const { return level >= 1 && level <= kLevelsPerCampaign; }
    bool is(AnimalMode mode) const { return campaign == mode; }
    bool flagged(AnimalMode mode) const { return flags[static_cast<std::size_t>(mode)]; }
    int level_of(AnimalMode mode) const { return levels[static_cast<std::size_t>(mode)]; }
};

}  // namespace game
