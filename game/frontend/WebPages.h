#pragma once
// The main menu's web pages, by their names in content/config.json ("urls"): "rate" (the
// game's store page), "more_games" (the developer's store page), "privacy" (the privacy
// policy). Addresses come from the platform's configuration; when the app has not configured
// them, content/config.json is read here once and handed to the platform.
#include <string>
#include <string_view>

namespace game {

inline constexpr char kRatePage[] = "rate";
inline constexpr char kMoreGamesPage[] = "more_games";
inline constexpr char kPrivacyPage[] = "privacy";

// The configured address of that page; "" when there is none.
std::string web_page(std::string_view name);

}  // namespace game
