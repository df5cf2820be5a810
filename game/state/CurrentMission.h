#pragma once
// What the Gameplay scene plays: the campaign the mode flags name and its chosen level, read
// from the save store once when the scene's scripts are created and passed on from there.
#include "game/state/AnimalMode.h"

#include <optional>

namespace game {

// Every truck campaign has this many levels; its level screen has one button per level.
inline constexpr int kLevelsPerCampaign = 5;

struct CurrentMission {
    std::optional<AnimalMode> campaign;  // none when no flag reads 1
    int level = 0;                       // the campaign's chosen level as stored; 0 without a campaign
    bool herd = false;                   // no campaign flag set and "MHerd" reads 1: the herd mission

    // Reads the flags in their fixed order and the chosen level of the first one set; with
    // none set, whether the herd mission is chosen.
    static CurrentMission read();
    // The chosen level of one campaign, whichever flag is set.
    static CurrentMission of(AnimalMode mode);

    // Whether the level is one the campaign has (1 to kLevelsPerCampaign).
    bool level_in_range() const { return level >= 1 && level <= kLevelsPerCampaign; }
    bool is(AnimalMode mode) const { return campaign == mode; }
};

}  // namespace game
