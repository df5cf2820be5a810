#pragma once
// The scene catalogue: every scene name the game's scripts load. Names are the contract with
// content/scene_list.json and are case-sensitive ("GamePlay" of the truck shop is not
// "Gameplay").
namespace game::scenes {

inline constexpr char Boot[] = "Boot";  // index 0: goes on to index 1
inline constexpr char MainMenu[] = "MainMenu";  // index 1
inline constexpr char GunSelection[] = "Gun Selection";
inline constexpr char ModeSelection[] = "mode_selection";
inline constexpr char LevelSelection[] = "LevelSelection";
inline constexpr char HeliLevelSelection[] = "lvl_selection_heli";
inline constexpr char Gameplay[] = "Gameplay";
inline constexpr char GameplayHelicopter[] = "Gameplayhelicopter";
// The truck shop's exits; no other screen loads them.
inline constexpr char ShopGamePlay[] = "GamePlay";
inline constexpr char ShopMainMenu[] = "MainMenu333";
inline constexpr char ShopModeSelection[] = "ModeSelection333";
// The stand-alone loader's scene (demonstration content of the vehicle package).
inline constexpr char VehicleDemo[] = "VehicleDemo";

}  // namespace game::scenes
