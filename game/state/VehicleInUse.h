#pragma once
// One catalogue of vehicles for both vehicle screens: CHOOSE YOUR TRUCK lists its first seven,
// the truck shop all ten, by the same index. A vehicle is open when the shop says it is owned
// (its ownership key) or, for the first seven, when the helicopter rescues have opened it
// (Tank1 above its index), so both screens agree on what can be driven.
//
// The vehicle in use is the one chosen last on either screen (the shop's PLAY, the vehicle
// screen's SELECT); the truck in the levels, the menus and the heliport wear it.
namespace game {

inline constexpr int kCatalogueSize = 10;
inline constexpr int kRescueVehicles = 7;  // the first seven open with the helicopter's progress

bool vehicle_owned(int index);             // the shop's ownership key reads 1
bool vehicle_opened_by_rescues(int index);  // Tank1 above the index, first seven only
bool vehicle_open(int index);

// The vehicle chosen last, 0-based; -1 when none was ever chosen (the truck's stock look).
int vehicle_in_use();
// Records a choice; an index outside the catalogue is ignored.
void choose_vehicle(int index);

}  // namespace game
