/*
 * Dresses the truck in the colours and extra parts of one shop vehicle: awake() looks up the
 * vehicle in use and wear() applies it, and can be called again for another.
 */
#include "game/shop/ShopTruckLook.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/state/Registration.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"
#include "game/state/VehicleInUse.h"

#include <nlohmann/json.hpp>

namespace game {
namespace {

// Sets the colour of the node's mesh renderer through its registered field, so the game's
// scripts need no link to the render layer.
void paint(engine::Node& node, const glm::vec3& rgb) {
    const engine::ScriptType* type = engine::Registry::find("MeshRenderer");
    const engine::FieldInfo* field = type ? type->field("color") : nullptr;
    if (!field) return;  // a build without rendering: nothing to paint
    for (const auto& c : node.components())
        if (type->is_instance(*c)) field->set_value(*c, nlohmann::json::array({rgb.r, rgb.g, rgb.b, 1.0f}));
}

}  // namespace

void ShopTruckLook::awake() {
    const int chosen = vehicle_in_use();
    // A negative index skips wear(), so the stock look stays without a warning in the log.
    if (chosen >= 0) wear(chosen);
}

void ShopTruckLook::wear(int index) {
    // Both colour lists are indexed below, so both are checked before anything is painted: with 5
    // cab and 4 cargo colours, index 4 is refused.
    if (index < 0 || index >= static_cast<int>(cabColors.size()) || index >= static_cast<int>(cargoColors.size())) {
        engine::Log::warningf("truck look: no shop vehicle {}; the truck keeps its own look", index);
        return;
    }
    vehicle = index;
    for (auto& part : cabParts) paint(*part, cabColors[index]);
    for (auto& part : cargoParts) paint(*part, cargoColors[index]);
    // Visits every extra, not just the chosen one, so a change of vehicle hides the previous part.
    // Unset entries are skipped.
    for (std::size_t i = 0; i < extras.size(); ++i)
        if (engine::Node* extra = extras[static_cast<long long>(i)].try_get())
            extra->set_active(static_cast<int>(i) == index);
}

AT_REGISTER_AS(ShopTruckLook, "ShopTruckLook", s) {
    s.field("cabParts", &ShopTruckLook::cabParts);
    s.field("cargoParts", &ShopTruckLook::cargoParts);
    s.field("cabColors", &ShopTruckLook::cabColors);
    s.field("cargoColors", &ShopTruckLook::cargoColors);
    s.field("extras", &ShopTruckLook::extras);
    s.op("wear", &ShopTruckLook::wear);
}

}  // namespace game
