#include "game/state/AnimalMode.h"

#include "engine/store/StoreSystem.h"

namespace game {

std::optional<AnimalMode> active_mode() {
    for (const auto& m : kModes)
        if (engine::save_store().get_int(m.flag) == 1) return m.mode;
    return std::nullopt;
}

}  // namespace game
