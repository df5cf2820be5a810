/*
 * Reads from the save flags which campaign or herd mission is chosen, and hands a one-time request
 * for the herd level screen to a later scene.
 */
#include "game/state/AnimalMode.h"

#include "game/state/AppRun.h"
#include "engine/store/StoreSystem.h"

#include <utility>

namespace game {

std::optional<AnimalMode> active_mode() {
    // The order of kModes decides when several flags read 1.
    for (const auto& m : kModes)
        if (engine::save_store().get_int(m.flag) == 1) return m.mode;
    return std::nullopt;
}

bool herd_mode_chosen() { return engine::save_store().get_int(keys::MHerd) == 1; }

void request_herd_level_screen() { app_run().herd_level_screen_requested = true; }

bool take_herd_level_screen_request() { return std::exchange(app_run().herd_level_screen_requested, false); }

}  // namespace game
