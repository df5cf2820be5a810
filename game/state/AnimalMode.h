#pragma once
// The six truck campaigns and their three keys each. Readers that pick one mode test the
// flags in the order Horse, Lion, Sheep, Cow, Deer, Dog and take the first that reads 1.
#include "game/state/Keys.h"

#include <array>
#include <optional>
#include <string_view>

namespace game {

enum class AnimalMode { Horse, Lion, Sheep, Cow, Deer, Dog };

struct ModeKeys {
    AnimalMode mode;
    std::string_view flag;
    std::string_view level;
    std::string_view unlocked;
};

inline constexpr std::array<ModeKeys, 6> kModes = {{
    {AnimalMode::Horse, keys::MHorse, keys::HLevel, keys::HUnlockLevels},
    {AnimalMode::Lion, keys::MLion, keys::LLevel, keys::LUnlockLevels},
    {AnimalMode::Sheep, keys::MSheep, keys::SLevel, keys::SUnlockLevels},
    {AnimalMode::Cow, keys::MCow, keys::CLevel, keys::CUnlockLevels},
    {AnimalMode::Deer, keys::MDeer, keys::DLevel, keys::DUnlockLevels},
    {AnimalMode::Dog, keys::MDog, keys::DogLevel, keys::DogUnlockLevels},
}};

inline const ModeKeys& keys_of(AnimalMode mode) { return kModes[static_cast<std::size_t>(mode)]; }

// The active campaign: the first flag in the fixed order that reads exactly 1.
std::optional<AnimalMode> active_mode();

// The herd-count mission is chosen: "MHerd" reads exactly 1. Readers test it after the six
// campaign flags, as a seventh.
bool herd_mode_chosen();

// The herd level screen was asked for by a herd level's LEVELS button: the "LevelSelection"
// scene then opens on it instead of the campaign list. Taking the request clears it; it lives
// until the app closes.
void request_herd_level_screen();
bool take_herd_level_screen_request();

}  // namespace game
