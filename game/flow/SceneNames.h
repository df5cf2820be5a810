#pragma once
// The scene catalogue: every scene name the game's scripts load. Names are the contract with
// content/scene_list.json and are case-sensitive ("GamePlay" of the truck shop is not
// "Gameplay"). The shop's three exits are aliases there: names that stand for listed scenes.
namespace game::scenes {

inline constexpr char Splash[] = "Splash";  // index 0: the consent splash, ends on index 1
inline constexpr char MainMenu[] = "MainMenu";  // index 1
// A quick start that skips the splash and goes straight on to index 1 (tests, development).
inline constexpr char Boot[] = "Boot";
inline constexpr char Shop[] = "Shop";  // the truck shop, from the main menu's SHOP button
inline constexpr char TruckShop[] = "Gun Selection";
inline constexpr char ModeSelection[] = "mode_selection";
inline constexpr char LevelSelection[] = "LevelSelection";
inline constexpr char HeliLevelSelection[] = "lvl_selection_heli";
inline constexpr char Gameplay[] = "Gameplay";
inline constexpr char GameplayHelicopter[] = "Gameplayhelicopter";
// The truck shop's exits; no other screen loads them. "GamePlay" and "ModeSelection333" stand
// for "mode_selection" (a mission needs a chosen campaign and level), "MainMenu333" for "MainMenu".
inline constexpr char ShopGamePlay[] = "GamePlay";
inline constexpr char ShopMainMenu[] = "MainMenu333";
inline constexpr char ShopModeSelection[] = "ModeSelection333";
// The stand-alone loader's scene (demonstration content of the vehicle package).
inline constexpr char VehicleDemo[] = "VehicleDemo";

}  // namespace game::scenes
