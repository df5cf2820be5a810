#pragma once
// The save keys every scene shares. Screens hand over to the next scene only by writing
// these before the load; the next scene reads them when it is created or starts.
#include <array>
#include <string_view>

namespace game::keys {

// Mode flags: exactly one is 1 after any mode choice.
inline constexpr std::string_view MHorse = "MHorse";
inline constexpr std::string_view MLion = "MLion";
inline constexpr std::string_view MSheep = "MSheep";
inline constexpr std::string_view MCow = "MCow";
inline constexpr std::string_view MDeer = "MDeer";
inline constexpr std::string_view MDog = "MDog";
// The herd-count mission's flag: 1 = the herd mission, written 0 by every campaign choice.
inline constexpr std::string_view MHerd = "MHerd";
inline constexpr std::string_view MODE = "MODE";

// Chosen level per campaign (1 to 5).
inline constexpr std::string_view HLevel = "HLevel";
inline constexpr std::string_view LLevel = "LLevel";
inline constexpr std::string_view SLevel = "SLevel";
inline constexpr std::string_view CLevel = "CLevel";
inline constexpr std::string_view DLevel = "DLevel";
inline constexpr std::string_view DogLevel = "DogLevel";

// Unlocked count per campaign: levels 1 to the count are open; 0 = screen never opened.
inline constexpr std::string_view HUnlockLevels = "HUnlockLevels";
inline constexpr std::string_view LUnlockLevels = "LUnlockLevels";
inline constexpr std::string_view SUnlockLevels = "SUnlockLevels";
inline constexpr std::string_view CUnlockLevels = "CUnlockLevels";
inline constexpr std::string_view DUnlockLevels = "DUnlockLevels";
inline constexpr std::string_view DogUnlockLevels = "DogUnlockLevels";

// The last level button pressed on any level screen; only for analytics event names.
inline constexpr std::string_view SelectedLevel = "SelectedLevel";
// Herd-count level, 1 to 10.
inline constexpr std::string_view LeveNo = "LeveNo";

// Helicopter progress, vehicle selection and coats.
inline constexpr std::string_view Tank1 = "Tank1";
inline constexpr std::string_view SelectedHorse = "SelectedHorse";
inline constexpr std::string_view horse1cl = "horse1cl";
inline constexpr std::string_view horse1cl2 = "horse1cl2";

// Money and trucks.
inline constexpr std::string_view TotalEarning = "TotalEarning";
inline constexpr std::array<std::string_view, 10> Gun = {"Gun1", "Gun2", "Gun3", "Gun4", "Gun5",
                                                        "Gun6", "Gun7", "Gun8", "Gun9", "Gun10"};
inline constexpr std::string_view GunSelect = "GunSelect";
inline constexpr std::string_view GunKey = "Gun";

// Player profile and consent.
inline constexpr std::string_view User = "User";
inline constexpr std::string_view user = "user";
inline constexpr std::string_view age = "age";
inline constexpr std::string_view GDPRConsentAd = "GDPRConsentAd";

// Read but never written by the game: they always read 0.
inline constexpr std::string_view UnlockLevels = "UnlockLevels";
inline constexpr std::string_view Clevels = "Clevels";
inline constexpr std::string_view currentlevel = "currentlevel";

}  // namespace game::keys
