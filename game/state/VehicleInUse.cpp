#include "game/state/VehicleInUse.h"

#include "engine/core/Log.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

#include <string>

namespace game {
namespace {

// The choice as index + 1 (0: never chosen), beside the screens' own keys (Gun, SelectedHorse),
// which keep their meaning.
constexpr char kInUseKey[] = "VehicleInUse";

bool in_catalogue(int index) { return index >= 0 && index < kCatalogueSize; }

}  // namespace

bool vehicle_owned(int index) {
    return in_catalogue(index) && engine::save_store().get_int(keys::Gun[static_cast<std::size_t>(index)]) == 1;
}

bool vehicle_opened_by_rescues(int index) {
    return index >= 0 && index < kRescueVehicles && engine::save_store().get_int(keys::Tank1) > index;
}

bool vehicle_open(int index) { return index == 0 || vehicle_owned(index) || vehicle_opened_by_rescues(index); }

int vehicle_in_use() {
    auto& store = engine::save_store();
    const int chosen = store.get_int(kInUseKey);
    if (chosen >= 1 && chosen <= kCatalogueSize) return chosen - 1;
    // A store from before the choice was kept here: the shop's Gun (index + 2).
    const int gun = store.get_int(keys::GunKey);
    return gun >= 2 && gun - 2 < kCatalogueSize ? gun - 2 : -1;
}

void choose_vehicle(int index) {
    if (!in_catalogue(index)) return;
    engine::save_store().set_int(kInUseKey, index + 1);
    engine::Log::info("vehicle in use: " + std::to_string(index));
}

}  // namespace game
